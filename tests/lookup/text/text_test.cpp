/*
 * Runs the lookup's text helpers over tables of literals, converting UTF-8 to UTF-32 with u32 on
 * the way in and back with utf8 on the way out, so positions and lengths are counted in code
 * points while expectations stay readable. The first tests cover the word helpers, the next the
 * character sets, and the last the UTF-8 decoder, validator and repairer. Those three are checked
 * against one another as well as against fixed strings, so a change to one of them has to be
 * matched in the others.
 */
#include "lookup/text/text.h"

#include <unicode/uchar.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lookup/lookup_test_util.h"

namespace lirvanto {
namespace {

using test::u32;
using test::utf8;

// The index counts code points from zero, apostrophes included: in "м'ясо" index 2 is я, and the
// mark goes in at position 3. The last valid index is the length less one, which appends the mark
// at the end.
TEST(InsertCombiningAcute, PlacesTheMarkAfterTheIndexedLetterOrLeavesTheTextAlone) {
    struct Case {
        const char* s;
        // An absent index and a negative one are separate inputs with the same result, the
        // unchanged text.
        std::optional<int> idx;
        const char* expected;
    };
    const Case cases[] = {
        {"слово", 2, "сло\u0301во"},
        {"слово", 0, "с\u0301лово"},
        {"слово", 4, "слово\u0301"},
        {"слово", 5, "слово"},  // one past the end
        {"слово", 99, "слово"},
        {"слово", -1, "слово"},
        {"слово", std::nullopt, "слово"},
        {"", 0, ""},
        {"", -1, ""},
        {"м'ясо", 2, "м'я\u0301со"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " at " + (c.idx ? std::to_string(*c.idx) : "absent"));
        EXPECT_EQ(utf8(_insert_combining_acute(u32(c.s), c.idx)), c.expected);
    }
}

// The run is taken from the end backwards: "слово, 1\n" loses the line feed, the digit, the space
// and the comma, then stops at о. Text made up of nothing else comes back empty.
TEST(CleanHeadwordText, RemovesOnlyTheTrailingRunOfSpacePunctuationAndAsciiDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"слово, 1\n", "слово"},
        {"слово 12.", "слово"},
        {"слово;:·", "слово"},
        {"слово\u00A0\t\r\n", "слово"},
        {"слово", "слово"},
        {"сло1во", "сло1во"},            // digits inside stay
        {"1слово", "1слово"},            // at the start too
        {"слово!", "слово!"},            // not in the run
        {"слово-", "слово-"},            //
        {"слово\u0661", "слово\u0661"},  // only ASCII digits go
        {"слово,!,", "слово,!"},         // the run stops at the first other character
        {", 1\n", ""},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(utf8(_clean_headword_text(u32(in))), expected);
    }
}

