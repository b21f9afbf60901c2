#include "app/window/button_size.h"

#include <QFontMetrics>
#include <QHash>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

#include "app/window/fixed_size_button.h"

namespace lirvanto {

namespace {

// The button's outline, and one pixel for centring an odd width in an even one.
constexpr int BORDER = 1;
constexpr int ROUNDING = 1;

// What a text needs on one line: its advance, the line's ascent and descent, and its ink
// from the start of its baseline.
struct Extent {
    qreal advance = 0;
    qreal ascent = 0;
    qreal descent = 0;
    QRectF ink;
};

// Whether `c` is drawn as a picture from a colour face: the pictographic blocks, where
// the colour faces draw theirs. Qt reads such a glyph's advance by decoding its picture
// (for the loudspeaker sign, a PNG), and did so for every text and every measure of it:
// most of what sizing the buttons cost the start-up. So each one is shaped once, and its
// advance and line bound its ink. A character taken for one wrongly only gets that box.
// (ICU's Emoji_Presentation would be exact, but reading its data costs 0.9 MB.)
bool is_emoji(char32_t c) { return c >= 0x1F000 && c <= 0x1FAFF; }

// Calls on_stretch(from, to) for each stretch of `text` between emoji and on_emoji(from,
// to) for each emoji, in order.
template <typename Stretch, typename Emoji>
void for_each_piece(const QString& text, Stretch on_stretch, Emoji on_emoji) {
    qsizetype stretch = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (is_emoji(c)) {
            if (i > stretch) on_stretch(stretch, i);
            on_emoji(i, i + length);
            stretch = i + length;
        }
        i += length;
    }
    if (text.size() > stretch) on_stretch(stretch, text.size());
}

// An emoji's box: its advance across the font's line, which is what a line takes from the
// font's first face. Reading its glyph's bounds would decode its picture once more.
Extent emoji_extent(const QFont& font, qreal advance) {
    const QFontMetricsF metrics(font);
    Extent extent{advance, metrics.ascent(), metrics.descent(), {}};
    extent.ink = QRectF(0, -extent.ascent, extent.advance, extent.ascent + extent.descent);
    return extent;
}

// A stretch's ink from the faces' metrics, which already cover the fallback faces; drawing
// the text to find its ink would cost the start-up a few milliseconds.
QRectF stretch_ink(const QFont& font, const QString& stretch) {
    const QRect ink = QFontMetrics(font).tightBoundingRect(stretch);
    return ink.isEmpty() ? QRectF() : QRectF(ink);
}

// The extent of a label laid out whole, as the button paints it. The advance of each of its
// emoji goes into `emoji_seen` for the button's other texts.
Extent label_extent(const QFont& font, const QTextLayout& label,
                    QHash<QString, Extent>& emoji_seen) {
    const QTextLine line = label.lineAt(0);
    Extent extent{line.naturalTextWidth(), line.ascent(), line.descent(), {}};
    const QString& text = label.text();
    const auto x_of = [&line](qsizetype at) { return line.cursorToX(static_cast<int>(at)); };
    for_each_piece(
        text,
        [&](qsizetype from, qsizetype to) {
            const QRectF ink = stretch_ink(font, text.mid(from, to - from));
            if (!ink.isEmpty()) extent.ink |= ink.translated(x_of(from), 0);
        },
        [&](qsizetype from, qsizetype to) {
            const Extent emoji = emoji_extent(font, x_of(to) - x_of(from));
            extent.ink |= emoji.ink.translated(x_of(from), 0);
            emoji_seen.insert(text.mid(from, to - from), emoji);
        });
    return extent;
}

Extent stretch_extent(const QFont& font, const QString& stretch) {
    QTextLayout layout(stretch, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return {line.naturalTextWidth(), line.ascent(), line.descent(), stretch_ink(font, stretch)};
}

// The extent of a text the button does not show yet: each stretch between emoji laid out
// on its own, and each emoji taken from `emoji_seen`, shaped alone on its first use. A
// face change ends a run of shaping, so no kerning reaches across an emoji, and the parts'
// advances add up.
Extent text_extent(const QFont& font, const QString& text, QHash<QString, Extent>& emoji_seen) {
    Extent whole;
    const auto append = [&whole](const Extent& part) {
        if (!part.ink.isEmpty()) whole.ink |= part.ink.translated(whole.advance, 0);
        whole.advance += part.advance;
        whole.ascent = std::max(whole.ascent, part.ascent);
        whole.descent = std::max(whole.descent, part.descent);
    };
    for_each_piece(
        text,
        [&](qsizetype from, qsizetype to) {
            append(stretch_extent(font, text.mid(from, to - from)));
        },
        [&](qsizetype from, qsizetype to) {
            const QString emoji = text.mid(from, to - from);
            auto seen = emoji_seen.find(emoji);
            if (seen == emoji_seen.end())
                seen = emoji_seen.insert(
                    emoji, emoji_extent(font, QFontMetricsF(font).horizontalAdvance(emoji)));
            append(*seen);
        });
    return whole;
}

// How far the text's ink reaches from the point the style centres a label on: the middle
// of its advance and of its line. Half the width and half the height it needs.
QSize ink_reach(const Extent& extent) {
    if (extent.ink.isEmpty()) return QSize(0, 0);
    const qreal half_width = extent.advance / 2.0;
    const qreal half_height = (extent.ascent + extent.descent) / 2.0;
    const qreal x = std::max(half_width - extent.ink.left(), extent.ink.right() - half_width);
    const qreal y = std::max(half_height - extent.ascent - extent.ink.top(),
                             extent.ascent + extent.ink.bottom() - half_height);
    return QSize(qCeil(x), qCeil(y));
}

}  // namespace

QSize button_style_size(const QPushButton* button, const QString& text, QSize contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, button);
}

QSize button_size_for(FixedSizeButton* button, const QStringList& texts) {
    constexpr int SIDE = BUTTON_TEXT_MARGIN + BORDER + ROUNDING;
    QSize needed(0, 0);
    QHash<QString, Extent> emoji_seen;
    // The text shown now is laid out whole and kept for the first paint; the others are
    // measured in parts, and laid out for painting when they are first shown.
    QStringList order = texts;
    if (order.removeAll(button->text()) > 0) order.prepend(button->text());
    button->keep_labels(texts);
    for (const QString& text : order) {
        const Extent extent =
            text == button->text()
                ? label_extent(button->font(), button->label_for(text), emoji_seen)
                : text_extent(button->font(), text, emoji_seen);
        const QSize contents(qCeil(extent.advance), qCeil(extent.ascent + extent.descent));
        needed = needed.expandedTo(button_style_size(button, text, contents))
                     .expandedTo(ink_reach(extent) * 2 + QSize(2 * SIDE, 2 * SIDE));
    }
    return needed;
}

}  // namespace lirvanto
