// The display operations the lookup command and the history call.
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "app/lirvanto_app.h"
#include "app/window/button_colours.h"
#include "app/window/qt_text.h"
#include "app/window_texts.h"
#include "lookup/text/word_form.h"

using namespace lirvanto;

namespace {

// The view's "accent" format: the stressed letter in red.
QTextCharFormat accent_format() {
    // Only the foreground is set, so merging this format leaves the letter's other properties as
    // they are.
    QTextCharFormat format;
    format.setForeground(QColor(255, 0, 0));
    return format;
}

}  // namespace

// Rebuilds the view from nothing: the whole word goes in plain, then one letter is coloured. An
// index that is absent, negative or past the end leaves the word without a red letter, and an
// empty word leaves the view blank. Both ways out make the view read-only again.
void LirvantoApp::_set_colored(const std::u32string& plain, std::optional<int> accent_index) {
    txt->setReadOnly(false);
    txt->clear();
    if (plain.empty()) {
        txt->setReadOnly(true);
        return;
    }
    QTextCursor cursor(txt->document());
    // The explicit empty format keeps the new text independent of whatever character format the
    // cursor has at that point.
    cursor.insertText(to_qstring(plain), QTextCharFormat());
    if (accent_index && *accent_index >= 0 &&
        static_cast<std::size_t>(*accent_index) < plain.size()) {
        // The index counts code points; the document counts UTF-16 units.
        const auto letter = static_cast<std::size_t>(*accent_index);
        // The first call puts the anchor before the letter and the second extends the selection
        // past it. For "мама" with index 1 that is positions 1 and 2, the first "а". A letter
        // before it that takes two UTF-16 units would move both on by one.
        cursor.setPosition(utf16_position(plain, letter));
        cursor.setPosition(utf16_position(plain, letter + 1), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(accent_format());
    }
    // Show the beginning: a word too long for the line wraps below it.
    txt->moveCursor(QTextCursor::Start);
    txt->setReadOnly(true);
}

void LirvantoApp::_set_audio(const std::optional<std::string>& url) {
    audio_url = url;
    if (url && !url->empty()) {
        btn_audio->setEnabled(true);
        set_button_background(btn_audio, QString::fromLatin1(LIGHT_GREEN));
        btn_audio->setText(texts::audio_available());
        // The pressed colour is changed only where a default was recorded, since that default is
        // what the other branch puts back.
        if (audio_btn_default_active_bg)
            set_button_active_background(btn_audio, QString::fromLatin1(LIGHT_GREEN));
        return;
    }
    btn_audio->setEnabled(false);
    btn_audio->setText(texts::audio_button());
    if (!audio_btn_default_bg.isEmpty()) set_button_background(btn_audio, audio_btn_default_bg);
    if (audio_btn_default_active_bg)
        set_button_active_background(btn_audio, *audio_btn_default_active_bg);
}

void LirvantoApp::_set_other_accented(const std::vector<std::u32string>& forms) {
    QStringList texts;
    for (const std::u32string& form : forms) texts << to_qstring(form);
    // One form is joined without a separator, and no forms give an empty string, which also clears
    // the description below.
    const QString joined = texts.join(texts::other_accented_separator());
    other_accented_label->setText(forms.empty() ? QString()
                                                : texts::other_accented_prefix() + joined);
    // The name stays the same; the forms are the description a reader adds to it.
    other_accented_label->setAccessibleDescription(joined);
    other_accented_label->setVisible(!forms.empty());
}

void LirvantoApp::_set_dictionary_form(const QString& word, const LookupResult* result) {
    // A null `result` hides the line, as does a result for the same word. The null test has to
    // stay first, because it guards the dereference.
    const bool shown = result && !is_same_word(result->plain, to_u32(word));
    dictionary_form_label->setText(
        shown ? texts::dictionary_form(to_qstring(result->accented), word) : QString());
    dictionary_form_label->setVisible(shown);
}

// An absent recording or an empty list of other stresses is passed on like any other value, so
// that part is reset and does not keep the previous word's.
void LirvantoApp::_show_result(const QString& word, const LookupResult& result) {
    _set_colored(result.plain, result.accent_index);
    accented_var.set(to_qstring(result.accented));
    _set_audio(result.audio_url);
    _set_other_accented(result.other_accented);
    _set_dictionary_form(word, &result);
}