// One character in must give one out, so that an index found in the lowered text still points at
// the same letter in the original.
TEST(ToLowerKeepUk, MapsEachCharacterToOneLowerCaseCharacter) {
    const std::pair<const char*, const char*> cases[] = {
        {"СЛОВО", "слово"},
        {"ЄІЇҐ", "єіїґ"},
        {"Ёж", "ёж"},
        {"ABC xyz", "abc xyz"},
        {"ΣΑ", "σα"},     // simple mapping: no final sigma
        {"\u0130", "i"},  // İ maps to i alone, not to i + U+0307
        {"сло\u0301во 1,", "сло\u0301во 1,"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        const std::u32string lowered = _to_lower_keep_uk(u32(in));
        EXPECT_EQ(utf8(lowered), expected);
        // Sizes are compared in code points, because UTF-8 lengths can change: İ takes two bytes
        // and i takes one.
        EXPECT_EQ(lowered.size(), u32(in).size());
    }
}

// A capital can end one pair and begin the next. In "С Л О В О" Л does both; matching separate
// pairs would give "СЛ ОВ О" and leave two gaps behind.
TEST(CollapseSpacedCapitals, RemovesSpaceBetweenCapitalsThatStartAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"С Л О В О", "СЛОВО"},
        {"АБ В Г", "АБ ВГ"},  // Б follows a word character; В does not
        {"А Б В", "АБВ"},     // decided before the pass: Б still counts as word-initial
        {"Є І Ї Ґ", "ЄІЇҐ"},
        {"С\u00A0\t Л", "СЛ"},
        {"слово С Л", "слово СЛ"},
        {"аС Л", "аС Л"},           // preceded by a letter
        {"1С Л", "1С Л"},           // by a digit
        {"_С Л", "_С Л"},           // by the underscore
        {"\u0301С Л", "\u0301СЛ"},  // U+0301 is not a word character
        {"-С Л", "-СЛ"},
        {"С л", "С л"},  // the second must be a capital
        {"с Л", "с Л"},  // and so must the first
        {"Ё Л", "Ё Л"},  // Ё is not in the capital set
        {"С Ё", "С Ё"},
        {"C L", "C L"},  // Latin
        {"С Л ", "СЛ "},
        {"С", "С"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(utf8(collapse_spaced_capitals(u32(in))), expected);
    }
}

// Positions refer to the text before collapsing, so position less count gives the new place. In "С
// Л О В О" the spaces at 1, 3, 5 and 7 go, and the last О moves from 8 to 4. Position 9, the
// length, is accepted too. In "АБ В Г" the space at 2 stays, so position 3 has a count of 0.
TEST(CollapseSpacedCapitals, CountsTheCharactersRemovedBeforeAPosition) {
    struct Case {
        const char* s;
        std::size_t position;
        std::size_t removed_before;
    };
    const Case cases[] = {
        {"С Л О В О", 0, 0}, {"С Л О В О", 2, 1}, {"С Л О В О", 4, 2},
        {"С Л О В О", 8, 4}, {"С Л О В О", 9, 4}, {"С  Л", 3, 2},
        {"АБ В Г", 3, 0},    {"АБ В Г", 5, 1},    {"сл о", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " @" + std::to_string(c.position));
        // Starts at a value no row expects, so a call that never writes the count fails even where
        // the answer is 0.
        std::size_t removed = 99;
        collapse_spaced_capitals(u32(c.s), c.position, &removed);
        EXPECT_EQ(removed, c.removed_before);
    }
}

