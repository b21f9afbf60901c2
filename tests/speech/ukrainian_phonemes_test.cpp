/*
 * Checks the way from a written word and its stress index to the mnemonics given to espeak-ng. The
 * word table drives two tests: one compares whole strings, the other reads the vowels back out of
 * them and compares these with the letters, so a slip in a table entry can still show. The others
 * cover refused words, spelling variants, accented forms and the bracket wrapping. Stress indexes
 * count code points from 0, so UTF-8 words are converted to UTF-32 first.
 */
#include "speech/ukrainian_phonemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lookup/text/text.h"
#include "speech/mnemonic_reading.h"
#include "speech/ukrainian_letters.h"
#include "speech/word_table.h"

namespace lirvanto {
namespace {

using test::ReadVowel;
using test::SPOKEN_WORDS;

TEST(UkrainianPhonemes, TableWordsGiveTheirExactMnemonics) {
    // Stops the build if the table shrinks, as the tests over it would then pass while covering
    // little.
    static_assert(SPOKEN_WORDS.size() >= 60);
    for (const auto& word : SPOKEN_WORDS) {
        SCOPED_TRACE(std::string(word.plain));
        const SpokenForm spoken = ukrainian_phonemes(utf8_to_u32(word.plain), word.accent_index);
        EXPECT_TRUE(spoken.speakable());
        EXPECT_EQ(spoken.mnemonics, word.mnemonics);
    }
}

// Independent of the exact strings: per word of the headword, one vowel phoneme per vowel
// letter in order, the `'` before the vowel of the stressed letter and nowhere else, and
// none of the voice's own inserted `@-`.
TEST(UkrainianPhonemes, TableWordsHaveOneVowelPerVowelLetterAndTheStressOnTheRightOne) {
    for (const auto& word : SPOKEN_WORDS) {
        SCOPED_TRACE(std::string(word.plain));
        const std::u32string plain = utf8_to_u32(word.plain);
        const std::string mnemonics = ukrainian_phonemes(plain, word.accent_index).mnemonics;
        EXPECT_EQ(std::count(mnemonics.begin(), mnemonics.end(), '\''), 1);
        EXPECT_EQ(mnemonics.find("@-"), std::string::npos);

        std::vector<bool> letters_stressed;
        // Starts with a count for the first word, and each break opens another: добрий день gives
        // 2 and 1. Two breaks in a row would leave a 0 that mnemonic_words never returns, so table
        // words need single breaks.
        std::vector<std::size_t> letters_per_word{0};
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (is_word_break(plain[i])) {
                letters_per_word.push_back(0);
            } else if (find_vowel(plain[i])) {
                letters_stressed.push_back(static_cast<int>(i) == word.accent_index);
                ++letters_per_word.back();
            }
        }
        std::vector<bool> read_stressed;
        std::vector<std::size_t> read_per_word;
        for (const std::string_view w : test::mnemonic_words(mnemonics)) {
            const std::vector<ReadVowel> vowels = test::read_vowels(w);
            read_per_word.push_back(vowels.size());
            for (const ReadVowel& v : vowels) read_stressed.push_back(v.stressed);
        }
        // The counts are compared per word because the stress flags below run on across words and
        // would not show a vowel that had crossed a break.
        EXPECT_EQ(read_per_word, letters_per_word);
        EXPECT_EQ(read_stressed, letters_stressed);
    }
}

TEST(UkrainianPhonemes, WordsThatCannotBeSaidAreUnspeakableWithTheirReason) {
    struct Case {
        const char* plain;
        std::optional<int> accent_index;
        Unspeakable reason;
    };
    // The indexes of слово are 0 to 4, so 5 is just past the end and -1 before the start; both are
    // refused, not clamped. The last case has no stress either, and shows that a foreign letter is
    // the reason given when both apply.
    const Case cases[] = {
        {"слово", std::nullopt, Unspeakable::no_stress},
        {"слово", 0, Unspeakable::no_stress},  // on a consonant
        {"слово", 5, Unspeakable::no_stress},
        {"слово", -1, Unspeakable::no_stress},
        {"", 0, Unspeakable::no_stress},
        {"wiфi", 1, Unspeakable::foreign_letter},
        {"слово2", 2, Unspeakable::foreign_letter},
        {"мыло", 1, Unspeakable::foreign_letter},  // Russian ы
        {"съезд", 2, Unspeakable::foreign_letter},
        {"ёж", 0, Unspeakable::foreign_letter},
        {"слово.", 2, Unspeakable::foreign_letter},
        {"ca\u0301", 1, Unspeakable::foreign_letter},
        {"wifi", std::nullopt, Unspeakable::foreign_letter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        const SpokenForm spoken = ukrainian_phonemes(utf8_to_u32(c.plain), c.accent_index);
        EXPECT_FALSE(spoken.speakable());
        EXPECT_EQ(spoken.unspeakable, c.reason);
        EXPECT_EQ(spoken.mnemonics, "");
    }
}

// Every code point counts towards the index, including those that add no sound. In п'ять the я is
// at 2, after the apostrophe; in the last word the leading space, no-break space, space and hyphen
// put the stressed е at 11.
TEST(UkrainianPhonemes, CapitalsAndEveryApostropheAreReadAsTheHeadwordsOwn) {
    EXPECT_EQ(ukrainian_phonemes(U"Слово", 2).mnemonics, "sl'ovo");
    for (const char* word : {"п'ять", "п’ять", "пʼять"}) {
        EXPECT_EQ(ukrainian_phonemes(utf8_to_u32(word), 2).mnemonics, "pj'at;") << word;
    }
    // White space and hyphens of any run length split words, and add nothing else.
    EXPECT_EQ(ukrainian_phonemes(U" добрий\u00A0 -день", 11).mnemonics, "%dobrIj d'en^");
}

TEST(UkrainianPhonemes, AccentedFormsAreReadByTheirMark) {
    // The mark follows its vowel, so the stress index is one less than the mark's place: here the
    // mark is at 2 and the а at 1.
    EXPECT_EQ(ukrainian_phonemes_of_accented(U"за\u0301мок").mnemonics, "z'amok");
    EXPECT_EQ(ukrainian_phonemes_of_accented(U"замо\u0301к").mnemonics, "zam'ok");
    // The first mark counts; a grave elsewhere does not move the index.
    EXPECT_EQ(ukrainian_phonemes_of_accented(U"за\u0300мо\u0301к").mnemonics, "zam'ok");
    EXPECT_EQ(ukrainian_phonemes_of_accented(U"замок").unspeakable, Unspeakable::no_stress);
    // A mark with no letter before it stresses nothing, even though the word contains one.
    EXPECT_EQ(ukrainian_phonemes_of_accented(U"\u0301замок").unspeakable, Unspeakable::no_stress);
}

TEST(UkrainianPhonemes, EspeakInputWrapsTheMnemonicsInPhonemeBrackets) {
    // Without the double brackets espeak-ng would read the argument as ordinary text.
    EXPECT_EQ(espeak_phoneme_input("z'amok"), "[[z'amok]]");
}

}  // namespace
}  // namespace lirvanto
