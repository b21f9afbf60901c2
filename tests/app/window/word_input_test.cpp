// What the lookup makes of the word field's text: the word it logs and the form it sends.
#include <gtest/gtest.h>

#include <string>

#include "app/window/word_input.h"
#include "lookup/text/text.h"

namespace lirvanto {
namespace {

using namespace std::string_literals;

struct WordCase {
    const char* name;
    std::u32string typed;
    std::u32string cleaned;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class CleanTypedWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(CleanTypedWord, RemovesControlsThenTrims) {
    const WordCase& c = GetParam();
    EXPECT_EQ(u32_to_utf8(clean_typed_word(c.typed)), u32_to_utf8(c.cleaned));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanTypedWord,
    ::testing::Values(
        WordCase{"PlainWordTrimmed", U" \u00A0Слово\t ", U"Слово"},
        WordCase{"NulInside", U"сло\0во"s, U"слово"},
        WordCase{"EscapeAndDelete", U"\x1Bсл\x7Fово", U"слово"},
        WordCase{"C1Controls", U"\u0080сло\u0085во\u009F", U"слово"},
        WordCase{"TabAndLineFeedInsideAreControls", U"сло\tв\nо", U"слово"},
        WordCase{"EmbeddingsAndOverrides", U"\u202Aс\u202Bл\u202Cо\u202Dв\u202Eо", U"слово"},
        WordCase{"Isolates", U"\u2066с\u2067л\u2068ово\u2069", U"слово"},
        // Trimming comes after: spaces that controls kept from the ends still go.
        WordCase{"SpacesBehindControlsTrimmed", U"\x01 \u202Eслово\u2069 \0"s, U"слово"},
        WordCase{"OnlyControlsGiveEmpty", U"\0\x1B\u202E\u2066\t"s, U""},
        // Neighbours of the removed ranges, and white space inside the word, stay.
        WordCase{"NeighboursKept", U"а \u00A0\u2029\u202F\u2065\u206A\u200D\u200Eб",
                 U"а \u00A0\u2029\u202F\u2065\u206A\u200D\u200Eб"},
        WordCase{"StressMarksAndApostrophesKept", U" п’я\u0301тьʼ ", U"п’я\u0301тьʼ"}),
    [](const ::testing::TestParamInfo<WordCase>& param_info) { return param_info.param.name; });

TEST(SiteQueryForm, DropsStressMarksAndWritesEveryApostropheAsU0027) {
    const struct {
        std::u32string word, query;
    } cases[] = {
        {U"п’ять", U"п'ять"},
        {U"пʼять", U"п'ять"},
        {U"п'ять", U"п'ять"},
        {U"М’я\u0301со", U"М'ясо"},
        {U"’ʼ'", U"'''"},
        // Only the three apostrophes: the opening quotation mark is no apostrophe.
        {U"‘слово", U"‘слово"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(u32_to_utf8(site_query_form(c.word)), u32_to_utf8(c.query))
            << u32_to_utf8(c.word);
}

}  // namespace
}  // namespace lirvanto
