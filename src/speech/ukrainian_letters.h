#pragma once

#include <string_view>

namespace lirvanto {

// A vowel letter's sound in espeak-ng's Ukrainian voice.
struct VowelSound {
    char32_t letter;
    // The vowel phoneme, said after a hard consonant or with a [j] of its own.
    std::string_view vowel;
    // The vowel phoneme after the consonant it softens (є ю я only; empty otherwise).
    std::string_view after_soft;
    // є ю я: [j] at the start, after a vowel, after the apostrophe or ь; after a consonant
    // they soften it instead.
    bool iotated;
    // ї: [j] in every place.
    bool always_iotated;
};

// A consonant letter's sound: hard, and soft (before ь, і, є, ю, я).
struct ConsonantSound {
    char32_t letter;
    std::string_view hard;
    std::string_view soft;
};

// The voice's [j], written before an iotated vowel.
inline constexpr std::string_view J_SOUND = "j";
// в before a consonant or at the end of a word: a glide, never a vowel.
inline constexpr std::string_view V_GLIDE = "w";
// дж and дз said as one sound.
inline constexpr std::string_view DZH_HARD = "dZ";
inline constexpr std::string_view DZH_SOFT = "dZ;";
inline constexpr std::string_view DZ_HARD = "dz";
inline constexpr std::string_view DZ_SOFT = "dz;";

// nullptr for a letter that is no vowel of the Ukrainian alphabet.
const VowelSound* find_vowel(char32_t letter);
// nullptr for a letter that is no consonant of the Ukrainian alphabet.
const ConsonantSound* find_consonant(char32_t letter);

inline constexpr char32_t SOFT_SIGN = U'ь';
// ', ’ and ʼ: the three ways the apostrophe is written.
bool is_apostrophe(char32_t c);
// A hyphen or white space: what splits a headword into the words spoken.
bool is_word_break(char32_t c);

}  // namespace lirvanto
