#pragma once

// The fallback page's stressed words: maximal runs of token characters (text.h) in which
// U+0301 follows the stressed letter. A right single quotation mark ’ between two letters
// is the apostrophe most texts write (п’ять) and belongs to the word; one that closes a
// quotation stays outside. U+FFFD joins the token it stands in or beside.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvanto {

// The first run of token characters at or after `from` that holds U+0301, or an empty
// view when there is none; `from` moves past it.
std::u32string_view next_marked_token(std::u32string_view text, std::size_t& from);

struct TokenReading {
    std::u32string plain;  // the letters, lower case, without the marks
    // The letter the first mark follows; absent when the token starts with its mark.
    std::optional<int> accent_index;
    // The letters each further mark follows: another permitted stress of the word.
    std::vector<int> further_indices;
};

TokenReading read_marked_token(std::u32string_view token);

}  // namespace lirvanto
