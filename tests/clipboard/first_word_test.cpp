#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "clipboard/first_word.h"

namespace lirvanto {
namespace {

struct FirstWordCase {
    const char* name;
    std::u16string text;
    std::u16string expected;
};

// Readable failure messages for UTF-16 strings, unpaired surrogates shown as \uXXXX.
std::string show(std::u16string_view s) {
    std::string out;
    for (const char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

void PrintTo(const FirstWordCase& c, std::ostream* os) { *os << c.name; }

class FirstWord : public ::testing::TestWithParam<FirstWordCase> {};

TEST_P(FirstWord, Extracts) {
    const auto& c = GetParam();
    const std::u16string got = _extract_first_word(c.text);
    EXPECT_EQ(got, c.expected) << "got \"" << show(got) << "\", expected \"" << show(c.expected)
                               << "\"";
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstWord,
    ::testing::Values(
        FirstWordCase{"Empty", u"", u""},
        FirstWordCase{"QuotesAreNotWordCharacters", u"«Слово» — це", u"Слово"},
        FirstWordCase{"LoneApostropheRunGivesEmpty", u"It's слово", u""},
        FirstWordCase{"LatinFallsBackToFirstPart", u"hello world", u"hello"},
        FirstWordCase{"LoneHyphenIsAWord", u"- слово", u"-"},
        FirstWordCase{"ApostrophesTrimmedAtBothEnds", u"''слово'' далі", u"слово"},
        FirstWordCase{"InnerApostropheAndModifierLetterKept", u"м'ята пʼять", u"м'ята"},
        FirstWordCase{"ModifierApostropheIsNotTrimmed", u"ʼслово", u"ʼслово"},
        // ’ is the apostrophe of most web pages and PDFs: inside a word it belongs to it,
        // at its ends it is trimmed like the closing quotation mark it also is.
        FirstWordCase{"RightQuoteApostropheInsideWord", u"п’ять днів", u"п’ять"},
        FirstWordCase{"AllThreeApostrophesInOneRun", u"об’єм'яʼю, далі", u"об’єм'яʼю"},
        FirstWordCase{"CurlyQuotesAroundWordTrimmed", u"‘слово’ — це", u"слово"},
        FirstWordCase{"RightQuotesAtBothEndsTrimmed", u"’’п’ять’", u"п’ять"},
        FirstWordCase{"LoneRightQuoteRunGivesEmpty", u"It’s слово", u""},
        FirstWordCase{"AllUkrainianLetters", u"ЄєІіЇїҐґ", u"ЄєІіЇїҐґ"},
        FirstWordCase{"RussianLettersOutsideTheRangeStop", u"ёжик", u"жик"},
        // Stress marks and other combining marks after a letter.
        FirstWordCase{"StressedWordIsWholeAndBare", u"сло\u0301во, інше", u"слово"},
        FirstWordCase{"GraveStressMarkDropped", u"Ма\u0300ма", u"Мама"},
        FirstWordCase{"OtherMarksKept", u"и\u0306од є", u"и\u0306од"},
        FirstWordCase{"MarksStackedOnOneLetter", u"во\u0308\u0301да", u"во\u0308да"},
        FirstWordCase{"MarkBeyondTheBmpKept", u"сл\U0001D167ово", u"сл\U0001D167ово"},
        FirstWordCase{"HalfOfAPairEndsTheRun", u"сл\xD834ово"s, u"сл"},
        FirstWordCase{"SpacingAccentEndsTheRun", u"сло\u00B4во", u"сло"},
        FirstWordCase{"MarkBeforeAnyLetterIsSkipped", u"\u0301«\u0301Слово»", u"Слово"},
        FirstWordCase{"StressedApostropheTrimmed", u"'\u0301слово'\u0301 далі", u"слово"},
        FirstWordCase{"LoneStressedApostropheGivesEmpty", u"'\u0301 слово", u""},
        FirstWordCase{"LatinFallbackKeepsMarks", u"cafe\u0301 au", u"cafe\u0301"},
        FirstWordCase{"LeadingUnicodeSpaceIgnored", u"\u00A0\u3000 word next", u"word"},
        FirstWordCase{"FallbackSplitsOnNoBreakSpace", u"abc\u00A0def", u"abc"},
        FirstWordCase{"OnlySpaces", u" \t\u00A0 ", u""},
        FirstWordCase{"LeadingLineBreakGivesEmpty", u"\nслово", u""},
        FirstWordCase{"LeadingCrLfGivesEmpty", u"\r\nслово", u""},
        FirstWordCase{"BreakLF", u"a\nслово", u"a"}, FirstWordCase{"BreakCR", u"a\rслово", u"a"},
        FirstWordCase{"BreakCRLF", u"a\r\nслово", u"a"},
        FirstWordCase{"BreakVT", u"a\u000Bслово", u"a"},
        FirstWordCase{"BreakFF", u"a\u000Cслово", u"a"},
        FirstWordCase{"BreakFS", u"a\u001Cслово", u"a"},
        FirstWordCase{"BreakGS", u"a\u001Dслово", u"a"},
        FirstWordCase{"BreakRS", u"a\u001Eслово", u"a"},
        FirstWordCase{"BreakNEL", u"a\u0085слово", u"a"},
        FirstWordCase{"BreakLS", u"a\u2028слово", u"a"},
        FirstWordCase{"BreakPS", u"a\u2029слово", u"a"},
        FirstWordCase{"UnitSeparatorIsNotABreak", u"a\u001Fслово", u"слово"},
        FirstWordCase{"TabIsNotABreak", u"a\tслово", u"слово"},
        FirstWordCase{"SecondLineNeverExamined", u"hello\nслово", u"hello"},
        FirstWordCase{"UnpairedHighSurrogateBeforeWord", u"\xD800слово"s, u"слово"},
        FirstWordCase{"UnpairedLowSurrogateInsideWord", u"сл\xDC00ово"s, u"сл"},
        FirstWordCase{"UnpairedSurrogateKeptInFallback", u"a\xD83D b"s, u"a\xD83D"s},
        FirstWordCase{"LoneSurrogateOnly", u"\xDFFF"s, u"\xDFFF"s},
        FirstWordCase{"PairedSurrogatesAreOrdinary", u"😀слово", u"слово"},
        FirstWordCase{"NulIsOrdinary", u"\0слово"s, u"слово"},
        FirstWordCase{"NulInFallbackPart", u"ab\0cd ef"s, u"ab\0cd"s},
        FirstWordCase{"ControlJunk", u"\x01\x02\x7F\uFFFE\uFFFF слово"s, u"слово"}),
    [](const ::testing::TestParamInfo<FirstWordCase>& param_info) {
        return param_info.param.name;
    });

// A huge clipboard text must cost only its first line: with the line break near the
// start, the answer comes from the first line and the rest is never read (ASan would
// flag a read past the view; the second part has a word that must not be found).
TEST(FirstWordLargeText, ReadsOnlyTheFirstLine) {
    std::u16string big = u"  слово далі\n";
    big.append(10 * 1024 * 1024, u'я');
    EXPECT_EQ(_extract_first_word(big), u"слово");

    std::u16string first_line_empty = u"\n";
    first_line_empty.append(10 * 1024 * 1024, u'я');
    EXPECT_EQ(_extract_first_word(first_line_empty), u"");
}

#if defined(__unix__)
// Stronger than timing it: a 10 MB text whose every page after the first line's is
// unreadable. Reading one unit past the line break faults.
TEST(FirstWordLargeText, NeverTouchesTextAfterTheFirstLine) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = 10 * 1024 * 1024;
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* text = static_cast<char16_t*>(mem);
    const std::u16string_view first = u"\u00A0«Слово» — це\r\n";
    std::copy(first.begin(), first.end(), text);
    ASSERT_EQ(mprotect(static_cast<char*>(mem) + page, bytes - page, PROT_NONE), 0);

    EXPECT_EQ(_extract_first_word(std::u16string_view(text, bytes / sizeof(char16_t))), u"Слово");
    munmap(mem, bytes);
}
#endif

}  // namespace
}  // namespace lirvanto
