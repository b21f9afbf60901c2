#pragma once

#include <QAbstractItemView>
#include <QString>

#include <functional>

namespace lirvanto {

// The history's list: one column of rows of the same height, which says so while it has
// no rows. Each row's place follows from its number, so a row added or moved never makes
// the list lay out the others again, however many there are.
class HistoryList : public QAbstractItemView {
  public:
    explicit HistoryList(QWidget* parent = nullptr);

    void set_placeholder_text(const QString& text);
    QString placeholder_text() const { return placeholder_; }

    int count() const;
    // The current row, or -1.
    int currentRow() const;
    // Makes `row` current and selected; -1 for none.
    void setCurrentRow(int row);
    QString row_text(int row) const;
    // Where `row` is in the viewport, and the row at `point` (-1 for none).
    QRect row_rect(int row) const;
    int row_at(const QPoint& point) const;

    // Called when the current row changes, with the new one (-1 for none), unless
    // a Quiet is alive.
    std::function<void(int)> on_current_row_changed;
    // While it lives, changes of the current row are not told.
    class Quiet {
      public:
        explicit Quiet(HistoryList* list) : list_(list) { ++list_->quiet_; }
        ~Quiet() { --list_->quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

      private:
        HistoryList* list_;
    };

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int row_height() const;
    int rows_per_page() const;
    QModelIndex index_of(int row) const;

    QString placeholder_;
    mutable int row_height_ = 0;  // 0 until measured
    int quiet_ = 0;
};

}  // namespace lirvanto
