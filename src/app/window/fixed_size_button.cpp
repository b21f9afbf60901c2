#include "app/window/fixed_size_button.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

namespace lirvanto {

namespace {

// The line width the painter's text drawing gives a single line that is not wrapped.
constexpr qreal UNWRAPPED_LINE_WIDTH = 0x01000000;

// Lays `text` out on one line as QPainter::drawText does for an unwrapped label.
std::unique_ptr<QTextLayout> lay_out(const QString& text, const QFont& font,
                                     Qt::LayoutDirection direction) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout->setTextOption(option);
    // Keeps the shaped glyphs once the layout is done, for every later paint.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(UNWRAPPED_LINE_WIDTH);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

}  // namespace

QSize FixedSizeButton::sizeHint() const {
    return minimumSize() == maximumSize() ? minimumSize() : QPushButton::sizeHint();
}

void FixedSizeButton::keep_labels(const QStringList& texts) {
    for (const QString& text : texts) labels_.try_emplace(text);
}

const QTextLayout& FixedSizeButton::label_for(const QString& text) {
    std::unique_ptr<QTextLayout>& label = labels_[text];
    if (!label) label = lay_out(text, font(), layoutDirection());
    return *label;
}

bool FixedSizeButton::paints_kept_label() const {
    // The placement below is Fusion's; a style sheet or another style draws its own label,
    // and a mnemonic or an icon changes what is drawn.
    return style()->name() == QLatin1String("fusion") && styleSheet().isEmpty() &&
           qApp->styleSheet().isEmpty() && icon().isNull() && menu() == nullptr &&
           !text().isEmpty() && !text().contains(QLatin1Char('&')) && labels_.count(text()) > 0;
}

void FixedSizeButton::paintEvent(QPaintEvent* event) {
    if (!paints_kept_label()) {
        QPushButton::paintEvent(event);
        return;
    }
    const QTextLayout* label = &label_for(text());
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // The style draws the button without its text; the text follows as the style would
    // place it: centred in the contents on the line's advance and height, in the button
    // text colour of the button's state, clipped to the contents only when it overflows.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QTextLine line = label->lineAt(0);
    // The line's own height, not QTextLine::height(), which rounds it up.
    const qreal height = line.ascent() + line.descent();
    const QPointF origin(contents.x() + (contents.width() - line.horizontalAdvance()) / 2,
                         contents.y() + (contents.height() - height) / 2);
    const QRectF bounds(contents.x() + (contents.width() - line.naturalTextWidth()) / 2, origin.y(),
                        line.naturalTextWidth(), height);
    if (!QRectF(contents).contains(bounds)) painter.setClipRect(contents, Qt::IntersectClip);
    painter.setPen(QPen(option.palette.brush(QPalette::ButtonText), painter.pen().widthF()));
    line.draw(&painter, origin);
}

void FixedSizeButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        for (auto& kept : labels_) kept.second.reset();
    QPushButton::changeEvent(event);
}

}  // namespace lirvanto
