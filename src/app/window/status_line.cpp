#include "app/window/status_line.h"

#include <QFontMetrics>
#include <QLabel>

#include "app/window/fonts.h"

namespace lirvanto {

QLabel* make_status_line() {
    auto* line = new QLabel;
    line->setFont(make_font(SMALL_FONT));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->setContentsMargins(8, 2, 8, 4);
    line->setFocusPolicy(Qt::NoFocus);
    line->setMinimumWidth(1);
    const QMargins m = line->contentsMargins();
    line->setFixedHeight(QFontMetrics(line->font()).height() + m.top() + m.bottom());
    return line;
}

QString asking_site(const char* site_label) {
    return QStringLiteral("%1 に問い合わせ中…（Esc で中止）").arg(QLatin1String(site_label));
}

}  // namespace lirvanto
