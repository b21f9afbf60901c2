/*
 * Makes a one-line label and chooses which of several messages it shows. Each setter stores its
 * own part and calls show(), which chooses again from all of them, so a covered message comes back
 * once the one above it is cleared. Only a confirmation clears itself, by a timer.
 */
#include "app/window/status_line.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include "app/window/fonts.h"

namespace lirvanto {

QLabel* make_status_line() {
    auto* line = new QLabel;
    line->setFont(make_font(SMALL_FONT));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->setContentsMargins(8, 2, 8, 4);
    line->setFocusPolicy(Qt::NoFocus);
    // Lets the window be narrower than a long message, which would otherwise set the label's
    // minimum width.
    line->setMinimumWidth(1);
    const QMargins m = line->contentsMargins();
    line->setFixedHeight(QFontMetrics(line->font()).height() + m.top() + m.bottom());
    return line;
}

// The label is the parent, so this object and its timer are deleted with it.
StatusLine::StatusLine(QLabel* line)
    : QObject(line), line_(line), confirmation_timer_(new QTimer(this)) {
    confirmation_timer_->setSingleShot(true);
    connect(confirmation_timer_, &QTimer::timeout, this, [this] {
        confirmation_.clear();
        show();
    });
}

void StatusLine::set_lookup(const QString& text) {
    lookup_ = text;
    show();
}

void StatusLine::set_downloading(bool downloading) {
    downloading_ = downloading;
    show();
}

void StatusLine::confirm(const QString& text, int ms) {
    confirmation_ = text;
    // Restarts a running timer, so a second confirmation gets its full time. The time also runs
    // while a lookup or download covers the text.
    confirmation_timer_->start(ms);
    show();
}

void StatusLine::set_source(const QString& text) {
    source_ = text;
    show();
}

void StatusLine::show() {
    // Goes from least to most pressing: each later test overwrites the earlier choice.
    QString text = source_;
    if (!confirmation_.isEmpty()) text = confirmation_;
    if (downloading_) text = downloading_recording();
    if (!lookup_.isEmpty()) text = lookup_;
    // Unchanged text ends here, so a screen reader isn't told the same message twice.
    if (text == line_->text()) return;
    line_->setText(text);
#if QT_CONFIG(accessibility)
    // Read out as it changes, as a status bar is.
    QAccessibleEvent changed(line_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
#endif
}

QString asking_site(const char* site_label) {
    return QStringLiteral("%1 に問い合わせ中…（Esc で中止）").arg(QLatin1String(site_label));
}

QString source_site(const char* site_label) {
    return QStringLiteral("出典：%1").arg(QLatin1String(site_label));
}

QString copy_confirmation(const QString& text) {
    return QStringLiteral("コピーしました：%1").arg(text);
}

QString downloading_recording() { return QStringLiteral("録音をダウンロード中…"); }

}  // namespace lirvanto
