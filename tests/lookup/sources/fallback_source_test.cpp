/*
 * Runs small HTML pages through extract_fallback and compares the headword, its stress and its
 * other forms with what is expected. The tests follow the stages of a reading: which element's
 * text is chosen, what is read when no element qualifies, which token of that text is taken, and
 * how its marks and capitals are handled. Their tables go through check(); the last test calls
 * read() on one very deep page.
 */
#include "lookup/sources/fallback_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lookup/lookup_test_util.h"

namespace lirvanto {
namespace {

using test::result;

std::optional<LookupResult> read(const std::string& body) {
    return extract_fallback(test::body_page(body));
}

using Case = test::PageCase;
void check(const Case& c) { test::check_page(c, extract_fallback); }

// The index counts from zero in the word without marks and names the letter that U+0301 follows: о
// is 2 in слово, у is 1 and the last а is 3 in рука.
const LookupResult SLOVO = result("слово", 2, "сло\u0301во");
const LookupResult RUKA_1 = result("рука", 1, "ру\u0301ка");
const LookupResult RUKA_3 = result("рука", 3, "рука\u0301");
// The other stress of the page's other candidate is a form of the result.
const LookupResult RUKA_1_AND_3 = test::with_others(RUKA_1, {"рука\u0301"});
const LookupResult RUKA_3_AND_1 = test::with_others(RUKA_3, {"ру\u0301ка"});

TEST(FallbackSource, ChoosesTheShortestCandidateEarlierSelectorsFirst) {
    const Case cases[] = {
        {"the headword span", "<span class=\"hword\">сло\u0301во</span>", SLOVO},
        {"#qtitle", "<div id=\"qtitle\">сло\u0301во</div>", SLOVO},
        {"h1", "<h1>сло\u0301во</h1>", SLOVO},
        {"h2", "<h2>сло\u0301во</h2>", SLOVO},
        {"strong", "<strong>сло\u0301во</strong>", SLOVO},
        {"span", "<span>сло\u0301во</span>", SLOVO},
        {"the shorter of two", "<h1>сло\u0301во, -а</h1><h2>сло\u0301во</h2>", SLOVO},
        {"the shorter, though from a later selector",
         "<span class=\"hword\">рука\u0301, -и\u0301</span><strong>ру\u0301ка</strong>",
         RUKA_1_AND_3},
        {"equally short: the earlier selector", "<b>рука\u0301</b><h1>ру\u0301ка</h1>",
         RUKA_1_AND_3},
        {"equally short: hword before qtitle",
         "<div id=\"qtitle\">рука\u0301</div><span class=\"hword\">ру\u0301ка</span>",
         RUKA_1_AND_3},
        {"equally short, same selector: document order", "<h2>ру\u0301ка</h2><h2>рука\u0301</h2>",
         test::with_others(RUKA_1, {"рука\u0301"})},
        {"the text joined with spaces is what counts",
         "<h1><i>ру\u0301</i><i>ка</i></h1><h2>рука\u0301</h2>", RUKA_3},
        {"candidates need the mark", "<span class=\"hword\">слово</span><b>рука\u0301</b>", RUKA_3},
        {"an element outside the selectors is no candidate",
         "<div>ру\u0301ка</div><span>рука\u0301, -и</span>", RUKA_3_AND_1},
        {"a nested candidate", "<h1>Слово: <b>сло\u0301во</b> (іменник)</h1>", SLOVO},
    };
    for (const Case& c : cases) check(c);
}

TEST(FallbackSource, ReadsTheWholePageWhenNoElementQualifies) {
    const Case cases[] = {
        {"text in a div", "<div>наголос: сло\u0301во</div>", SLOVO},
        {"text in paragraphs", "<p>слово</p><p>ру\u0301ка</p>", RUKA_1},
        {"candidates without the mark", "<h1>слово</h1><p>рука\u0301</p>", RUKA_3},
        {"nothing carries the mark", "<h1>слово</h1><p>рука</p>", std::nullopt},
        {"empty page", "", std::nullopt},
        {"the mark only in a comment", "<p>слово<!--сло\u0301во--></p>", std::nullopt},
    };
    for (const Case& c : cases) check(c);
}

TEST(FallbackSource, TakesTheFirstMarkedTokenOfTheChosenText) {
    const Case cases[] = {
        {"after an unmarked token", "<span class=\"hword\">наголос: сло\u0301во</span>", SLOVO},
        {"apostrophe inside", "<b>м'я\u0301со</b>", result("м'ясо", 2, "м'я\u0301со")},
        {"modifier letter apostrophe", "<b>мʼя\u0301со</b>", result("мʼясо", 2, "мʼя\u0301со")},
        {"hyphen inside", "<b>будь-я\u0301кий</b>", result("будь-який", 5, "будь-я\u0301кий")},
        {"Ukrainian letters", "<b>ґа\u0301нок їжак</b>", result("ґанок", 1, "ґа\u0301нок")},
        {"latin letters split", "<b>sло\u0301во</b>", result("лово", 1, "ло\u0301во")},
        {"Ё splits", "<b>Ёлка\u0301</b>", result("лка", 2, "лка\u0301")},
        // Between two letters ’ is the apostrophe; after a word it closes a quotation.
        {"right quotation mark between letters", "<b>м’я\u0301со</b>",
         result("м’ясо", 2, "м’я\u0301со")},
        {"right quotation mark after the mark", "<b>ма\u0301’я</b>",
         result("ма’я", 1, "ма\u0301’я")},
        {"closing quotation mark", "<b>‘сло\u0301во’</b>", SLOVO},
        {"quotation mark before a space", "<b>сло\u0301во’ і</b>", SLOVO},
        {"quotation mark before a digit", "<b>сло\u0301во’1</b>", SLOVO},
        {"apostrophe at the end stays", "<b>сло\u0301во'</b>", result("слово'", 2, "сло\u0301во'")},
        {"digits split", "<b>1сло\u0301во2</b>", SLOVO},
    };
    for (const Case& c : cases) check(c);
}

TEST(FallbackSource, DropsTheMarksAndLowerCases) {
    const Case cases[] = {
        {"capitals", "<b>СЛО\u0301ВО</b>", SLOVO},
        {"Ukrainian capitals", "<b>ҐА\u0301НОК</b>", result("ґанок", 1, "ґа\u0301нок")},
        {"two marks: the first is the stress, the second a form", "<b>при\u0301ві\u0301т</b>",
         test::with_others(result("привіт", 2, "при\u0301віт"), {"приві\u0301т"})},
        // Bytes the page's charset could not give are no letters of a headword.
        {"a replacement character", "<b>сло\u0301\uFFFDво</b>", std::nullopt},
        {"two marks together", "<b>сло\u0301\u0301во</b>", SLOVO},
        {"a token starting with the mark has no index", "<b>\u0301слово</b>",
         result("слово", std::nullopt, "слово")},
        {"the mark on the last letter", "<b>рука\u0301</b>", RUKA_3},
        {"a mark after a hyphen", "<b>-\u0301</b>", result("-", 0, "-\u0301")},
        // A lone mark is no headword: nothing, rather than an empty result.
        {"only the mark", "<span class=\"hword\">\u0301</span>", std::nullopt},
        {"only marks, after an unmarked token", "<b>слово \u0301\u0301</b>", std::nullopt},
    };
    for (const Case& c : cases) check(c);
}

TEST(FallbackSource, ReadsADeeplyNestedPageOfSpans) {
    // Every span is a candidate, each holding the text of all below it; the scan must not
    // build each one's text to find the shortest.
    std::string page = "<span class=\"hword\">ру\u0301ка</span>";
    // The spans are left unclosed, so each opens inside the one before, and building all their
    // texts would take time growing with the square of the depth.
    for (int i = 0; i < 100'000; ++i) page += "<span>рука\u0301 ";
    const auto found = read(page);
    ASSERT_TRUE(found);
    // Even the innermost span can at best tie with the headword in length, and hword is the
    // earlier selector. The spans' stress remains as a single form, however often it is repeated.
    EXPECT_EQ(*found, test::with_others(RUKA_1, {"рука\u0301"}));
}

}  // namespace
}  // namespace lirvanto
