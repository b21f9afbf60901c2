#pragma once

#include <QListWidget>
#include <QString>

namespace lirvanto {

// The history's list, which says so while it has no rows.
class HistoryList : public QListWidget {
  public:
    explicit HistoryList(QWidget* parent = nullptr);

    void set_placeholder_text(const QString& text);
    QString placeholder_text() const { return placeholder_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString placeholder_;
};

}  // namespace lirvanto
