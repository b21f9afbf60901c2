// The sources read a response's page as the parse builds its tree. Where the tree's shape
// changes behind that reading (elements nested past the depth cap move up), they read the
// finished tree instead; either way the result is what a reading of the finished tree
// gives.

#include <string>

#include <gtest/gtest.h>

#include "lookup/html/html.h"
#include "lookup/lookup_test_util.h"

namespace lirvanto {
namespace {

using test::read_both_ways;
using test::repeat;

constexpr std::string_view UTF8 = "text/html; charset=utf-8";
constexpr std::size_t PAST_THE_CAP = html::Document::MAX_DEPTH + 40;

const std::string PRIMARY_HEADWORD = "<b>сл<span class=\"nagolos\">о</span>во</b>";
const std::string FALLBACK_HEADWORD = "<span class=\"hword\">сло\u0301во</span>";

std::string nested(std::string_view tag, std::size_t levels, const std::string& inside) {
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    return repeat(open, levels) + inside + repeat(close, levels);
}

TEST(ReadAsParsed, GivesWhatTheWalkGives) {
    const struct {
        const char* name;
        std::string primary;
        std::string fallback;
    } cases[] = {
        {"texts, comments and elements at the document's level",
         "before<!-- a -->" + PRIMARY_HEADWORD + "<!-- b -->after<i>за́мок</i>",
         "before<!-- a -->" + FALLBACK_HEADWORD + "<!-- b -->after<i>сло́во, слово́</i>"},
        {"the headword nested past the depth cap", nested("div", PAST_THE_CAP, PRIMARY_HEADWORD),
         nested("div", PAST_THE_CAP, FALLBACK_HEADWORD)},
        {"the headword after elements nested past the cap",
         nested("span", PAST_THE_CAP, "x") + PRIMARY_HEADWORD,
         nested("span", PAST_THE_CAP, "x") + FALLBACK_HEADWORD},
        {"a further stress past the cap",
         PRIMARY_HEADWORD + nested("b", PAST_THE_CAP, "сло<span class=\"nagolos\">в</span>о"),
         FALLBACK_HEADWORD + nested("b", PAST_THE_CAP, "слово\u0301")},
        {"elements left open at the end", "<div><b>сл<span class=\"nagolos\">о</span>во",
         "<div><p>" + FALLBACK_HEADWORD + "<b>слово\u0301"},
        {"no headword", "<p>слово</p>", "<p>слово</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        read_both_ways(extract_primary, c.primary, UTF8);
        read_both_ways(extract_fallback, c.fallback, UTF8);
    }
}

}  // namespace
}  // namespace lirvanto
