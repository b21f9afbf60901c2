#pragma once

#include <QLineEdit>
#include <QString>

// The text bound to a single-line field: reading and writing it reads and writes the field.
class TextVar {
public:
    explicit TextVar(QLineEdit* field = nullptr) : field_(field) {}
    void bind(QLineEdit* field) { field_ = field; }
    QString get() const { return field_ ? field_->text() : QString(); }
    void set(const QString& text) {
        if (field_) field_->setText(text);
    }

private:
    QLineEdit* field_;
};
