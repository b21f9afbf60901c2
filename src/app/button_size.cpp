#include "app/button_size.h"

#include <QFontMetrics>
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

QSize style_size_for(const QPushButton* button, const QString& text) {
    return button_style_size(button, text,
                             QFontMetrics(button->font()).size(Qt::TextShowMnemonic, text));
}

// How far the text's ink reaches from the point the style centres a label on: the middle
// of its advance and of its line. Half the width and half the height it needs. Taken from
// the faces' metrics, which already cover the fallback faces; drawing the text to find its
// ink would cost the start-up a few milliseconds.
QSize ink_reach(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(text);
    if (ink.isEmpty()) return QSize(0, 0);
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const qreal half_width = metrics.horizontalAdvance(text) / 2.0;
    const qreal half_height = (line.ascent() + line.descent()) / 2.0;
    const qreal x = std::max(half_width - ink.left(), ink.right() + 1 - half_width);
    const qreal y = std::max(half_height - line.ascent() - ink.top(),
                             line.ascent() + ink.bottom() + 1 - half_height);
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
    QSize needed(0, 0);
    for (const QString& text : texts) {
        const QSize reach = ink_reach(button->font(), text);
        needed = needed.expandedTo(style_size_for(button, text))
                     .expandedTo(reach * 2 + QSize(2 * SIDE, 2 * SIDE));
    }
    return needed;
}

}  // namespace lirvanto
