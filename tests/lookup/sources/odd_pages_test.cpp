// Pages whose markup or bytes each libxml2 release once read its own way, or that stopped
// the parse: every release must give the result a browser's reading gives, or none.
// scripts/test-libxml2 runs these against each release.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lookup/html/html.h"
#include "lookup/html/page.h"
#include "lookup/lookup_test_util.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"

namespace lirvanto {
namespace {

using test::repeat;
using test::result;

// The primary site's headword, and a decoy whose stress falls elsewhere.
const std::string SLOVO = "<b>сл<span class=\"nagolos\">о</span>во</b>";
const std::string DECOY = "<b>сл<span class=\"nagolos\">и</span>во</b>";
const LookupResult SLOVO_RESULT = result("слово", 2, "сло\u0301во");

const char* const UTF8 = "text/html; charset=utf-8";
const char* const UNDECLARED = "text/html";

// `text` (ASCII and Cyrillic) as UTF-16 without a byte-order mark.
std::string utf16(std::string_view utf8_text, bool big_endian) {
    std::string out;
    for (const char32_t c : test::u32(utf8_text)) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

// A start tag of `count` attributes a0, a1, ... before `rest`.
std::string many_attributes(const char* tag, int count, std::string_view rest) {
    std::string out = std::string("<") + tag;
    for (int i = 0; i < count; ++i) out += " a" + std::to_string(i);
    return out.append(rest);
}

// 700 list items, each with a 16 px icon of about 800 bytes: some 590 KB.
std::string page_of_icons() {
    std::string path;
    for (int i = 0; path.size() < 780; ++i)
        path += std::to_string(i % 97) + "." + std::to_string(i % 7) + " ";
    const std::string item =
        "<li><svg width=\"16\" height=\"16\" viewBox=\"0 0 16 16\"><path d=\"M" + path +
        "Z\"/></svg> пункт</li>\n";
    return "<ul>" + repeat(item, 700) + "</ul>";
}

TEST(OddPages, ReadAsABrowserReadsThemOnEveryRelease) {
    const struct {
        const char* name;
        std::string body;
        const char* content_type;
        std::optional<LookupResult> primary;
    } cases[] = {
        // Ordinary markup that the parser's budget must not stop.
        {"a title of 3,466 words",
         "<div title=\"" + repeat("слово ", 3466) + "\">" + SLOVO + "</div>", UTF8, SLOVO_RESULT},
        {"an SVG path of 3,600 numbers before the headword",
         "<svg><path d=\"" + repeat("1.5 ", 3600) + "\"/></svg>" + SLOVO, UTF8, SLOVO_RESULT},
        {"700 list items with an icon each", page_of_icons() + SLOVO, UTF8, SLOVO_RESULT},
        {"a quoted '>' then 20,000 words",
         "<p data-x=\">" + repeat(" w", 20'000) + "\">" + SLOVO + "</p>", UTF8, SLOVO_RESULT},
        {"an inline script full of comparisons",
         "<script>" + repeat("if (a <b && c) { x = y + z; } ", 20'000) + "</script>" + SLOVO, UTF8,
         SLOVO_RESULT},
        // A stress element past the attribute cap still has its class.
        {"class after 1,100 attributes",
         "<b>сл" + many_attributes("span", 1100, " class=\"nagolos\">о</span>во</b>"), UTF8,
         SLOVO_RESULT},
        // Bytes over declarations.
        {"a windows-1251 meta over UTF-8", "<meta charset=\"windows-1251\">" + SLOVO, UNDECLARED,
         SLOVO_RESULT},
        {"a windows-1251 header over UTF-8", SLOVO, "text/html; charset=windows-1251",
         SLOVO_RESULT},
        {"a meta inside a script string",
         "<script>var m = '<meta charset=\"koi8-u\">';</script>" + SLOVO, UNDECLARED, SLOVO_RESULT},
        {"a meta inside a textarea after the headword",
         SLOVO + "<textarea><meta charset=\"koi8-u\"></textarea>", UNDECLARED, SLOVO_RESULT},
        {"a meta inside a comment", "<!-- <meta charset=\"koi8-u\"> -->" + SLOVO, UNDECLARED,
         SLOVO_RESULT},
        {"UTF-16LE without a byte-order mark", utf16("<html><body>" + SLOVO, false), UNDECLARED,
         SLOVO_RESULT},
        {"UTF-16BE without a byte-order mark", utf16("<html><body>" + SLOVO, true), UNDECLARED,
         SLOVO_RESULT},
        // Elements whose content is text.
        {"a decoy in a textarea", "<textarea>" + DECOY + "</textarea>" + SLOVO, UTF8, SLOVO_RESULT},
        {"a decoy in an xmp", "<xmp>" + DECOY + "</xmp>" + SLOVO, UTF8, SLOVO_RESULT},
        {"a decoy in an iframe", "<iframe>" + DECOY + "</iframe>" + SLOVO, UTF8, SLOVO_RESULT},
        {"a decoy in a noembed", "<noembed>" + DECOY + "</noembed>" + SLOVO, UTF8, SLOVO_RESULT},
        {"a decoy in a noframes", "<noframes>" + DECOY + "</noframes>" + SLOVO, UTF8, SLOVO_RESULT},
        {"a decoy in a title", "<title>" + DECOY + "</title>" + SLOVO, UTF8, SLOVO_RESULT},
        {"a decoy in a title with long attributes",
         "<title lang=\"uk\" class=\"page-title\">" + DECOY + "</title>" + SLOVO, UTF8,
         SLOVO_RESULT},
        {"a decoy in a textarea after a plain title",
         "<title>Слово &amp; тлумачення</title><textarea>" + DECOY + "</textarea>" + SLOVO, UTF8,
         SLOVO_RESULT},
        {"a decoy in a template", "<template>" + DECOY + "</template>" + SLOVO, UTF8, SLOVO_RESULT},
        {"the headword after plaintext", "<plaintext>" + SLOVO, UTF8, std::nullopt},
        {"an end tag in a different case", "<TEXTAREA>" + DECOY + "</TextArea >" + SLOVO, UTF8,
         SLOVO_RESULT},
        // What a browser reads as text, or drops.
        {"CDATA in svg as the stressed letter",
         "<b>сл<span class=\"nagolos\"><svg><![CDATA[о]]></svg></span>во</b>", UTF8, SLOVO_RESULT},
        {"CDATA outside svg is a comment",
         "<b>сл<span class=\"nagolos\">о</span><![CDATA[x]]>во</b>", UTF8,
         result("сло[cdata[x]]во", 2, "сло\u0301[cdata[x]]во")},
        {"a processing instruction inside the headword",
         "<b>сл<?y?><span class=\"nagolos\">о</span>во</b>", UTF8, SLOVO_RESULT},
        {"a C0 control before the headword",
         "<b>\x01\x0B\x1F"
         "сл<span class=\"nagolos\">о</span>во</b>",
         UTF8, SLOVO_RESULT},
        {"control and noncharacter references",
         "<b>&#1;&#xFFFE;&#xFDD0;сл<span class=\"nagolos\">о</span>во</b>", UTF8, SLOVO_RESULT},
        {"an empty comment <!-->", "<!-->" + SLOVO + "<!-- later -->", UTF8, SLOVO_RESULT},
        {"an empty comment <!--->", "<!--->" + SLOVO + "<!-- later -->", UTF8, SLOVO_RESULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::read_both_ways(extract_primary, c.body, c.content_type), c.primary);
    }
}

TEST(OddPages, FallbackPagesReadTheSame) {
    const std::string word = "<span class=\"hword\">сло\u0301во</span>";
    const std::string decoy = "<span class=\"hword\">сл\u0301</span>";
    const struct {
        const char* name;
        std::string body;
        const char* content_type;
        std::optional<LookupResult> fallback;
    } cases[] = {
        {"a windows-1251 header over UTF-8", word, "text/html; charset=windows-1251", SLOVO_RESULT},
        {"UTF-16LE without a byte-order mark", utf16("<p>" + word, false), UNDECLARED,
         SLOVO_RESULT},
        // A shorter decoy would win, were it read as part of the page.
        {"a decoy in a template", "<template>" + decoy + "</template>" + word, UTF8, SLOVO_RESULT},
        {"a decoy in a textarea", "<textarea>" + decoy + "</textarea>" + word, UTF8, SLOVO_RESULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::read_both_ways(extract_fallback, c.body, c.content_type), c.fallback);
    }
}

// The element cap falls at a series of positions before, inside and after the headword.
class CutAroundTheHeadword : public testing::TestWithParam<std::size_t> {};

TEST_P(CutAroundTheHeadword, GivesTheWholeHeadwordOrNone) {
    const std::size_t fillers = GetParam();
    const std::string before = repeat("<br>", fillers);
    // html and body, the fillers, then div, b, span and i: the headword is whole when the
    // last of them fits under the cap.
    {
        const html::Document page = html::Document::parse(
            before + "<div><b>сл<span class=\"nagolos\">о</span>в<i></i>о</b></div>");
        const bool fits = fillers + 6 <= html::Document::MAX_ELEMENTS;
        EXPECT_EQ(extract_primary(page), fits ? std::optional(SLOVO_RESULT) : std::nullopt);
        EXPECT_EQ(page.cut(), fits ? std::nullopt : std::optional(html::CutReason::elements));
    }
    {
        // html, body, the fillers, div, span and i.
        const html::Document page = html::Document::parse(
            before + "<div><span class=\"hword\">сло\u0301во<i></i></span></div>");
        const bool fits = fillers + 5 <= html::Document::MAX_ELEMENTS;
        EXPECT_EQ(extract_fallback(page), fits ? std::optional(SLOVO_RESULT) : std::nullopt);
    }
}

// A word cut short later on the page could read as the headword with another stress.
TEST(CutAroundTheHeadword, TakesNoOtherStressFromWhatWasCut) {
    // html, body, b and span; the fillers; then b and span, and the cut at the i.
    const std::size_t primary_fillers = html::Document::MAX_ELEMENTS - 4 - 2;
    const std::string primary_page = SLOVO + repeat("<br>", primary_fillers) +
                                     "<b>слов<span class=\"nagolos\">о</span><i></i>бус</b>";
    const html::Document primary = html::Document::parse(primary_page);
    EXPECT_EQ(extract_primary(primary), SLOVO_RESULT);
    EXPECT_EQ(test::read_both_ways(extract_primary, primary_page, UTF8), SLOVO_RESULT);
    // html, body and span; the fillers; then p, and the cut at the i.
    const std::size_t fallback_fillers = html::Document::MAX_ELEMENTS - 3 - 1;
    const std::string fallback_page = "<span class=\"hword\">сло\u0301во</span>" +
                                      repeat("<br>", fallback_fillers) +
                                      "<p>слово\u0301<i></i>м</p>";
    const html::Document fallback = html::Document::parse(fallback_page);
    EXPECT_EQ(extract_fallback(fallback), SLOVO_RESULT);
    EXPECT_EQ(test::read_both_ways(extract_fallback, fallback_page, UTF8), SLOVO_RESULT);
    EXPECT_EQ(fallback.cut(), html::CutReason::elements);
}

// After the headword, at its last element, then cutting i, span and b.
INSTANTIATE_TEST_SUITE_P(Positions, CutAroundTheHeadword,
                         testing::Values(html::Document::MAX_ELEMENTS - 8,
                                         html::Document::MAX_ELEMENTS - 6,
                                         html::Document::MAX_ELEMENTS - 5,
                                         html::Document::MAX_ELEMENTS - 4,
                                         html::Document::MAX_ELEMENTS - 3));

}  // namespace
}  // namespace lirvanto
