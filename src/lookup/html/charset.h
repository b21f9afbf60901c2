#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// The first non-empty "charset" parameter of a Content-Type value, lower-cased and
// unquoted, or "". Parameters are split at ";" outside quoted strings.
std::string charset_from_content_type(std::string_view content_type);

// The charset a page declares in a <meta charset>, or in a <meta> with
// http-equiv="content-type" and a content naming one, lower-cased, or "". The bytes of the
// whole page are read the way browsers prescan a page's start: comments, other tags and
// the text of script, style, textarea, title, xmp, iframe, noembed, noframes and
// plaintext are stepped over, and a <meta> whose charset the decoder cannot read gives way
// to a later one.
std::string sniff_meta_charset(std::string_view body);

// True when `charset` names an encoding the decoder can read.
bool is_supported_charset(std::string_view charset);

// Decodes a page body to well-formed UTF-8. A byte-order mark wins; then UTF-16 told by
// the NUL bytes of its first characters; then the declared charset when it is supported;
// then the page's <meta> charset; then UTF-8. A single-byte charset gives way to UTF-8
// when the bytes are well-formed UTF-8 beyond ASCII. Bytes that do not decode become
// U+FFFD: decoding never fails.
std::string decode_page(std::string_view body, std::string_view declared_charset);
// What decode_page returns, as a view: of `body` itself where that is the text already
// (a well-formed UTF-8 page, less its byte-order mark), which saves the copy; else of
// `decoded`, which then holds the decoded page.
std::string_view decode_page_view(std::string_view body, std::string_view declared_charset,
                                  std::string& decoded);

}  // namespace lirvanto
