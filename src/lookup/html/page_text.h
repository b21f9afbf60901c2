#pragma once

// What a page's bytes and texts lose before anything reads them: the characters a reader
// of the page never sees.

#include <string>
#include <string_view>

namespace lirvanto {

// Whether `html` holds a NUL byte or a CR.
bool needs_line_and_nul_cleanup(std::string_view html);
// `html` with CR LF and a lone CR as LF, as browsers read line ends, and without NUL bytes,
// which the parser would take for the page's end. Attribute values are included.
std::string without_nul_and_cr(std::string_view html);

// Appends the UTF-8 `text` to `out` without the characters drawn as nothing inside a word
// (the soft hyphen U+00AD, U+200B-U+200D, the word joiner U+2060 and U+FEFF), the C0
// controls other than tab, LF, FF and CR, and the noncharacters.
void append_visible(std::string& out, std::string_view text);

}  // namespace lirvanto
