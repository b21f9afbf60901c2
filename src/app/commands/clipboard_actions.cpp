// The clipboard toggle, its poll, paste-and-look-up and copy.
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
#include "app/lirvanto_app.h"
#include "app/window/button_colours.h"
#include "app/window/qt_text.h"
#include "app/window_texts.h"
#include "clipboard/first_word.h"
#include "lookup/html/charset.h"

namespace {

QString first_word(const QString& text) {
    const QStringView view(text);
    const std::u16string word = lirvanto::_extract_first_word(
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
        const std::string charset = lirvanto::charset_from_content_type(format.toStdString());
        return QString::fromStdString(lirvanto::decode_page(bytes.toStdString(), charset));
    }
    return std::nullopt;
}

// Reads the clipboard's text; a read that gave nothing after a long wait marks the
// owner as one that does not answer, which the monitor then leaves alone.
std::optional<QString> read_clipboard(LirvantoApp& app) {
    QElapsedTimer clock;
    clock.start();
    std::optional<QString> text = clipboard_text();
    if ((!text || text->isEmpty()) && clock.elapsed() > app.clipboard_slow_read_ms)
        app._clip_owner_silent = true;
    return text;
}

// The single pending poll. Restarting it is what keeps at most one chain alive. Set up
// on the first turn-on, together with the watch that ends a wait for a silent owner: a
// new owner may answer.
QTimer& poll_timer(LirvantoApp& app, QTimer*& slot) {
    if (!slot) slot = new QTimer(&app);
    if (!slot->isSingleShot()) {  // not set up yet (the window may have made it)
        slot->setSingleShot(true);
        QObject::connect(slot, &QTimer::timeout, &app, [&app] {
            lirvanto::run_handler("_poll_clipboard", [&app] { app._poll_clipboard(); });
        });
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            QObject::connect(clipboard, &QClipboard::changed, &app, [&app](QClipboard::Mode mode) {
                if (mode == QClipboard::Clipboard) app._clip_owner_silent = false;
            });
        }
    }
    return *slot;
}

}  // namespace

void LirvantoApp::toggle_clipboard_monitor() {
    clip_monitor_on = !clip_monitor_on;
    if (clip_monitor_on) {
        btn_clip_toggle->setText(lirvanto::texts::clipboard_on());
        const QString on_bg = QString::fromLatin1(lirvanto::LIGHT_GREEN);
        lirvanto::set_button_background(btn_clip_toggle, on_bg);
        lirvanto::set_button_active_background(btn_clip_toggle, on_bg);
        _last_clip_text.reset();
        _clip_owner_silent = false;
        poll_timer(*this, clipboard_poll_timer_).start(clipboard_poll_ms);
    } else {
        // A poll already pending is left to fire: it sees monitoring off and ends the chain.
        btn_clip_toggle->setText(lirvanto::texts::clipboard_off());
        if (!clip_btn_default_bg.isEmpty())
            lirvanto::set_button_background(btn_clip_toggle, clip_btn_default_bg);
        if (clip_btn_default_active_bg)
            lirvanto::set_button_active_background(btn_clip_toggle, *clip_btn_default_active_bg);
    }
}

void LirvantoApp::_poll_clipboard() {
    if (!clip_monitor_on) return;
    // An owner that let the last read wait for nothing would freeze the window at every
    // poll; it is asked again once the clipboard changes hands.
    if (!_clip_owner_silent) {
        const std::optional<QString> text = read_clipboard(*this);
        if (text && !text->isEmpty() && text != _last_clip_text) {
            _last_clip_text = *text;
            const QString word = first_word(*text);
            if (!word.isEmpty() && word != word_var.get().trimmed()) word_var.set(word);
        }
    }
    poll_timer(*this, clipboard_poll_timer_).start(clipboard_poll_ms);
}

void LirvantoApp::paste_from_clipboard() {
    // A press always asks, even an owner that did not answer before.
    const std::optional<QString> text = read_clipboard(*this);
    if (!text) {
        QMessageBox::critical(root, lirvanto::texts::error_title(),
                              QStringLiteral("クリップボードから取得できません。"));
        return;
    }
    const QString word = first_word(*text);
    if (word.isEmpty()) {
        QMessageBox::warning(root, lirvanto::texts::warning_title(),
                             QStringLiteral("クリップボードに有効な単語がありません。"));
        return;
    }
    word_var.set(word);
    fetch_word();
}

void LirvantoApp::copy_accented_to_clipboard() {
    const QString accented = accented_var.get().trimmed();
    if (accented.isEmpty()) {
        QMessageBox::warning(root, lirvanto::texts::warning_title(),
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
        copied = lirvanto::to_u32(clipboard->text()) == lirvanto::to_u32(accented);
    }
    if (!copied) {
        QMessageBox::critical(root, lirvanto::texts::error_title(),
                              QStringLiteral("クリップボードへのコピーに失敗しました。"));
        return;
    }
    // The program's own copy is no word copied from elsewhere: left for the monitor to
    // find, it would put the looked-up form (мама for Мама) over the word field's text.
    _last_clip_text = clipboard->text();
}
