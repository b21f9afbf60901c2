#include "speech/phoneme_string.h"

#include <array>

namespace lirvanto {

namespace {

// The Ukrainian voice's phonemes of more than one character that can be spelt from the
// characters of our own: the voice reads its input greedily, the longest phoneme first.
constexpr std::array<std::string_view, 17> JOINED_PHONEMES{
    "I^", "S;", "Z;", "d;", "dZ", "dZ;", "ja", "ju", "l^",
    "m;", "n^", "s;", "t;", "tS", "tS;", "ts", "z;",
};

}  // namespace

bool would_join(std::string_view mnemonics, std::string_view next) {
    for (const std::string_view joined : JOINED_PHONEMES) {
        for (std::size_t split = 1; split < joined.size(); ++split) {
            if (mnemonics.ends_with(joined.substr(0, split)) &&
                next.starts_with(joined.substr(split))) {
                return true;
            }
        }
    }
    return false;
}

void append_phoneme(std::string& mnemonics, std::string_view phoneme) {
    if (would_join(mnemonics, phoneme)) mnemonics += '|';
    mnemonics += phoneme;
}

}  // namespace lirvanto
