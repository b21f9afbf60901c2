#pragma once

#include <string>
#include <string_view>

namespace lirvanto {

// Appends one phoneme (or a fixed run such as "S|;") to a mnemonic string, with the
// voice's separator `|` in between where the two would otherwise read as another
// phoneme: j then a is written j|a, since ja is one vowel of the voice.
void append_phoneme(std::string& mnemonics, std::string_view phoneme);

// True when `next` written right after `mnemonics` would join with its end into one of the
// voice's longer phonemes.
bool would_join(std::string_view mnemonics, std::string_view next);

}  // namespace lirvanto
