// Both sources on pages whose shape strains the HTML layer: many elements closed only
// implicitly, nesting far past the depth cap, and hostile markup.
#include <gtest/gtest.h>

#include <string>

#include "lookup/html/html.h"
#include "lookup/lookup_test_util.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"

namespace lirvanto {
namespace {

using test::repeat;
using test::result;

// The headword of each site, with the primary site's recording.
const std::string PRIMARY_WORD =
    "<h4 class=\"text-uppercase\"><b>сл<span class=\"nagolos\">о</span>во</b>"
    "<audio src=\"//media/slovo.mp3\"></audio></h4>";
const std::string FALLBACK_WORD = "<span class=\"hword\">сло\u0301во</span>";

LookupResult primary_slovo() {
    LookupResult r = result("слово", 2, "сло\u0301во");
    r.audio_url = "https://slovnyk.ua/media/slovo.mp3";
    return r;
}
const LookupResult FALLBACK_SLOVO = result("слово", 2, "сло\u0301во");

// `page(word)` builds the page around a site's headword; both sources must read it.
template <typename Page>
void expect_both_sources_read(const Page& page) {
    EXPECT_EQ(extract_primary(html::Document::parse(page(PRIMARY_WORD))), primary_slovo());
    EXPECT_EQ(extract_fallback(html::Document::parse(page(FALLBACK_WORD))), FALLBACK_SLOVO);
}

// A page of markup before and after a site's headword.
struct AroundTheWord {
    const char* name;
    std::string before;
    std::string after;
};

void expect_both_sources_read(const AroundTheWord& c) {
    SCOPED_TRACE(c.name);
    expect_both_sources_read([&](const std::string& word) { return c.before + word + c.after; });
}

TEST(PageShapes, ManyImplicitlyClosedElementsLeaveTheHeadwordIntact) {
    constexpr std::size_t REPEATS = 2000;
    const AroundTheWord cases[] = {
        {"p and span", "<div>" + repeat("<p><span>x</p>", REPEATS), "</div>"},
        {"p and b", "<div>" + repeat("<p><b>x</p>", REPEATS), "</div>"},
        {"p and i", "<div>" + repeat("<p><i>x</p>", REPEATS), "</div>"},
        {"table cells", "<table>" + repeat("<tr><td><span>x</td></tr>", REPEATS) + "<tr><td>",
         "</td></tr></table>"},
        {"cells without their end tags",
         "<table>" + repeat("<tr><td><span>x<td>y", REPEATS) + "<tr><td>", "</table>"},
        {"a block inside a paragraph", "<div>" + repeat("<p><span>x<div>y</div>", REPEATS),
         "</div>"},
    };
    for (const auto& c : cases) expect_both_sources_read(c);
}

TEST(PageShapes, NestingPastTheCapKeepsWhatComesBeforeInAndAfterIt) {
    const AroundTheWord cases[] = {
        {"600 unclosed spans", repeat("<span>", 600), ""},
        {"100,000 nested divs around the word", repeat("<div>", 100'000),
         repeat("</div>", 100'000)},
        {"the word after 100,000 closed divs", repeat("<div>", 100'000) + repeat("</div>", 100'000),
         ""},
        {"the word before 100,000 unclosed divs", "", "<p>" + repeat("<div>", 100'000) + "x"},
    };
    for (const auto& c : cases) expect_both_sources_read(c);
}

// About 1 MB each. Where the parser has to give up part of such a page, a headword before
// the hostile part still counts; every other shape keeps the word after it too.
TEST(PageShapes, HostileMarkupStillGivesTheHeadword) {
    const struct {
        const char* name;
        std::string hostile;
        bool keeps_what_follows;
    } cases[] = {
        {"100,000 nested divs", repeat("<div>", 100'000), true},
        {"50,000 divs, then 50,000 stray span end tags",
         repeat("<div>", 50'000) + repeat("</span>", 50'000), false},
        {"100,000 unclosed b", repeat("<b>", 100'000), true},
        {"30,000 tables and 30,000 cells", repeat("<table>", 30'000) + repeat("<td>", 30'000),
         true},
        {"200,000 paragraphs with a span", repeat("<p><span>x</p>", 200'000), true},
        {"1 MB of text in one node", "<p>" + repeat("текст ", 100'000) + "</p>", true},
        {"50,000 nested spans, then 50,000 stray i end tags",
         repeat("<span>", 50'000) + repeat("</i>", 50'000), false},
        {"a start tag with 20,000 attributes",
         [] {
             std::string tag = "<div";
             for (int i = 0; i < 20'000; ++i) tag += " a" + std::to_string(i);
             return tag + ">";
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_both_sources_read([&](const std::string& word) { return word + c.hostile; });
        if (c.keeps_what_follows) {
            expect_both_sources_read(
                [&](const std::string& word) { return c.hostile + "<div>" + word + "</div>"; });
        }
    }
}

// Sloppy pages whose end tags the parser searches for but cheaply: nothing may cut them
// off before their headword.
TEST(PageShapes, SloppyPagesKeepTheirHeadword) {
    const AroundTheWord cases[] = {
        {"thousands of unclosed b in a div", "<div>" + repeat("<b>x", 3000) + "</div>", ""},
        {"stray span end tags in list items",
         "<ul>" + repeat("<li><div>x</span></li>", 2200) + "</ul>", ""},
        {"an ordinary page below thousands of unclosed inline elements",
         repeat("<i>x", 5000) + repeat("<p><span>a</span> <a href=\"x\">b</a></p>", 3000), ""},
        {"formatting elements closed across blocks", repeat("<b><div>x</b></div>", 5000), ""},
    };
    for (const auto& c : cases) expect_both_sources_read(c);
}

// What a reader does not see between the letters leaves no gap in the headword.
TEST(PageShapes, LineEndsAndInvisibleCharactersInsideTheHeadword) {
    const struct {
        const char* name;
        std::string primary, fallback;
    } cases[] = {
        {"CR LF around the headword",
         "<h4 class=\"text-uppercase\">\r\n<b>\r\nсл<span class=\"nagolos\">о</span>во\r\n</b>"
         "<audio src=\"//media/slovo.mp3\"></audio>\r\n</h4>",
         "<span class=\"hword\">\r\nсло\u0301во\r\n</span>"},
        {"soft hyphen and zero-width joiner",
         "<h4 class=\"text-uppercase\"><b>с\u00ADл<span class=\"nagolos\">о</span>\u200Dво</b>"
         "<audio src=\"//media/slovo.mp3\"></audio></h4>",
         "<span class=\"hword\">сло\u0301\u00ADво</span>"},
        {"invisible characters as references",
         "<h4 class=\"text-uppercase\"><b>&#8203;сл&shy;<span class=\"nagolos\">о</span>во</b>"
         "<audio src=\"//media/slovo.mp3\"></audio></h4>",
         "<span class=\"hword\">сло\u0301&zwj;во&#xFEFF;</span>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extract_primary(html::Document::parse(c.primary)), primary_slovo());
        EXPECT_EQ(extract_fallback(html::Document::parse(c.fallback)), FALLBACK_SLOVO);
    }
}

// Markup that nests in ways a simple count of start and end tags would not see.
TEST(PageShapes, HiddenNestingStillGivesTheHeadword) {
    constexpr std::size_t REPEATS = 3000;  // well past the cap
    const struct {
        const char* name;
        std::string page;
        bool keeps_what_follows = true;
    } cases[] = {
        {"self-closing HTML elements", repeat("<div/>", REPEATS)},
        // The parser reads "<!-->" as the start of a comment that runs to the next "-->".
        {"abrupt comment", "<!-->" + repeat("<div>", REPEATS), false},
        {"comment closed by --!>", "<!-- a --!>" + repeat("<div>", REPEATS)},
        {"quote inside an unquoted value", "<div a=b=\"" + repeat("<div>", REPEATS) + "\">"},
        {"misnested formatting", repeat("<b><div></b>", REPEATS)},
        {"reconstructed formatting",
         [] {
             std::string page;
             for (std::size_t i = 0; i < REPEATS; ++i)
                 page += "<div><b id=" + std::to_string(i) + "></div>x";
             return page;
         }()},
        {"end tag stopped by a special element", repeat("<span><div></span>", REPEATS)},
        {"form end tag", repeat("<form><div></form>", REPEATS)},
        {"end tag ignored inside a select", repeat("<div><select></div></select>", REPEATS)},
        {"escaped script", repeat("<div><script><!--<script></script></div></script>", REPEATS)},
        {"list items inside definitions", repeat("<li><dd>", REPEATS)},
        {"option groups", repeat("<optgroup><option>", REPEATS)},
        {"ruby text", repeat("<rt>", REPEATS)},
        {"nested tables", repeat("<table><tr><td>", REPEATS)},
        {"paragraphs in objects", repeat("<object><p>", REPEATS)},
        {"svg elements", "<svg>" + repeat("<g>", REPEATS)},
        {"void names in MathML", "<math><desc>" + repeat("<source>", REPEATS)},
        {"HTML inside foreignObject", "<svg><foreignObject>" + repeat("<div/>", REPEATS)},
        {"foreign and back", repeat("<svg><foreignObject>", REPEATS)},
        {"MathML text", repeat("<math><mi>", REPEATS)},
        // What follows stands in the templates' content, which is no part of the page.
        {"templates", repeat("<template>", REPEATS), false},
        {"font with face", repeat("<font face=x>", REPEATS)},
        {"unknown elements", repeat("<x-y>", REPEATS)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_both_sources_read([&](const std::string& word) { return word + c.page; });
        if (c.keeps_what_follows)
            expect_both_sources_read([&](const std::string& word) { return c.page + word; });
    }
}

}  // namespace
}  // namespace lirvanto
