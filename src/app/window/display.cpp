// How the window shows a result: the stressed-word view, the pronunciation button and the
// lines below the accented field.
#include "app/window/display.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <cstring>

#include "app/window/button_colours.h"
#include "app/window/qt_text.h"
#include "app/window/window_texts.h"
#include "lookup/text/word_form.h"

namespace lirvanto {

namespace {

// The view's "accent" format: the stressed letter in red.
QTextCharFormat accent_format() {
    QTextCharFormat format;
    format.setForeground(QColor(255, 0, 0));
    return format;
}

// The links of the other stresses' line: this, then the form's index.
constexpr const char* OTHER_ACCENTED_SCHEME = "form:";

bool is_letter_of(std::u32string_view plain, std::optional<int> index) {
    return index && *index >= 0 && static_cast<std::size_t>(*index) < plain.size();
}

}  // namespace

void paint_stressed_word(QTextEdit* view, std::u32string_view plain,
                         std::optional<int> accent_index) {
    view->setReadOnly(false);
    view->clear();
    if (plain.empty()) {
        view->setReadOnly(true);
        return;
    }
    QTextCursor cursor(view->document());
    cursor.insertText(to_qstring(plain), QTextCharFormat());
    if (is_letter_of(plain, accent_index)) {
        // The index counts code points; the document counts UTF-16 units.
        const auto letter = static_cast<std::size_t>(*accent_index);
        cursor.setPosition(utf16_position(plain, letter));
        cursor.setPosition(utf16_position(plain, letter + 1), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(accent_format());
    }
    // Show the beginning: a word too long for the line wraps below it.
    view->moveCursor(QTextCursor::Start);
    view->setReadOnly(true);
}

void paint_audio_button(QPushButton* button, bool available, const QString& unavailable_text,
                        const ButtonColours& defaults) {
    if (available) {
        button->setEnabled(true);
        set_button_background(button, QString::fromLatin1(LIGHT_GREEN));
        button->setText(texts::audio_available());
        if (defaults.active_background)
            set_button_active_background(button, QString::fromLatin1(LIGHT_GREEN));
        return;
    }
    button->setEnabled(false);
    button->setText(unavailable_text);
    if (!defaults.background.isEmpty()) set_button_background(button, defaults.background);
    if (defaults.active_background)
        set_button_active_background(button, *defaults.active_background);
}

void paint_other_accented(QLabel* line, const std::vector<std::u32string>& forms) {
    QStringList shown;
    QStringList links;
    for (const std::u32string& form : forms) {
        shown << to_qstring(form);
        links << QStringLiteral("<a href=\"%1%2\">%3</a>")
                     .arg(QLatin1String(OTHER_ACCENTED_SCHEME))
                     .arg(links.size())
                     .arg(shown.back().toHtmlEscaped());
    }
    const QString joined = shown.join(texts::other_accented_separator());
    line->setText(forms.empty() ? QString()
                                : texts::other_accented_prefix().toHtmlEscaped() +
                                      links.join(texts::other_accented_separator()));
    // The name stays the same; the forms are the description a reader adds to it.
    line->setAccessibleDescription(joined);
    line->setVisible(!forms.empty());
}

std::optional<std::size_t> other_accented_link(const QString& href) {
    if (!href.startsWith(QLatin1String(OTHER_ACCENTED_SCHEME))) return std::nullopt;
    bool number = false;
    const int index =
        href.mid(static_cast<qsizetype>(std::strlen(OTHER_ACCENTED_SCHEME))).toInt(&number);
    if (!number || index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

void paint_dictionary_form(QLabel* line, const QString& word, std::u32string_view plain,
                           std::u32string_view accented) {
    if (is_same_word(plain, to_u32(word))) {
        clear_dictionary_form(line);
        return;
    }
    line->setText(texts::dictionary_form(to_qstring(accented), word));
    line->setVisible(true);
}

void clear_dictionary_form(QLabel* line) {
    line->setText(QString());
    line->setVisible(false);
}

}  // namespace lirvanto
