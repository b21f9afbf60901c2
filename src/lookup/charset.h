#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// The charset parameter of a Content-Type value, lower-cased and unquoted, or "".
std::string charset_from_content_type(std::string_view content_type);

// The charset a page names in a <meta charset> or <meta http-equiv content> near its
// start, lower-cased, or "".
std::string sniff_meta_charset(std::string_view body);

// True when `charset` names an encoding the decoder can read.
bool is_supported_charset(std::string_view charset);

// Decodes a page body to well-formed UTF-8. A byte-order mark wins; then the declared
// charset when it is supported; then the page's <meta> charset; then UTF-8. Bytes that do
// not decode become U+FFFD: decoding never fails.
std::string decode_page(std::string_view body, std::string_view declared_charset);

}  // namespace lirvanto
