#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// The word field's text as it is looked up and logged: every control character (Unicode
// category Cc) and every bidirectional embedding, override and isolate (U+202A–U+202E,
// U+2066–U+2069) removed, then trimmed. A pasted NUL or U+202E thus never reaches a site
// or the results log.
std::u32string clean_typed_word(std::u32string_view typed);

// The form of a cleaned word that the sites are asked for: the word as a dictionary knows
// it (written_word_form: without the stress signs learners copy, Latin look-alikes made
// Cyrillic), with ’ (U+2019) and ʼ (U+02BC) as the apostrophe U+0027, which is how both
// sites write it in their pages.
std::u32string site_query_form(std::u32string_view word);

}  // namespace lirvanto
