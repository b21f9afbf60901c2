// The history of lookups below the result: this run's lookups, newest first, then the
// results log's last rows. Selecting a row shows it again; Return, a double-click or the
// menu look its word up again.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "app/commands/handler_guard.h"
#include "app/commands/log_writer.h"
#include "app/lirvanto_app.h"
#include "app/window/fonts.h"
#include "app/window/qt_text.h"
#include "app/window_texts.h"
#include "lookup/text/text.h"
#include "lookup/text/word_form.h"
#include "records/history_log.h"
#include "records/results_log.h"

using namespace lirvanto;

namespace {

QString row_text(const LirvantoApp::HistoryEntry& entry) {
    return texts::history_row(to_qstring(entry.result.accented), entry.input,
                              is_same_word(entry.result.plain, to_u32(entry.input)));
}

// A log row as the history holds it: `plain` is the accented form without its mark.
LirvantoApp::HistoryEntry from_log(const LoggedLookup& row) {
    LookupResult result;
    result.accented = utf8_to_u32(row.accented);
    for (char32_t c : result.accented)
        if (c != COMBINING_ACUTE) result.plain += c;
    result.accent_index = row.accent_index;
    return {QString::fromStdString(row.input), std::move(result)};
}

}  // namespace

void LirvantoApp::_build_history(QVBoxLayout* column) {
    history_list = new QListWidget;
    QFont font = entry_accented->font();
    font.setPointSize(MAIN_FONT.points);
    history_list->setFont(font);
    history_list->setAccessibleName(texts::history_name());
    history_list->setSelectionMode(QAbstractItemView::SingleSelection);
    history_list->setUniformItemSizes(true);
    // Out of the Tab order, which stays the rows above; a click or Ctrl+H reach it.
    history_list->setFocusPolicy(Qt::ClickFocus);
    history_list->setContextMenuPolicy(Qt::CustomContextMenu);
    history_list->setFixedWidth(entry_accented->width());

    auto* frame = new QWidget;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 4, 0, 10);
    row->addWidget(history_list);
    column->addWidget(frame, 1, Qt::AlignHCenter);

    connect(history_list, &QListWidget::currentRowChanged, this, [this](int index) {
        run_handler("show_history_row", [&] { _show_history_row(index); });
    });
    // A click on the row already selected shows it again too.
    connect(history_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        run_handler("show_history_row", [&] { _show_history_row(history_list->row(item)); });
    });
    connect(history_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        run_handler("fetch_word", [&] { _look_up_history_row(history_list->row(item)); });
    });
    connect(history_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { _show_history_menu(pos); });
    auto* reach = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), root);
    connect(reach, &QShortcut::activated, this,
            [this] { history_list->setFocus(Qt::ShortcutFocusReason); });
}

void LirvantoApp::_add_history(const QString& word, const LookupResult& result) {
    history.insert(history.begin(), HistoryEntry{word, result});
    // The current row moves down with the new one; it is not shown again for that.
    const QSignalBlocker quiet(history_list);
    history_list->insertItem(0, row_text(history.front()));
}

void LirvantoApp::_add_logged_history(std::vector<HistoryEntry> rows) {
    const QSignalBlocker quiet(history_list);
    for (HistoryEntry& row : rows) {
        history_list->addItem(row_text(row));
        history.push_back(std::move(row));
    }
}

void LirvantoApp::_show_history_row(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= history.size()) return;
    const HistoryEntry& shown = history[static_cast<std::size_t>(row)];
    _show_result(shown.input, shown.result);
}

void LirvantoApp::_look_up_history_row(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= history.size()) return;
    word_var.set(history[static_cast<std::size_t>(row)].input);
    fetch_word();
}

void LirvantoApp::_show_history_menu(const QPoint& pos) {
    QListWidgetItem* item = history_list->itemAt(pos);
    if (!item) return;
    const int row = history_list->row(item);
    QMenu menu(history_list);
    QAction* again = menu.addAction(texts::look_up_again());
    QAction* copy = menu.addAction(texts::copy_button());
    QAction* chosen = menu.exec(history_list->viewport()->mapToGlobal(pos));
    if (chosen == again) {
        run_handler("fetch_word", [&] { _look_up_history_row(row); });
    } else if (chosen == copy && static_cast<std::size_t>(row) < history.size()) {
        const QString accented = to_qstring(history[static_cast<std::size_t>(row)].result.accented);
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(accented);
            // The program's own copy is no word for the monitor to pick up.
            _last_clip_text = accented;
        }
    }
}

void LirvantoApp::_start_reading_history_log() {
    if (history_log_requested_) return;
    history_log_requested_ = true;
    std::error_code error;
    const std::filesystem::path log = std::filesystem::absolute(results_log_name(), error);
    if (error) return;
    // The destructor waits for the reader, so `this` outlives it; the rows reach the
    // window as a queued call on the UI thread.
    history_reader_ = std::thread([this, log] {
        std::vector<HistoryEntry> rows;
        try {
            std::vector<LoggedLookup> logged;
            // Rows this run has appended already are in the list as its own lookups.
            while_no_row_is_appended([&](std::uint64_t own) {
                logged = read_results_log(log, HISTORY_LOG_ROWS + own);
                logged.erase(logged.begin(),
                             logged.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min<std::uint64_t>(own, logged.size())));
            });
            for (const LoggedLookup& row : logged) rows.push_back(from_log(row));
        } catch (...) {
            return;  // a log that cannot be read adds nothing
        }
        QMetaObject::invokeMethod(
            this,
            [this, rows = std::move(rows)]() mutable { _add_logged_history(std::move(rows)); },
            Qt::QueuedConnection);
    });
}
