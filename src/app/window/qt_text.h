#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace lirvanto {

// The window's edge between Qt's UTF-16 and the core's code points. An unpaired surrogate
// becomes U+FFFD on the way in; a code point that UTF-16 cannot carry becomes U+FFFD on
// the way out.
std::u32string to_u32(const QString& text);
QString to_qstring(std::u32string_view text);
std::string to_utf8(const QString& text);

// The UTF-16 position in to_qstring(text) of the code point at index `code_points`.
int utf16_position(std::u32string_view text, std::size_t code_points);

}  // namespace lirvanto
