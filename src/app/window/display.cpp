// How the window shows a result: the stressed-word view, the pronunciation button and the
// lines below the accented field.
#include "app/window/display.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPushButton>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>

#include <cstring>

#include "app/window/button_colours.h"
#include "app/window/contrast.h"
#include "app/window/qt_text.h"
#include "app/window/window_texts.h"

namespace lirvanto {

namespace {

constexpr int FOCUS_FRAME_WIDTH = 2;

// The red letter's colour, fixed whatever the palette.
const QColor ACCENT_RED(255, 0, 0);

// The view's "accent" format: the stressed letter in red.
QTextCharFormat accent_format() {
    QTextCharFormat format;
    format.setForeground(ACCENT_RED);
    return format;
}

// Pale amber, and a dark brown on it (12:1).
const QColor BAND_BACKGROUND(0xFF, 0xF0, 0xC2);
const QColor BAND_TEXT(0x3D, 0x2B, 0x00);

// How much of the text colour the muted one keeps, in per cent; the rest is the base's.
constexpr int MUTED_TEXT_SHARE = 55;
constexpr const char* MUTED_PROPERTY = "lirvanto_muted";

constexpr const char* FOLLOWS_PROPERTY = "lirvanto_palette_follows";

// What the red needs on the view's background: large text, so 3:1.
constexpr double LARGE_TEXT_CONTRAST = 3.0;
// The backgrounds the view takes where the palette's base does not give the red 3:1.
const QColor DARK_VIEW_BASE(0x12, 0x12, 0x12);  // 4.9:1
const QColor LIGHT_VIEW_BASE(Qt::white);        // 4.0:1

// The palette's base, or where the red would not read on it, the nearest of a near-black
// and white: a mid-grey dark theme gets the near-black.
QColor view_base(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    if (contrast_ratio(ACCENT_RED, base) >= LARGE_TEXT_CONTRAST) return base;
    return relative_luminance(base) < 0.5 ? DARK_VIEW_BASE : LIGHT_VIEW_BASE;
}

// The view's base and, while muted, its text colour, from the application's palette.
void apply_view_palette(QTextEdit* view) {
    const QPalette app = QApplication::palette(view);
    const QColor base = view_base(app);
    const bool muted = view->property(MUTED_PROPERTY).toBool();
    QPalette palette;
    if (base != app.color(QPalette::Active, QPalette::Base) || muted) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, base);
            if (muted) palette.setColor(group, QPalette::Text, muted_text_colour(app, base));
        }
    }
    // Nothing set: the window's palette, followed when it changes.
    view->setPalette(palette);
}

// A palette applied later (a dark theme switched on) gets its own background and muted
// colour.
class ViewPaletteFollower : public QObject {
  public:
    using QObject::QObject;

  protected:
    // A new application palette reaches the view as ApplicationPaletteChange or, through
    // its window, as PaletteChange; the view's own setPalette sends the latter too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool changed = event->type() == QEvent::ApplicationPaletteChange ||
                             event->type() == QEvent::PaletteChange;
        if (changed && !applying_) {
            applying_ = true;
            apply_view_palette(static_cast<QTextEdit*>(watched));
            applying_ = false;
        }
        return false;
    }

  private:
    bool applying_ = false;
};

// The links of the other stresses' line: this, then the form's index.
constexpr const char* OTHER_ACCENTED_SCHEME = "form:";

bool is_letter_of(std::u32string_view plain, std::optional<int> index) {
    return index && *index >= 0 && static_cast<std::size_t>(*index) < plain.size();
}

}  // namespace

void StressedWordView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), FOCUS_FRAME_WIDTH));
    const int inset = FOCUS_FRAME_WIDTH / 2;
    painter.drawRect(viewport()->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void paint_stressed_word(QTextEdit* view, std::u32string_view plain,
                         std::optional<int> accent_index) {
    view->setReadOnly(false);
    view->clear();
    view->setAccessibleDescription(
        is_letter_of(plain, accent_index)
            ? texts::stressed_letter(
                  *accent_index + 1,
                  to_qstring(plain.substr(static_cast<std::size_t>(*accent_index), 1)))
            : QString());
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

void paint_dictionary_form(QLabel* band, const QString& word, std::u32string_view accented) {
    band->setText(texts::dictionary_form(to_qstring(accented), word));
    band->setVisible(true);
}

void clear_dictionary_form(QLabel* band) {
    band->setText(QString());
    band->setVisible(false);
}

void set_band_colours(QLabel* band) {
    QPalette palette;
    palette.setColor(QPalette::Window, BAND_BACKGROUND);
    palette.setColor(QPalette::WindowText, BAND_TEXT);
    palette.setColor(QPalette::Text, BAND_TEXT);
    band->setPalette(palette);
}

QColor muted_text_colour(const QPalette& palette, const QColor& base) {
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const auto mix = [](int a, int b) {
        return (a * MUTED_TEXT_SHARE + b * (100 - MUTED_TEXT_SHARE)) / 100;
    };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
                  mix(text.blue(), base.blue()));
}

void fit_view_palette(QTextEdit* view) {
    if (!view->property(FOLLOWS_PROPERTY).toBool()) {
        view->setProperty(FOLLOWS_PROPERTY, true);
        view->installEventFilter(new ViewPaletteFollower(view));
    }
    apply_view_palette(view);
}

void set_view_muted(QTextEdit* view, bool muted) {
    if (muted == is_view_muted(view)) return;
    view->setProperty(MUTED_PROPERTY, muted);
    fit_view_palette(view);
}

bool is_view_muted(const QTextEdit* view) { return view->property(MUTED_PROPERTY).toBool(); }

}  // namespace lirvanto
