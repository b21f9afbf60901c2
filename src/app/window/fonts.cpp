#include "app/window/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStringList>

namespace lirvanto {

QFont make_font(const FontSpec& wanted) {
    QFont font;
    QStringList families{QString::fromLatin1(wanted.family)};
#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
    // Without a real Arial, fontconfig's alias usually maps it to Liberation Sans. Naming
    // the metric-compatible face outright keeps it even where that alias is not set up:
    // Debian's default face would draw U+0301 below the line, and the accented field would
    // then look as if it carried no accent at all.
    families << QStringLiteral("Liberation Sans");
#endif
    // Japanese in a Japanese face: where the fallback prefers a Chinese one, the same
    // characters would take Chinese shapes.
    families << QString::fromLatin1(JAPANESE_FAMILY);
#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
    families << QString::fromLatin1(EMOJI_FAMILY);
#endif
    font.setFamilies(families);
    font.setPointSize(wanted.points);
    return font;
}

void set_application_font() { QApplication::setFont(make_font(MAIN_FONT)); }

void load_window_faces() {
    for (const FontSpec& face : {MAIN_FONT, BUTTON_FONT, SMALL_FONT, DISPLAY_FONT, ACCENT_FONT})
        (void)QFontMetrics(make_font(face)).height();
}

}  // namespace lirvanto
