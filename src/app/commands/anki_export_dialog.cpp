/*
 * Runs one Anki export at a time on a worker thread and keeps every widget on the UI thread. A
 * start fills a request, opens the progress dialog and launches the worker; progress and the final
 * result come back as queued calls to show_progress() and end(). The two threads share the atomic
 * cancel_, which the dialog's button or the destructor sets. A joinable worker_ is what counts as
 * running, so a new export is refused until end() has joined the last one.
 */
#include "app/commands/anki_export_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QShortcut>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>

#include "app/window/window_texts.h"
#include "records/results_log.h"

namespace lirvanto {

namespace {

const QKeySequence EXPORT_KEY(Qt::CTRL | Qt::Key_E);

// The progress dialog's scale: notes while they are spoken, thousandths of the package
// while it is written.
constexpr int PACKAGE_STEPS = 1000;

QString progress_text(const AnkiExportProgress& p) {
    switch (p.stage) {
        case AnkiExportProgress::Stage::reading:
            return QStringLiteral("結果ログを読み込んでいます…");
        case AnkiExportProgress::Stage::speaking:
            return QStringLiteral("音声を作成しています… %1 / %2 語").arg(p.done).arg(p.total);
        case AnkiExportProgress::Stage::packaging:
            // Uses the word count, since `done` counts thousandths of the package at this stage.
            return QStringLiteral("%1 語を書き出しています…").arg(p.words);
    }
    return {};
}

}  // namespace

QString anki_export_action_text() { return QStringLiteral("Anki 用に書き出す…"); }

QString default_anki_file_name(const QDate& day) {
    return QStringLiteral("lirvanto-%1.apkg").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

AnkiExportCommand::AnkiExportCommand(QWidget* window) : QObject(window), window_(window) {
    auto* key = new QShortcut(EXPORT_KEY, window);
    connect(key, &QShortcut::activated, this, [this] { ask_and_start(); });
    // The word fields take Ctrl+E for the end of the line; in this window it exports.
    qApp->installEventFilter(this);
}

AnkiExportCommand::~AnkiExportCommand() {
    // The flag goes first, or the join could wait for the whole export. The worker uses this
    // object and cancel_, so neither may go before it has ended.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void AnkiExportCommand::set_recordings(std::function<RecordingFiles()> recordings) {
    recordings_ = std::move(recordings);
}

void AnkiExportCommand::set_sound_maker(SoundMaker maker, std::string no_audio_reason) {
    // Even an empty maker counts as set: start() then skips the speech search and passes this
    // reason on.
    sounds_for_tests_.emplace(std::move(maker), std::move(no_audio_reason));
}

bool AnkiExportCommand::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this event before the key press; a widget that accepts it gets the key as ordinary
    // input and the shortcut stays silent.
    if (event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (QKeySequence(key->keyCombination()) != EXPORT_KEY) return false;
    // The filter sits on the whole application, so `watched` may be no widget at all, or one in
    // another window; both keep their key.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Kept from the widget, so that the window's shortcut gets the key.
    return widget && widget->window() == window_->window();
}

void AnkiExportCommand::ask_and_start() {
    if (running()) return;
    // The documents folder, or the home folder where there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder =
        !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    const QString suggested = QDir(folder).filePath(default_anki_file_name(QDate::currentDate()));
    const QString chosen = QFileDialog::getSaveFileName(
        window_, anki_export_action_text(), suggested, QStringLiteral("Anki デッキ (*.apkg)"));
    // Empty when the user cancelled the dialog.
    if (chosen.isEmpty()) return;
    start(std::filesystem::path(chosen.toStdU16String()));
}

void AnkiExportCommand::start(const std::filesystem::path& target) {
    if (running()) return;
    cancel_ = false;
    AnkiExportRequest request;
    std::error_code error;
    request.log = std::filesystem::absolute(results_log_name(), error);
    request.target = target;
    request.cancel = &cancel_;
    const bool own_speech = !sounds_for_tests_;
    if (sounds_for_tests_) {
        request.sounds = sounds_for_tests_->first;
        request.no_audio_reason = sounds_for_tests_->second;
    }
    // Asked for here on the UI thread; the worker gets its own copy.
    RecordingFiles recordings = recordings_ ? recordings_() : RecordingFiles();
    // Called off the UI thread, so the report is copied into a queued call.
    request.progress = [this](const AnkiExportProgress& p) {
        QMetaObject::invokeMethod(
            this, [this, p] { show_progress(p); }, Qt::QueuedConnection);
    };

    // The range 0 to 0 shows a busy bar until a stage with a known size reports.
    progress_ = new QProgressDialog(QStringLiteral("結果ログを読み込んでいます…"),
                                    QStringLiteral("キャンセル"), 0, 0, window_);
    progress_->setWindowTitle(anki_export_action_text());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    // Without these two the dialog would reset and hide on reaching its maximum, as when speaking
    // ends and packaging is still to come.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, this, [this] { cancel_ = true; });
    progress_->show();

    worker_ = std::thread([this, own_speech, recordings = std::move(recordings),
                           request = std::move(request)]() mutable {
        // Looking for the speech program reads the file system: here, off the UI thread.
        if (own_speech) request.sounds = export_sound_maker(request.no_audio_reason);
        request.sounds = with_recordings(std::move(request.sounds), std::move(recordings));
        AnkiExportResult result = export_anki_deck(request);
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { end(result); }, Qt::QueuedConnection);
    });
}

void AnkiExportCommand::show_progress(const AnkiExportProgress& p) {
    // Reports queued before a cancel or the end may still arrive; they must not touch a dialog
    // that is hidden or gone.
    if (!progress_ || cancel_) return;
    progress_->setLabelText(progress_text(p));
    if (p.stage == AnkiExportProgress::Stage::reading) return;
    // With 12 of 40 words spoken the maximum is 40 and the value 12. A total of 0 gives a maximum
    // of 1, as 0 would bring back the busy bar.
    const int maximum = p.stage == AnkiExportProgress::Stage::packaging
                            ? PACKAGE_STEPS
                            : static_cast<int>(std::max<std::size_t>(p.total, 1));
    progress_->setMaximum(maximum);
    // On a modal dialog setValue() processes events, so end() may run inside it and clear
    // progress_; nothing after this call may use the pointer.
    progress_->setValue(
        static_cast<int>(std::min<std::size_t>(p.done, static_cast<std::size_t>(maximum))));
}

void AnkiExportCommand::end(const AnkiExportResult& result) {
    // Posting this call was the worker's last step, so the wait is short. From here running() is
    // false, and a handler of finished() can start another export.
    if (worker_.joinable()) worker_.join();
    if (progress_) {
        // Not deleted at once, because this may be running inside the dialog's own setValue().
        progress_->deleteLater();
        progress_ = nullptr;
    }
    if (result.cancelled) return;
    if (!result.detail.empty()) std::fprintf(stderr, "%s\n", result.detail.c_str());
    if (result.ok) {
        QMessageBox::information(window_, anki_export_action_text(),
                                 QString::fromStdString(result.summary));
    } else {
        QMessageBox::critical(window_, texts::error_title(), QString::fromStdString(result.error));
    }
    emit finished(result.ok);
}

}  // namespace lirvanto
