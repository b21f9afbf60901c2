/*
 * Shows column 0 of a model as a vertical list of equally tall rows. A row's place is its number
 * times row_height(), less the scroll bar's value, and painting, hit testing, scrolling and
 * selection all use that arithmetic. The height is measured on demand and kept until the model,
 * font or style changes, while updateGeometries() fits the scroll range to the row count. A new
 * current row is reported through on_current_row_changed while quiet_ is zero.
 */
#include "app/window/history_list.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace lirvanto {

HistoryList::HistoryList(QWidget* parent) : QAbstractItemView(parent) {
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    // Pixel scrolling lets the scroll bar's value serve directly as the offset in pixels that
    // verticalOffset() returns.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void HistoryList::set_placeholder_text(const QString& text) {
    placeholder_ = text;
    viewport()->update();
}

void HistoryList::setModel(QAbstractItemModel* rows) {
    if (rows == model()) return;
    // Drops the old model's connection first, so that its later removals no longer reach this
    // list.
    if (model()) disconnect(model(), &QAbstractItemModel::rowsRemoved, this, nullptr);
    QAbstractItemView::setModel(rows);
    row_height_ = 0;
    // By rowsRemoved the model has its new count, which the scroll range is computed from;
    // rowsAboutToBeRemoved() still sees the old one.
    if (rows) connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometries(); });
}

int HistoryList::count() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// With no current index this is -1, which moveCursor() relies on.
int HistoryList::currentRow() const { return currentIndex().row(); }

// A row outside the list clears both the current row and the selection.
void HistoryList::setCurrentRow(int row) {
    if (!selectionModel()) return;
    const QModelIndex index = index_of(row);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
}

QString HistoryList::row_text(int row) const {
    return index_of(row).data(Qt::DisplayRole).toString();
}

QRect HistoryList::row_rect(int row) const { return visualRect(index_of(row)); }

int HistoryList::row_at(const QPoint& point) const { return indexAt(point).row(); }

// Turns any out-of-range number into an invalid index, so callers can pass a computed row without
// checking it first.
QModelIndex HistoryList::index_of(int row) const {
    if (!model() || row < 0 || row >= count()) return {};
    return model()->index(row, 0, rootIndex());
}

// Zero in row_height_ means not yet measured. The result is at least 1, because other methods
// divide by it.
int HistoryList::row_height() const {
    if (row_height_ == 0) {
        // All rows are one line of the list's font; the first one, or a stand-in, measures.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.text = QStringLiteral("Ag");
        const QModelIndex first = index_of(0);
        const int measured = first.isValid() ? itemDelegate()->sizeHint(option, first).height()
                                             : fontMetrics().height() + 4;
        // An empty list's height comes from the font alone and is not kept, so the first real row
        // is still measured by the delegate.
        if (!first.isValid()) return std::max(1, measured);
        row_height_ = std::max(1, measured);
    }
    return row_height_;
}

int HistoryList::rows_per_page() const { return std::max(1, viewport()->height() / row_height()); }

// In viewport coordinates: with rows 20 high and an offset of 50, row 3 starts at 3 * 20 - 50 =
// 10. The result may lie outside the viewport.
QRect HistoryList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0) return {};
    return {0, index.row() * row_height() - verticalOffset(), viewport()->width(), row_height()};
}

// The scroll bar clamps each value to its range, so a negative or too large target near either end
// needs no check.
void HistoryList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int top = index.row() * row_height();
    const int bottom = top + row_height();
    const int shown = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
        case PositionAtTop:
            bar->setValue(top);
            break;
        case PositionAtBottom:
            bar->setValue(bottom - shown);
            break;
        case PositionAtCenter:
            bar->setValue(top - (shown - row_height()) / 2);
            break;
        // Moves only as far as needed: with rows of 20 in a viewport of 100 at value 0, row 7 ends
        // at 160, so the value becomes 60.
        case EnsureVisible:
            if (top < bar->value())
                bar->setValue(top);
            else if (bottom > bar->value() + shown)
                bar->setValue(bottom - shown);
            break;
    }
}

