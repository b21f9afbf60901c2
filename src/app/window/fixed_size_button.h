#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <map>
#include <memory>

namespace lirvanto {

// A push button sized once for every text it ever shows (size_button_row), which lays
// each of those texts out once (the one shown when it is sized, the others at their first
// paint) and draws its label from that layout. The style would lay the text out again at
// every paint: for a Japanese text beside a colour emoji that is shaping in three faces
// and decoding the emoji's picture once more.
class FixedSizeButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

    // Its fixed size answers the layout's size-hint question: QPushButton's own hint would lay
    // its text out once more.
    QSize sizeHint() const override;

    // The texts whose labels it keeps: each is laid out in the button's font on its first
    // label_for() or paint, and kept until the font changes. Other texts are painted by the
    // style alone.
    void keep_labels(const QStringList& texts);
    const QTextLayout& label_for(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Whether the text shown is one it keeps and the style's own label would look the same.
    bool paints_kept_label() const;

    std::map<QString, std::unique_ptr<QTextLayout>> labels_;
};

}  // namespace lirvanto
