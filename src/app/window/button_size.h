#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QPushButton;

namespace lirvanto {
class FixedSizeButton;
}

namespace lirvanto {

// The least space, in pixels, between a button's text and its border on every side.
inline constexpr int BUTTON_TEXT_MARGIN = 6;

// The size the style gives `button` showing `text` around contents of `contents`.
QSize button_style_size(const QPushButton* button, const QString& text, QSize contents);

// The least size at which `button` shows each of `texts` (all the texts it ever takes)
// with BUTTON_TEXT_MARGIN pixels clear around the text's ink, and never less than the
// style's own size for them. Measured from the ink: the fallback faces that draw the
// Japanese texts and the loudspeaker sign reach beyond the room the style leaves. Each
// text is measured on the label the button keeps for painting it.
QSize button_size_for(FixedSizeButton* button, const QStringList& texts);

}  // namespace lirvanto
