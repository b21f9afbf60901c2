#pragma once

#include <QFont>
#include <QtGlobal>

namespace lirvanto {

#ifdef Q_OS_MACOS
inline constexpr bool IS_MAC = true;
#else
inline constexpr bool IS_MAC = false;
#endif

// A font as a family and a size in points. Kept as plain data so that the constants exist
// before the application object does; make_font() turns one into a QFont.
struct FontSpec {
    const char* family;
    int points;
};

inline constexpr const char* FONT_FAMILY = IS_MAC ? "Helvetica" : "Arial";

// The face asked for Japanese text, after FONT_FAMILY and before the system's fallback.
#if defined(Q_OS_MACOS)
inline constexpr const char* JAPANESE_FAMILY = "Hiragino Sans";
#elif defined(Q_OS_WIN)
inline constexpr const char* JAPANESE_FAMILY = "Yu Gothic UI";
#else
inline constexpr const char* JAPANESE_FAMILY = "Noto Sans CJK JP";
#endif

#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
// The colour face asked for the buttons' pictographs (the loudspeaker and speaking head),
// after the Japanese one. Unnamed, fontconfig's fallback finds it only after trying some
// twenty other families, one match each, for every font engine that first meets one.
inline constexpr const char* EMOJI_FAMILY = "Noto Color Emoji";
#endif

inline constexpr FontSpec MAIN_FONT{FONT_FAMILY, 16};
inline constexpr FontSpec BUTTON_FONT{FONT_FAMILY, 14};
inline constexpr FontSpec SMALL_FONT{FONT_FAMILY, 12};
inline constexpr FontSpec DISPLAY_FONT{FONT_FAMILY, 28};
inline constexpr FontSpec ACCENT_FONT{FONT_FAMILY, 20};

QFont make_font(const FontSpec& wanted);

// Makes MAIN_FONT the application's font, before any widget exists. Every widget is
// created in the default font before it is given its own, and a field lays its text out
// at once: without this, the system's default face (DejaVu Sans on Debian) is found and
// loaded at start for no text at all. Dialogs get MAIN_FONT too.
void set_application_font();

// Resolves the window's faces at each of its sizes, as its widgets would one by one when
// they are made; Qt's font cache keeps them for the widgets. Done ahead of the window, it
// is the UI thread's work while the session bus is connected on another (EarlyStart).
void load_window_faces();

}  // namespace lirvanto
