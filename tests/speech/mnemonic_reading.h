#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lirvanto::test {

// One vowel of a mnemonic string, as the voice reads it.
struct ReadVowel {
    std::string vowel;
    bool stressed;
    bool operator==(const ReadVowel&) const = default;
};

// The phonemes of espeak-ng 1.51's Ukrainian voice (its Russian table over the base
// tables), as its phoneme table lists them: vowels first.
inline constexpr auto VOICE_VOWELS = std::to_array<std::string_view>(
    {"8",   "@",  "@-", "A",  "E",  "E#", "E%", "E2", "E3",  "I",  "I#", "I2",
     "I3",  "I^", "N-", "O",  "V",  "V#", "Y",  "a",  "a#",  "e",  "i",  "ja",
     "ja#", "ju", "l-", "m-", "n-", "o",  "r-", "u",  "u\"", "u#", "y"});
inline constexpr auto VOICE_CONSONANTS = std::to_array<std::string_view>(
    {"#@", "#X1", "#a",  "#e", "#i", "#o", "#u", "*",   "**",  "-",   ":",  ";",   "?",  "B",
     "C",  "D",   "J",   "J^", "L",  "L/", "N",  "Q",   "Q\"", "Q^",  "R",  "R2",  "R3", "R4",
     "S",  "S;",  "T",   "X",  "Z",  "Z;", "b",  "c",   "d",   "d;",  "dZ", "dZ;", "d[", "f",
     "g",  "h",   "j",   "k",  "l",  "l#", "l.", "l/",  "l/2", "l/3", "l^", "m",   "m;", "n",
     "n#", "n.",  "n^",  "n_", "p",  "q",  "r",  "r\"", "r.",  "r/",  "s",  "s.",  "s;", "t",
     "t;", "tS",  "tS;", "t[", "ts", "v",  "v#", "w",   "x",   "z",   "z.", "z;"});

inline bool is_voice_vowel(std::string_view p) {
    return std::find(VOICE_VOWELS.begin(), VOICE_VOWELS.end(), p) != VOICE_VOWELS.end();
}

// The vowels of one word of a mnemonic string, read greedily, the longest phoneme first,
// as espeak-ng reads its "[[…]]" input. `|` only separates; `'` stresses the next vowel.
// An unknown character is returned as a vowel "?", so that it fails any comparison.
inline std::vector<ReadVowel> read_vowels(std::string_view word) {
    std::vector<ReadVowel> vowels;
    bool stress_next = false;
    std::size_t i = 0;
    while (i < word.size()) {
        if (word[i] == '|' || word[i] == '%') {
            ++i;
            continue;
        }
        if (word[i] == '\'') {
            stress_next = true;
            ++i;
            continue;
        }
        std::string_view longest;
        auto consider = [&](std::string_view p) {
            if (word.substr(i).starts_with(p) && p.size() > longest.size()) longest = p;
        };
        for (auto p : VOICE_VOWELS) consider(p);
        for (auto p : VOICE_CONSONANTS) consider(p);
        if (longest.empty()) {
            vowels.push_back({"?", false});
            ++i;
            continue;
        }
        if (is_voice_vowel(longest)) {
            vowels.push_back({std::string(longest), stress_next});
            stress_next = false;
        }
        i += longest.size();
    }
    return vowels;
}

// The words of a mnemonic string, split at spaces.
inline std::vector<std::string_view> mnemonic_words(std::string_view mnemonics) {
    std::vector<std::string_view> words;
    std::size_t begin = 0;
    while (begin <= mnemonics.size()) {
        const std::size_t end = std::min(mnemonics.find(' ', begin), mnemonics.size());
        if (end > begin) words.push_back(mnemonics.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

}  // namespace lirvanto::test
