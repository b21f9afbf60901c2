// The clipboard toggle, its poll, paste-and-look-up and copy.
#include "app/commands/clipboard_actions.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QStringView>
#include <QTimer>

#include <optional>
#include <string>
#include <string_view>

#include "app/commands/handler_guard.h"
#include "app/window/button_colours.h"
#include "app/window/qt_text.h"
#include "app/window/window_texts.h"
#include "clipboard/first_word.h"
#include "lookup/html/charset.h"

namespace lirvanto {

namespace {

QString first_word(const QString& text) {
    const QStringView view(text);
    const std::u16string word = _extract_first_word(
        std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
    return QString(reinterpret_cast<const QChar*>(word.data()),
                   static_cast<qsizetype>(word.size()));
}

// "text/plain" with or without parameters, such as "text/plain;charset=utf-8".
bool is_plain_text_format(const QString& format) {
    return format.section(u';', 0, 0).trimmed().compare(u"text/plain", Qt::CaseInsensitive) == 0;
}

// The clipboard's text, or nothing when it holds no text (empty, an image, no owner).
// The owner is asked for its formats once: from one that never answers, every question
// costs Qt's whole time-out.
std::optional<QString> clipboard_text() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return std::nullopt;
    const QStringList formats = data->formats();
    // The formats QMimeData::text() reads by itself.
    for (const char* known : {"text/plain", "text/plain;charset=utf-8", "text/uri-list"})
        if (formats.contains(QLatin1String(known))) return data->text();
    // Another variant, read in the charset it names (UTF-8 when it names none known).
    for (const QString& format : formats) {
        if (!is_plain_text_format(format)) continue;
        QByteArray bytes = data->data(format);
        while (bytes.endsWith('\0')) bytes.chop(1);  // a C string's terminator
        const std::string charset = charset_from_content_type(format.toStdString());
        return QString::fromStdString(decode_page(bytes.toStdString(), charset));
    }
    return std::nullopt;
}

// Reads the clipboard's text; a read that gave nothing after a long wait marks the
// owner as one that does not answer, which the monitor then leaves alone.
std::optional<QString> read_clipboard(AppState& s) {
    QElapsedTimer clock;
    clock.start();
    std::optional<QString> text = clipboard_text();
    if ((!text || text->isEmpty()) && clock.elapsed() > s.clipboard_slow_read_ms)
        s._clip_owner_silent = true;
    return text;
}

}  // namespace

ClipboardPoll::ClipboardPoll(QObject* owner, AppState& state, std::function<void()> poll)
    : owner_(owner), s_(state), poll_(std::move(poll)) {}

void ClipboardPoll::start(int ms) {
    if (!timer_) {
        timer_ = new QTimer(owner_);
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, owner_,
                         [this] { run_handler("_poll_clipboard", poll_); });
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            QObject::connect(clipboard, &QClipboard::changed, owner_,
                             [this](QClipboard::Mode mode) {
                                 if (mode == QClipboard::Clipboard) s_._clip_owner_silent = false;
                             });
        }
    }
    timer_->start(ms);
}

void toggle_clipboard_monitor(WindowWidgets& w, AppState& s, ClipboardPoll& poll) {
    s.clip_monitor_on = !s.clip_monitor_on;
    if (s.clip_monitor_on) {
        w.btn_clip_toggle->setText(texts::clipboard_on());
        const QString on_bg = QString::fromLatin1(LIGHT_GREEN);
        set_button_background(w.btn_clip_toggle, on_bg);
        set_button_active_background(w.btn_clip_toggle, on_bg);
        s._last_clip_text.reset();
        s._clip_owner_silent = false;
        poll.start(s.clipboard_poll_ms);
    } else {
        // A poll already pending is left to fire: it sees monitoring off and ends the chain.
        w.btn_clip_toggle->setText(texts::clipboard_off());
        if (!w.clip_btn_default_bg.isEmpty())
            set_button_background(w.btn_clip_toggle, w.clip_btn_default_bg);
        if (w.clip_btn_default_active_bg)
            set_button_active_background(w.btn_clip_toggle, *w.clip_btn_default_active_bg);
    }
}

void poll_clipboard(WindowWidgets& w, AppState& s, ClipboardPoll& poll) {
    if (!s.clip_monitor_on) return;
    // An owner that let the last read wait for nothing would freeze the window at every
    // poll; it is asked again once the clipboard changes hands.
    if (!s._clip_owner_silent) {
        const std::optional<QString> text = read_clipboard(s);
        if (text && !text->isEmpty() && text != s._last_clip_text) {
            s._last_clip_text = *text;
            const QString word = first_word(*text);
            if (!word.isEmpty() && word != w.word_var.get().trimmed()) w.word_var.set(word);
        }
    }
    poll.start(s.clipboard_poll_ms);
}

bool paste_from_clipboard(WindowWidgets& w, AppState& s) {
    // A press always asks, even an owner that did not answer before.
    const std::optional<QString> text = read_clipboard(s);
    if (!text) {
        QMessageBox::critical(w.root, texts::error_title(),
                              QStringLiteral("クリップボードから取得できません。"));
        return false;
    }
    const QString word = first_word(*text);
    if (word.isEmpty()) {
        QMessageBox::warning(w.root, texts::warning_title(),
                             QStringLiteral("クリップボードに有効な単語がありません。"));
        return false;
    }
    w.word_var.set(word);
    return true;
}

void copy_accented_to_clipboard(WindowWidgets& w, AppState& s) {
    const QString accented = w.accented_var.get().trimmed();
    if (accented.isEmpty()) {
        QMessageBox::warning(w.root, texts::warning_title(),
                             QStringLiteral("コピーするアクセント付きテキストがありません。"));
        return;
    }
    // Qt hands the text over synchronously (on X11 the window becomes the selection
    // owner before setText returns), so nothing needs the event loop to run here: a
    // queued key press must not start a lookup in the middle of a copy.
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool copied = false;
    if (clipboard) {
        clipboard->clear();
        clipboard->setText(accented);
        // Reading it back tells whether the text got there: where the program could
        // not take the clipboard over, the read finds another owner's data. Compared as
        // code points, so a lone surrogate handed back as U+FFFD still counts as copied.
        copied = to_u32(clipboard->text()) == to_u32(accented);
    }
    if (!copied) {
        QMessageBox::critical(w.root, texts::error_title(),
                              QStringLiteral("クリップボードへのコピーに失敗しました。"));
        return;
    }
    // The program's own copy is no word copied from elsewhere: left for the monitor to
    // find, it would put the looked-up form (мама for Мама) over the word field's text.
    s._last_clip_text = clipboard->text();
}

}  // namespace lirvanto
