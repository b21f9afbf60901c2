#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QTimer;

namespace lirvanto {

// The line along the window's bottom edge. Its height is reserved while it is empty, so
// nothing moves when it fills, and it never takes the keyboard focus.
QLabel* make_status_line();

// What the status line says, the most pressing first: which site a running lookup is
// asking, that a recording downloads, a short confirmation (a copy), and which site gave
// the result on display. Each part is set on its own; the line shows the first one set.
// A screen reader is told each time the line changes.
class StatusLine : public QObject {
  public:
    explicit StatusLine(QLabel* line);

    void set_lookup(const QString& text);
    void set_downloading(bool downloading);
    // Shown for `ms` milliseconds.
    void confirm(const QString& text, int ms);
    void set_source(const QString& text);

  private:
    void show();

    QLabel* line_;
    QTimer* confirmation_timer_;
    QString lookup_, confirmation_, source_;
    bool downloading_ = false;
};

// "LABEL に問い合わせ中…（Esc で中止）"
QString asking_site(const char* site_label);
// "出典：LABEL"
QString source_site(const char* site_label);
// "コピーしました：TEXT"
QString copy_confirmation(const QString& text);
// "録音をダウンロード中…"
QString downloading_recording();

// How long a confirmation stays, in milliseconds.
inline constexpr int CONFIRMATION_MS = 3000;

}  // namespace lirvanto
