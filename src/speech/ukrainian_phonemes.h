#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lirvanto {

// Why a word has no spoken form.
enum class Unspeakable {
    no_stress,       // no stress index, or one that is not on a vowel letter
    foreign_letter,  // a letter outside the Ukrainian alphabet, a digit or a sign
};

// Why `reason` keeps a word from being spoken, in Japanese (UTF-8), as the window and the
// error dialogs say it.
std::string_view describe_unspeakable(Unspeakable reason);

// A word as espeak-ng phoneme mnemonics of its Ukrainian voice, or why it cannot be said.
struct SpokenForm {
    std::string mnemonics;  // what goes between "[[" and "]]"; empty when unspeakable
    std::optional<Unspeakable> unspeakable = std::nullopt;

    bool speakable() const { return !unspeakable.has_value(); }
    bool operator==(const SpokenForm&) const = default;
};

// The word `plain` (a headword: lower case, no stress marks) said in standard Ukrainian
// with the stress on the vowel letter at `accent_index` (code points): one vowel phoneme
// per vowel letter, о and е unreduced, `'` right before the stressed vowel and nowhere
// else. A hyphen or white space splits it into words, written with a space between them;
// the words without the stress are marked unstressed (`%`), so the voice adds none.
SpokenForm ukrainian_phonemes(std::u32string_view plain, std::optional<int> accent_index);

// The same for a word written with U+0301 after its stressed letter (сло́во), the form the
// other stresses of a lookup are given in.
SpokenForm ukrainian_phonemes_of_accented(std::u32string_view accented);

// The text espeak-ng speaks exactly as written: "[[" + mnemonics + "]]".
std::string espeak_phoneme_input(std::string_view mnemonics);

}  // namespace lirvanto
