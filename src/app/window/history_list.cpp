#include "app/window/history_list.h"

#include <QPainter>
#include <QPalette>

namespace lirvanto {

HistoryList::HistoryList(QWidget* parent) : QListWidget(parent) {}

void HistoryList::set_placeholder_text(const QString& text) {
    placeholder_ = text;
    viewport()->update();
}

void HistoryList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (count() > 0 || placeholder_.isEmpty()) return;
    QPainter painter(viewport());
    // The palette's text colour: a placeholder in the fainter one would not reach 4.5:1
    // on every palette's base.
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(spacing() + 4, 4, -4, -4),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
}

}  // namespace lirvanto
