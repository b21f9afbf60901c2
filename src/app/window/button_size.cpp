#include "app/window/button_size.h"

#include <QFontMetrics>
#include <QHash>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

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
// most of what sizing the buttons cost the start-up. So each one is laid out once, and its
// advance and line bound its ink. A character taken for one wrongly only gets that box.
// (ICU's Emoji_Presentation would be exact, but reading its data costs 0.9 MB.)
bool is_emoji(char32_t c) { return c >= 0x1F000 && c <= 0x1FAFF; }

// An emoji's advance and line, from shaping alone. A line laid out around it would also
// ask for its glyph's bounds, and decode its picture a second time; the line's ascent and
// descent are the font's own, as a line takes them from the font's first face.
Extent emoji_extent(const QFont& font, const QString& emoji) {
    const QFontMetricsF metrics(font);
    Extent extent{metrics.horizontalAdvance(emoji), metrics.ascent(), metrics.descent(), {}};
    extent.ink = QRectF(0, -extent.ascent, extent.advance, extent.ascent + extent.descent);
    return extent;
}

Extent extent_of(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    Extent extent{line.naturalTextWidth(), line.ascent(), line.descent(), {}};
    // From the faces' metrics, which already cover the fallback faces; drawing the text to
    // find its ink would cost the start-up a few milliseconds.
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    if (!ink.isEmpty()) extent.ink = QRectF(ink);
    return extent;
}

// The extent of `text`: each stretch between emoji laid out on its own, and each emoji
// taken from `emoji_seen`, measured there on its first use. A face change ends a run of
// shaping, so no kerning reaches across an emoji, and the parts' advances add up.
Extent text_extent(const QFont& font, const QString& text, QHash<QString, Extent>& emoji_seen) {
    Extent whole;
    const auto append = [&whole](const Extent& part) {
        if (!part.ink.isEmpty()) whole.ink |= part.ink.translated(whole.advance, 0);
        whole.advance += part.advance;
        whole.ascent = std::max(whole.ascent, part.ascent);
        whole.descent = std::max(whole.descent, part.descent);
    };
    qsizetype stretch = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (is_emoji(c)) {
            if (i > stretch) append(extent_of(font, text.mid(stretch, i - stretch)));
            const QString emoji = text.mid(i, length);
            auto seen = emoji_seen.find(emoji);
            if (seen == emoji_seen.end())
                seen = emoji_seen.insert(emoji, emoji_extent(font, emoji));
            append(*seen);
            stretch = i + length;
        }
        i += length;
    }
    if (text.size() > stretch) append(extent_of(font, text.mid(stretch)));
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

QSize button_size_for(const QPushButton* button, const QStringList& texts) {
    constexpr int SIDE = BUTTON_TEXT_MARGIN + BORDER + ROUNDING;
    QHash<QString, Extent> emoji_seen;
    QSize needed(0, 0);
    for (const QString& text : texts) {
        const Extent extent = text_extent(button->font(), text, emoji_seen);
        const QSize contents(qCeil(extent.advance), qCeil(extent.ascent + extent.descent));
        needed = needed.expandedTo(button_style_size(button, text, contents))
                     .expandedTo(ink_reach(extent) * 2 + QSize(2 * SIDE, 2 * SIDE));
    }
    return needed;
}

}  // namespace lirvanto
