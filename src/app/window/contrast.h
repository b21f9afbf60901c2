#pragma once

#include <QColor>

namespace lirvanto {

// WCAG 2's relative luminance of an sRGB colour, from 0 (black) to 1 (white).
double relative_luminance(const QColor& colour);
// WCAG 2's contrast ratio of two colours, from 1 to 21. AA asks 4.5 for text and 3 for
// large text.
double contrast_ratio(const QColor& a, const QColor& b);

}  // namespace lirvanto
