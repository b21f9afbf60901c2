// The other stresses of the result's word that both sources find on a page: homonyms of
// another stress, two permitted stresses, and what must not count as either.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lookup/lookup_test_util.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"

namespace lirvanto {
namespace {

using test::result;
using test::with_others;

// A primary article as the site writes one: the headword in <b>, then its endings and
// its sense, all in the article's block.
std::string article(const std::string& headword, const std::string& rest = ", -мку, <i>ч.</i>") {
    // The rest follows the headword inside the same paragraph, so a stress element placed there
    // without a b of its own has the div, not the headword's b, as its nearest container.
    return "<div class=\"toggle-content\"><p>" + headword + rest + " Тлумачення.</p></div>";
}
// Marks one letter the way the site does. The parts are pasted in as raw HTML, so the text after
// the letter may carry markup such as the sup of a homonym number, and the caller has to add the b
// around the whole. Either side may be empty: the endings а́ю and а́єш begin with their stress.
std::string stressed(const std::string& before, const std::string& letter,
                     const std::string& after) {
    return before + "<span class=\"nagolos\">" + letter + "</span>" + after;
}
// The raised 1 and 2 stand inside the b, yet the expected word is just замок: the two homonyms
// have the same letters only once their numbers are left out.
const std::string ZA_MOK = "<b>" + stressed("З", "А", "МОК<sup>1</sup>") + "</b>";
const std::string ZAMO_K = "<b>" + stressed("ЗАМ", "О", "К<sup>2</sup>") + "</b>";
// Letters count from 0 and the mark follows its letter. In замок the а is letter 1 and the о is
// letter 3, hence the names of these two results.
const LookupResult ZAMOK_1 = result("замок", 1, "за\u0301мок");
const LookupResult ZAMOK_3 = result("замок", 3, "замо\u0301к");

// ПЕРЕВЕЗЕННЯ with the stress on letter `at`.
std::string perevezennia(std::size_t at) {
    // In UTF-32 one index is one letter. In UTF-8 a Cyrillic letter takes two bytes, and substr
    // could cut one in half.
    const std::u32string word = U"ПЕРЕВЕЗЕННЯ";
    // With at = 1 this gives П, then Е in the stress element, then РЕВЕЗЕННЯ. The word has 11
    // letters, so at may run from 0 to 10: at 10 the last substr starts at the very end and is
    // empty, while 11 would make it throw std::out_of_range.
    return article("<b>" +
                   stressed(test::utf8(word.substr(0, at)), test::utf8(word.substr(at, 1)),
                            test::utf8(word.substr(at + 1))) +
                   "</b>");
}

struct Case {
    const char* name;
    // Both extractors have this signature, so one table can hold rows for either site.
    std::optional<LookupResult> (*extract)(const html::Document&);
    std::string body;
    // A row with a plain result instead of with_others expects no other stress at all.
    std::optional<LookupResult> expected;
};

// The same letters under another stress are added to the result's word: next to замок stressed on
// letter 1, a замок stressed on letter 3 counts, while замку and замкнути have other letters and
// do not. A match may also stand before the chosen word, as in the rows where a stressed form
// precedes the hword element.
TEST(OtherStresses, AreTheSameLettersWithAnotherStressInPageOrder) {
    // In the row with more than four, the stress falls on letters 1, 3, 3, 1, 5, 7, 9 and 10 in
    // turn. Letter 1 is the result itself and the second 3 is a repeat, so 3, 5, 7 and 9 fill the
    // four places and 10 is left out.
    const Case cases[] = {
        {"two homonyms", extract_primary, article(ZA_MOK) + article(ZAMO_K, ", -мка, <i>ч.</i>"),
         with_others(ZAMOK_1, {"замо\u0301к"})},
        {"two homonyms, the other first", extract_primary, article(ZAMO_K) + article(ZA_MOK),
         with_others(ZAMOK_3, {"за\u0301мок"})},
        {"the same stress twice", extract_primary, article(ZA_MOK) + article(ZA_MOK), ZAMOK_1},
        {"a cross-reference to another word", extract_primary,
         article(ZAMO_K, ", -мка. Див. <b><a class=\"art_link\" href=\"index.php?swrd=замкнути\">" +
                             stressed("з", "а", "мкнути") + "</a></b>."),
         ZAMOK_3},
        {"a cross-reference of the same letters", extract_primary,
         article(ZAMO_K, ", -мка. Пор. <b><a class=\"art_link\">" + stressed("з", "а", "мок") +
                             "</a></b>."),
         with_others(ZAMOK_3, {"за\u0301мок"})},
        // Their container is the whole article, whose text is not the headword.
        {"stressed endings", extract_primary,
         article(
             "<b>" + stressed("ПРОЛІТ", "А", "ТИ") + "</b>",
             ", " + stressed("", "а", "ю") + ", " + stressed("", "а", "єш") + ", <i>недок.</i>"),
         result("пролітати", 6, "проліта\u0301ти")},
        {"two stresses in one headword", extract_primary,
         article("<b>" + stressed("Д", "О", "ГОВ") + "<span class=\"nagolos\">І</span>Р</b>"),
         with_others(result("договір", 1, "до\u0301говір"), {"догові\u0301р"})},
        {"spaced capitals in the other headword", extract_primary,
         article(ZA_MOK) + article("<b>" + stressed("З А М ", "О", " К") + "</b>"),
         with_others(ZAMOK_1, {"замо\u0301к"})},
        // Repeats and the result's own stress are passed over; only four are kept.
        {"more than four", extract_primary,
         perevezennia(1) + perevezennia(3) + perevezennia(3) + perevezennia(1) + perevezennia(5) +
             perevezennia(7) + perevezennia(9) + perevezennia(10),
         with_others(
             result("перевезення", 1, "пе\u0301ревезення"),
             {"пере\u0301везення", "переве\u0301зення", "перевезе\u0301ння", "перевезенн\u0301я"})},

        {"fallback: за́мок and замо́к", extract_fallback,
         "<h1 id=\"qtitle\">замок</h1><div class=\"entry\"><p><span class=\"hword\">"
         "за\u0301мок</span>, -мку, <i>ч.</i> Палац.</p><p><span class=\"hword\">замо\u0301к"
         "</span>, -мка, <i>ч.</i> Пристрій.</p></div>",
         with_others(ZAMOK_1, {"замо\u0301к"})},
        {"fallback: in the chosen text", extract_fallback, "<h1>за\u0301мок, замо\u0301к</h1>",
         with_others(ZAMOK_1, {"замо\u0301к"})},
        {"fallback: capitals count, other words and unstressed tokens do not", extract_fallback,
         "<span class=\"hword\">за\u0301мок</span><p>за\u0301мок, замо\u0301ку, \u0301замок, "
         "ЗАМО\u0301К, замо\u0301к</p>",
         with_others(ZAMOK_1, {"замо\u0301к"})},
        {"fallback: what comes before the chosen token too", extract_fallback,
         "<p>замо\u0301к</p><span class=\"hword\">за\u0301мок</span>",
         with_others(ZAMOK_1, {"замо\u0301к"})},
        {"fallback: a second mark, then the later ones in page order", extract_fallback,
         "<p>за\u0301мо\u0301к</p><b>за\u0301мок</b><p>замо\u0301к, за\u0301мок</p>",
         with_others(ZAMOK_1, {"замо\u0301к"})},
        {"fallback: four at most", extract_fallback,
         "<b>пе\u0301ревезення</b><p>пере\u0301везення переве\u0301зення перевезе\u0301ння "
         "перевезенн\u0301я перевезення\u0301</p>",
         with_others(
             result("перевезення", 1, "пе\u0301ревезення"),
             {"пере\u0301везення", "переве\u0301зення", "перевезе\u0301ння", "перевезенн\u0301я"})},
        {"fallback: a form in a b before the chosen headword", extract_fallback,
         "<b>за\u0301мок</b> <span class=\"hword\">замо\u0301к</span>",
         with_others(ZAMOK_3, {"за\u0301мок"})},
        // A ’ between letters joins them into one token; elsewhere it ends the token.
        {"fallback: a token joined by ’ is one word", extract_fallback,
         "<span class=\"hword\">за\u0301мок</span><p>(за\u0301мочок’замо\u0301к) \u0301 "
         "замо\u0301к’за\u0301мок</p>",
         ZAMOK_1},
        {"fallback: a ’ after a token, punctuation before it", extract_fallback,
         "<span class=\"hword\">за\u0301мок</span><p>за\u0301мочок,замо\u0301к’ x</p>",
         with_others(ZAMOK_1, {"замо\u0301к"})},
        {"fallback: the whole page's text", extract_fallback,
         "<p>за\u0301мок</p><p>замо\u0301к</p>", with_others(ZAMOK_1, {"замо\u0301к"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A mismatch prints the page's source as well, since some rows differ by no more than a
        // mark or a tag.
        EXPECT_EQ(c.extract(test::body_page(c.body)), c.expected) << c.body;
        // Reading during the parse and reading the finished tree must agree on the same body. The
        // body is raw UTF-8, so the content type names the charset.
        test::read_both_ways(c.extract, c.body, "text/html; charset=utf-8");
    }
}

}  // namespace
}  // namespace lirvanto
