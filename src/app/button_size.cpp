#include "app/button_size.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace lirvanto {

namespace {

// The button's outline, and one pixel for centring an odd width in an even one.
constexpr int BORDER = 1;
constexpr int ROUNDING = 1;

QSize style_size_for(const QPushButton* button, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    const QSize contents = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, text);
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, button);
}

// How far the text's ink reaches from the centre of the box it is centred in, as the
// style draws a button's label: half the width and half the height it needs.
QSize ink_reach(const QFont& font, const QString& text) {
    const QSize line = QFontMetrics(font).size(Qt::TextShowMnemonic, text);
    // Room around the line for ink that overhangs it.
    const QSize box = line + QSize(2 * line.height(), 2 * line.height());
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text);
    }
    int left = box.width(), right = -1, top = box.height(), bottom = -1;
    for (int y = 0; y < box.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < box.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return QSize(0, 0);  // no ink: a blank text
    const int centre_x = box.width() / 2;
    const int centre_y = box.height() / 2;
    return QSize(std::max(centre_x - left, right + 1 - centre_x),
                 std::max(centre_y - top, bottom + 1 - centre_y));
}

}  // namespace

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
