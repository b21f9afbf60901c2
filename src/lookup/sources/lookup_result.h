#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lirvanto {

// What a dictionary source returns for a word. Text is held as code points, so every
// index counts letters, never bytes or UTF-16 units.
struct LookupResult {
    std::u32string plain;                  // headword, lower case, without accent marks
    std::optional<int> accent_index;       // index into plain of the stressed letter
    std::u32string accented;               // plain with U+0301 right after the stressed letter
    std::optional<std::string> audio_url;  // absolute address of a recording (primary only)
    // The page's other stresses of the same letters (a homonym, or a second permitted
    // stress), each written as accented is: in page order, no duplicates, at most
    // MAX_OTHER_ACCENTED.
    std::vector<std::u32string> other_accented = {};

    static constexpr std::size_t MAX_OTHER_ACCENTED = 4;

    bool operator==(const LookupResult&) const = default;
};

}  // namespace lirvanto