TEST(CharacterSets, WordCharactersAreLettersAndNumbersOfAnyScriptAndUnderscore) {
    // U+02BC is classed as a letter, unlike the ASCII apostrophe and U+2019 in the next list,
    // though all three can look alike in print.
    for (char32_t c : {U'a', U'Z', U'0', U'9', U'_', U'я', U'Ґ', U'Ё', U'ї', U'\u02BC', U'ß', U'語',
                       U'\u0661' /* Arabic-Indic one */, U'\u2163' /* Roman four */,
                       U'\u00B2' /* superscript two */}) {
        EXPECT_TRUE(is_word_char(c)) << std::hex << static_cast<unsigned>(c);
    }
    for (char32_t c : {U'\u0301', U'\u0300', U'-', U'\'', U' ', U'\u00A0', U'.', U',', U'\u2019',
                       U'\uFFFD', U'\0'}) {
        EXPECT_FALSE(is_word_char(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(CharacterSets, CapitalsAreTheUkrainianUpperCaseLetters) {
    // The unbroken run from А to Я also takes in Ъ, Ы and Э. Ё, at U+0401, lies outside it.
    for (char32_t c = 0x0410; c <= 0x042F; ++c)
        EXPECT_TRUE(is_capital(c)) << std::hex << static_cast<unsigned>(c);
    // These four have code points outside that run, so a range test alone would miss them.
    for (char32_t c : {U'Є', U'І', U'Ї', U'Ґ'}) EXPECT_TRUE(is_capital(c));
    // Several of these are direct neighbours of accepted letters. U+0405 sits between Є and І, so
    // a range from U+0404 to U+0407 would wrongly let it in.
    for (char32_t c : {U'Ё', U'ё', U'а', U'я', U'є', U'ґ', U'\u0400', U'\u0402', U'\u0405',
                       U'\u0408', U'\u040F', U'\u0430', U'A', U'Z'}) {
        EXPECT_FALSE(is_capital(c)) << std::hex << static_cast<unsigned>(c);
    }
}

// Neither this set nor the word characters can stand in for the other: digits, the underscore and
// Ё are word characters but not token characters, while the hyphen, the ASCII apostrophe and
// U+0301 are the reverse.
TEST(CharacterSets, TokenCharactersAreUkrainianLettersApostrophesHyphenAndTheMark) {
    for (char32_t c = 0x0410; c <= 0x044F; ++c)
        EXPECT_TRUE(is_token_char(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c :
         {U'Є', U'є', U'І', U'і', U'Ї', U'ї', U'Ґ', U'ґ', U'\u02BC', U'\'', U'-', U'\u0301'}) {
        EXPECT_TRUE(is_token_char(c)) << std::hex << static_cast<unsigned>(c);
    }
    for (char32_t c : {U'Ё', U'ё', U'\u0400', U'\u0450', U'\u045F', U'a', U'Z', U'0', U' ',
                       U'\u00A0', U'\u2019', U'\u2011', U'\u0300', U',', U'_'}) {
        EXPECT_FALSE(is_token_char(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(CharacterSets, WhiteSpaceIsUnicodeWhiteSpace) {
    for (char32_t c :
         {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
          U'\u2003', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    }
    // U+200B and U+FEFF have no width and lack the White_Space property despite their names.
    // U+001C is accepted by ICU's u_isWhitespace, a different test from the one compared below.
    for (char32_t c : {U'a', U'\0', U'\u001C', U'\u200B', U'\uFEFF', U'\u0301', U'_'}) {
        EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    }
    // The inline fast paths agree with ICU's property everywhere.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // ICU returns its own UBool, hence the cast before comparing. A result is recorded just
        // for a mismatch, not for each of the 1,114,112 values.
        if (is_white_space(c) != static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c))))
            ADD_FAILURE() << std::hex << static_cast<unsigned>(c);
    }
    // Trimming uses the same set at both ends, keeps inner spaces, and turns text of nothing but
    // white space into an empty string.
    EXPECT_EQ(utf8(trim(U"\u00A0\u3000 слово \n\u2003")), "слово");
    EXPECT_EQ(utf8(trim(U"сл ово")), "сл ово");
    EXPECT_EQ(utf8(trim(U" \u00A0 ")), "");
}

// Each maximal ill-formed subpart becomes one U+FFFD, as the Unicode standard recommends
// and browsers do.
TEST(Utf8, IllFormedSequencesBecomeOneReplacementPerMaximalSubpart) {
    struct Case {
        // Held as std::string because a plain pointer would end at the NUL in the "a\\0b" row,
        // which passes its length explicitly.
        std::string bytes;
        std::u32string expected;
    };
    // In the first row F1 80 80 is a valid start cut off by E1, so it yields one mark; E1 80 and
    // C2 yield one each. ED A0 80 yields three, since A0 may not follow ED and no longer prefix is
    // valid. The literals are split before b, c and d because those letters would be read as more
    // hex digits.
    const Case cases[] = {
        {"a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},            // overlong, second byte out of range
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF5\xFF\xFE", U"\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x82", U"\uFFFD"},  // cut short at the end
        {"\xF0\x9F\x98", U"\uFFFD"},
        {"\xE2\x82x", U"\uFFFDx"},
        {"\xD0", U"\uFFFD"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80\xD1\x97\x7F", U"\u20AC\U0001F600ї\x7F"},
        {"", U""},
        // Inside runs of two-byte sequences, which are checked eight bytes at a time.
        {"сло\xC1\xBFвоякий", U"сло\uFFFD\uFFFDвоякий"},
        {"слово\xD0словоякий", U"слово\uFFFDсловоякий"},
        {"слов\xD0\xC0якийслово", U"слов\uFFFD\uFFFDякийслово"},
        {"словоякийсловоякий", U"словоякийсловоякий"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const std::u32string decoded = utf8_to_u32(c.bytes);
        EXPECT_EQ(decoded, c.expected);
        // Works because no row's input holds a genuine U+FFFD. A row with EF BF BD would be well
        // formed and need its own flag.
        const bool well_formed = c.expected.find(REPLACEMENT_CHARACTER) == std::u32string::npos;
        EXPECT_EQ(is_valid_utf8(c.bytes), well_formed);
        const std::string repaired = repair_utf8(c.bytes);
        // Repairing bytes must give the same result as decoding and encoding them again.
        EXPECT_EQ(repaired, u32_to_utf8(c.expected));
        EXPECT_TRUE(is_valid_utf8(repaired));
    }
}

// Blocks of 16 bytes and words of 8 are checked at once: each case is tried at every
// offset of such blocks, amid ASCII and amid two-byte sequences, against the decoder.
TEST(Utf8, ValidityIsTheDecodersAtEveryOffsetOfABlock) {
    // Well-formed pieces are mixed in at the edges of their ranges: U+0080 and U+07FF, U+D7FF just
    // below the surrogates, and U+10FFFF. EF BF BD is a real U+FFFD and must pass as valid.
    const std::string pieces[] = {
        "\xC0\xAF",
        "\xC1\xBF",
        "\xE0\x80\xAF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xF5\x80",
        "\xF8\x88\x80\x80",
        "\xFF",
        "\x80",
        "\xBF\xBF",
        "\xD0",
        "\xD0\xD0\xB0",
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xE2\x82\xAC",
        "\xF0\x9F\x98\x80",
        "\xF4\x8F\xBF\xBF",
        "\xED\x9F\xBF",
        "\xEF\xBF\xBD",
        "\xC2\x80",
        "\xDF\xBF",
        "\x7F",
        "\xD0\xB0\x80",
        "\xD1\x97\xC2",
    };
    for (const std::string_view filler : {"a", "\xD0\xB4", "a\xD0\xB4"}) {
        for (const std::string& piece : pieces) {
            // The filler is added whole, so the piece starts at the first multiple of its length
            // that is not below this number. ASCII filler reaches each start from 0 to 39, past
            // two 16-byte blocks; the two-byte filler reaches even starts.
            for (std::size_t before = 0; before < 40; ++before) {
                std::string bytes;
                while (bytes.size() < before) bytes += filler;
                bytes += piece;
                // Zero leaves the piece at the very end, where a sequence may be cut short; 24
                // puts more than a full block behind it.
                for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{24}}) {
                    std::string whole = bytes;
                    while (whole.size() < bytes.size() + after) whole += filler;
                    SCOPED_TRACE(testing::PrintToString(whole));
                    // No expected value is needed per case: repair leaves the bytes unchanged
                    // exactly when there is nothing to replace.
                    EXPECT_EQ(is_valid_utf8(whole), repair_utf8(whole) == whole);
                }
            }
        }
    }
}

TEST(Utf8, EncodingReplacesValuesThatAreNotScalarValues) {
    EXPECT_EQ(u32_to_utf8(U"сл\U0001F600"), "сл\xF0\x9F\x98\x80");
    // Built from numbers because a literal may not name surrogates or values above U+10FFFF. The
    // three bad values are both ends of the surrogate range and the first value past the last code
    // point.
    EXPECT_EQ(u32_to_utf8(std::u32string{0xD800, U'a', 0xDFFF, 0x110000}),
              "\xEF\xBF\xBD"
              "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace lirvanto