QModelIndex HistoryList::indexAt(const QPoint& point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
    // Below the last row the division gives a number past the end, which index_of() turns into an
    // invalid index.
    return index_of((point.y() + verticalOffset()) / row_height());
}

void HistoryList::doItemsLayout() {
    // Nothing to lay out: a row's place is its number times the row height.
    updateGeometries();
    viewport()->update();
}

// Only works out the target index and leaves the current one alone. With no current row, the
// single steps go to row 0.
QModelIndex HistoryList::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = count();
    if (rows == 0) return {};
    const int current = currentRow();
    int row = current;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            row = current < 0 ? 0 : current - 1;
            break;
        case MoveDown:
        case MoveNext:
            row = current < 0 ? 0 : current + 1;
            break;
        case MovePageUp:
            row = current - rows_per_page();
            break;
        case MovePageDown:
            row = current + rows_per_page();
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            return currentIndex();
    }
    // Moves stop at the ends instead of wrapping: of 10 rows, a page of 5 down from row 8 gives
    // 13, cut to 9.
    return index_of(std::clamp(row, 0, rows - 1));
}

int HistoryList::verticalOffset() const { return verticalScrollBar()->value(); }

// The rectangle is in viewport coordinates: with rows of 20 and an offset of 30, y from 0 to 39
// covers 30 / 20 = 1 to 69 / 20 = 3, so rows 1 to 3.
void HistoryList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel() || count() == 0) return;
    const QRect shown = rect.normalized();
    const int first = (std::max(shown.top(), 0) + verticalOffset()) / row_height();
    const int last = (std::max(shown.bottom(), 0) + verticalOffset()) / row_height();
    const QModelIndex top = index_of(std::min(first, count() - 1));
    const QModelIndex bottom = index_of(std::min(last, count() - 1));
    selectionModel()->select(QItemSelection(top, bottom), command);
}

QRegion HistoryList::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex()) continue;
        const QRect top = visualRect(index_of(range.top()));
        const QRect bottom = visualRect(index_of(range.bottom()));
        // The rows of a range are adjacent, so one rectangle from the first to the last covers
        // them, cut to what the viewport shows.
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(viewport()->rect());
    }
    return region;
}

void HistoryList::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(row_height());
    bar->setPageStep(viewport()->height());
    // Ten rows of 20 in a viewport of 120 scroll from 0 to 80; a list that fits gets 0 to 0.
    bar->setRange(0, std::max(0, count() * row_height() - viewport()->height()));
    QAbstractItemView::updateGeometries();
}

void HistoryList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    // Only a different row number counts as a change. The callback receives -1 when no row is
    // current any more.
    if (current.row() == previous.row() && current.isValid() == previous.isValid()) return;
    if (quiet_ == 0 && on_current_row_changed) on_current_row_changed(current.row());
}

// The rows from the change down move; only the ones on screen are drawn again.
void HistoryList::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // The model already counts the new rows here, so the range includes them.
    updateGeometries();
    viewport()->update();
}

void HistoryList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // update() only queues the repaint, so it is drawn after the removal, from the rows that
    // remain.
    viewport()->update();
}

void HistoryList::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int rows = count();
    if (rows == 0) {
        if (placeholder_.isEmpty()) return;
        // The palette's text colour: a placeholder in the fainter one would not reach 4.5:1
        // on every palette's base.
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
        return;
    }
    const QRect area = event->rect();
    // Draws only the rows that meet the exposed area: with rows of 20, an offset of 30 and y from
    // 0 to 99, these are rows 1 to 6.
    const int first = std::max(0, (area.top() + verticalOffset()) / row_height());
    const int last = std::min(rows - 1, (area.bottom() + verticalOffset()) / row_height());
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = index_of(row);
        // A fresh option for each row keeps one row's selected or focus state from carrying over
        // to the next.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == current && hasFocus()) option.state |= QStyle::State_HasFocus;
        if (!isEnabled()) option.palette.setCurrentColorGroup(QPalette::Disabled);
        itemDelegate()->paint(&painter, option, index);
    }
}

void HistoryList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Must precede updateGeometries(), which would otherwise compute the range from the old
        // height.
        row_height_ = 0;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

}  // namespace lirvanto
