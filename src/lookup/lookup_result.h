#pragma once

#include <optional>
#include <string>

namespace lirvanto {

// What a dictionary source returns for a word. Text is held as code points, so every
// index counts letters, never bytes or UTF-16 units.
struct LookupResult {
    std::u32string plain;                  // headword, lower case, without accent marks
    std::optional<int> accent_index;       // index into plain of the stressed letter
    std::u32string accented;               // plain with U+0301 right after the stressed letter
    std::optional<std::string> audio_url;  // absolute address of a recording (primary only)

    bool operator==(const LookupResult&) const = default;
};

}  // namespace lirvanto
