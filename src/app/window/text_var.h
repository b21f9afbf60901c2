#pragma once

#include <QLineEdit>
#include <QString>

// The text bound to a single-line field: reading and writing it reads and writes the field.
class TextVar {
  public:
    // Where a field shows a text too long for it once the text is set: at its end, where
    // the cursor stays for typing on, or at its beginning.
    enum class Shows { end, beginning };

    explicit TextVar(QLineEdit* field = nullptr) : field_(field) {}
    void bind(QLineEdit* field, Shows shows = Shows::end) {
        field_ = field;
        shows_ = shows;
    }
    QString get() const { return field_ ? field_->text() : QString(); }
    void set(const QString& text) {
        if (!field_) return;
        field_->setText(text);
        if (shows_ == Shows::beginning) field_->setCursorPosition(0);
    }

  private:
    QLineEdit* field_;
    Shows shows_ = Shows::end;
};
