/*
 * Parses small and very large HTML strings and checks the resulting trees through selectors, node
 * accessors, walks and joined text. Tests build their own Documents and use the Node handles while
 * those Documents are alive. The first group covers lookup and text, the next how the depth cap
 * reshapes deep pages, and the rest how bytes, line ends and invisible characters are normalised
 * and where the element, attribute and node caps take effect. element_depth and ids reduce a tree
 * to a number or a list that can be compared.
 */
#include "lookup/html/html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lookup/html/page.h"
#include "lookup/html/page_text.h"
#include "lookup/lookup_test_util.h"
#include "lookup/text/text.h"

namespace lirvanto::html {
namespace {

using test::repeat;
using test::utf8;

std::size_t element_depth(const Document& doc) {
    std::size_t depth = 0, deepest = 0;
    // The first callback runs on the way down and decides by its result whether the children are
    // visited; the second runs on the way up. Every increment must have its decrement, or siblings
    // would count as nested. A p inside body inside html gives 3.
    walk(
        doc.root(),
        [&](Node n) {
            if (n.is_element()) deepest = std::max(deepest, ++depth);
            // The document node is not an element, so it adds no level, but the walk has to enter
            // it.
            return n.is_element() || n.is_document();
        },
        [&](Node n) {
            if (n.is_element()) --depth;
        });
    return deepest;
}

// The id attributes of the elements `selector` finds, in order.
std::vector<std::string> ids(const Document& doc, std::string_view selector) {
    std::vector<std::string> out;
    for (Node n : select_all(doc.root(), Selector::parse(selector))) {
        // A match without an id shows as "?" instead of dropping out of the list.
        out.emplace_back(n.attribute("id").value_or("?"));
    }
    return out;
}

using Ids = std::vector<std::string>;

TEST(Selector, MatchesTypeTypeWithClassAndId) {
    const Document doc = Document::parse(
        "<div id=d1><span id=s1 class='hword'>a</span><SPAN id=s2 CLASS='x hword y'>b</SPAN>"
        "<span id=s3 class='hwords'>c</span><span id=s4 class='HWORD'>d</span>"
        "<div id=d2 class=hword><h1 id=qtitle>e</h1><h2 id=QTITLE>f</h2></div>"
        "<my-word id=m1 class=hword>g</my-word><span id=s5>h<span id=s6>i</span></span></div>");
    // Matches come in document order, an outer element before the ones it holds: s5 before s6. The
    // class list "x hword y" passes span.hword while hwords and HWORD fail, because a class is
    // compared as a whole, case-sensitive word. No match gives an empty list.
    const struct {
        const char* selector;
        Ids expected;
    } cases[] = {
        {"span", {"s1", "s2", "s3", "s4", "s5", "s6"}},
        {"span.hword", {"s1", "s2"}},  // class names compare exactly
        {"div", {"d1", "d2"}},
        {"div.hword", {"d2"}},
        {"#qtitle", {"qtitle"}},  // ids too
        {"#s6", {"s6"}},
        {"h1", {"qtitle"}},
        {"H2", {"QTITLE"}},  // tag names are lower case, whatever the page wrote
        {"my-word", {"m1"}},
        {"my-word.hword", {"m1"}},
        {"strong", {}},
        {"#nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(ids(doc, c.selector), c.expected);
    }
    EXPECT_EQ(select_first(doc.root(), Selector::parse("span.hword")).attribute("id"), "s1");
    // A search without a result gives a Node that tests false.
    EXPECT_FALSE(select_first(doc.root(), Selector::parse("strong")));
}

TEST(Selector, SearchesBelowTheRootOnly) {
    const Document doc = Document::parse("<span id=outer><span id=inner>x</span></span>");
    const Node outer = select_first(doc.root(), Selector::parse("#outer"));
    ASSERT_TRUE(outer);
    // outer is a span itself, yet a search that starts from it leaves it out.
    EXPECT_EQ(select_all(outer, Selector::parse("span")).size(), 1u);
    EXPECT_EQ(select_first(outer, Selector::parse("span")).attribute("id"), "inner");
}

TEST(Node, ClassListsSplitOnAsciiWhiteSpaceOnly) {
    // The values are pasted between double quotes in the markup, so none may hold a double quote.
    // With a no-break space between them, a and nagolos are one long class name.
    const std::pair<const char*, bool> cases[] = {
        {"nagolos", true},
        {"a nagolos", true},
        {"\tnagolos\n", true},
        {"a\fnagolos\rb", true},
        {"  nagolos  x ", true},
        {"nagolos-x", false},
        {"xnagolos", false},
        {"Nagolos", false},
        {"a\u00A0nagolos", false},  // no-break space is not a separator here
        {"", false},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(value)));
        const Document doc = Document::parse(std::string("<span class=\"") + value + "\">x</span>");
        const Node span = select_first(doc.root(), Selector::parse("span"));
        ASSERT_TRUE(span);
        EXPECT_EQ(span.has_class("nagolos"), expected);
    }
    const Document doc = Document::parse("<span>x</span>");
    EXPECT_FALSE(select_first(doc.root(), Selector::parse("span")).has_class("nagolos"));
}

TEST(Node, GivesTagNamesAttributesParentsAndTexts) {
    const Document doc =
        Document::parse("<DIV Data-X='Mixed Case'><Custom-Tag>t</Custom-Tag><!--note--></DIV>");
    const Node div = select_first(doc.root(), Selector::parse("div"));
    ASSERT_TRUE(div);
    EXPECT_EQ(div.tag_name(), "div");
    EXPECT_EQ(div.attribute("data-x"), "Mixed Case");
    // Attribute names are kept in lower case and looked up exactly, so the page's own spelling
    // finds nothing; the value keeps its case.
    EXPECT_FALSE(div.attribute("Data-X"));
    ASSERT_EQ(div.child_count(), 2u);
    EXPECT_EQ(div.child(0).tag_name(), "custom-tag");
    EXPECT_EQ(div.child(0).parent(), div);
    EXPECT_TRUE(div.child(1).is_comment());
    EXPECT_EQ(div.child(1).text(), "note");
    EXPECT_EQ(div.child(0).child(0).text(), "t");
    EXPECT_EQ(div.parent().tag_name(), "body");
    EXPECT_TRUE(doc.root().is_document());
    EXPECT_FALSE(doc.root().parent());
}

TEST(TextOf, JoinsTrimmedNonEmptyTextPiecesAndLeavesCommentsOut) {
    // The pieces are one, two, three and four; those made of white space alone add neither text
    // nor a separator. The no-break space after two is trimmed here, although it does not separate
    // class names.
    const Document doc = Document::parse(
        "<div id=t> one <b>\n two\u00A0</b><!-- hidden --><i> </i><u></u>three<span>"
        "<em>  four  </em></span>\n</div>");
    const Node div = select_first(doc.root(), Selector::parse("#t"));
    ASSERT_TRUE(div);
    EXPECT_EQ(utf8(text_of(div, U" ")), "one two three four");
    EXPECT_EQ(utf8(text_of(div, U"")), "onetwothreefour");
    EXPECT_EQ(utf8(text_of(div, U", ")), "one, two, three, four");
    EXPECT_EQ(utf8(text_of(select_first(doc.root(), Selector::parse("i")), U" ")), "");
    EXPECT_EQ(utf8(text_of(select_first(doc.root(), Selector::parse("u")), U" ")), "");
}

TEST(Document, StaysUsableAfterAMove) {
    Document first = Document::parse("<b>слово</b>");
    Document moved = std::move(first);
    EXPECT_EQ(utf8(text_of(moved.root(), U" ")), "слово");
    Document other = Document::parse("<i>x</i>");
    // Move assignment onto a Document that already holds a tree: the old tree must give way to the
    // new one.
    other = std::move(moved);
    EXPECT_EQ(utf8(text_of(other.root(), U" ")), "слово");
}

// Elements past the cap are kept, at the cap, with their text, and what follows the deep
// part lands where it belongs.
TEST(DeepNesting, AHundredThousandLevelsAreCappedAndKeepTheirContent) {
    constexpr std::size_t LEVELS = 100'000;
    for (const char* tag : {"span", "div", "b"}) {
        SCOPED_TRACE(tag);
        const std::string open = std::string("<") + tag + " class=nagolos>";
        const std::string close = std::string("</") + tag + ">";
        const Document doc = Document::parse("<p>before</p>" + repeat(open, LEVELS) + "deep" +
                                             repeat(close, LEVELS) + "<p id=after>after</p>");
        EXPECT_LE(element_depth(doc), Document::MAX_DEPTH);
        EXPECT_EQ(utf8(text_of(doc.root(), U" ")), "before deep after");
        const Node after = select_first(doc.root(), Selector::parse("#after"));
        ASSERT_TRUE(after);
        EXPECT_EQ(after.parent().tag_name(), "body");  // the closing tags still closed
        const std::vector<Node> kept = select_all(doc.root(), Selector::parse(tag));
        // The count proves that the depth cap moves elements and drops none; the last one in
        // document order still holds the text.
        EXPECT_EQ(kept.size(), LEVELS);
        EXPECT_TRUE(kept.back().has_class("nagolos"));
        EXPECT_EQ(utf8(text_of(kept.back(), U"")), "deep");
    }
}

// At the cap the innermost open elements move up with what they hold: a small structure
// deep down comes through whole, and the text keeps its order.
TEST(DeepNesting, AtTheCapASmallStructureStaysWhole) {
    // html and body are the first two levels.
    for (std::size_t extra : {0, 1, 2, 3, 17, 300}) {
        SCOPED_TRACE(extra);
        // html and body take two levels and the divs MAX_DEPTH - 3 + extra, so the i element
        // stands at level MAX_DEPTH + extra as written. With extra 0 it just fits, and u and s go
        // one and two levels over; 17 and 300 start well past the cap.
        const std::string deep = repeat("<div>x", Document::MAX_DEPTH - 3 + extra);
        const Document doc =
            Document::parse(deep + "<i id=a>one<u id=b>two<s id=c>three</s></u>four</i>five");
        const Node a = select_first(doc.root(), Selector::parse("#a"));
        const Node b = select_first(doc.root(), Selector::parse("#b"));
        const Node c = select_first(doc.root(), Selector::parse("#c"));
        ASSERT_TRUE(a && b && c);
        EXPECT_LE(element_depth(doc), Document::MAX_DEPTH);
        // Parents are compared as well, since a flattened structure would have the same text.
        EXPECT_EQ(b.parent(), a);
        EXPECT_EQ(c.parent(), b);
        EXPECT_EQ(utf8(text_of(a, U" ")), "one two three four");
        EXPECT_EQ(utf8(text_of(doc.root(), U"")),
                  repeat("x", Document::MAX_DEPTH - 3 + extra) + "onetwothreefourfive");
    }
}

TEST(DeepNesting, UnclosedElementsAreCappedToo) {
    const Document doc = Document::parse(repeat("<span>", 100'000) + "x");
    EXPECT_LE(element_depth(doc), Document::MAX_DEPTH);
    EXPECT_EQ(utf8(text_of(doc.root(), U"")), "x");
}

// An ordinary page, sloppy parts included, repeated so that any drift would add up: every
// entry keeps its structure.
TEST(Document, OrdinaryPagesKeepEveryEntry) {
    // Tags inside the title, the style and the scripts are text and must not become elements. The
    // last script holds <script></script> inside <!-- -->, where the inner end tag does not close
    // the outer script; a parser that stopped there would leak the rest into the page.
    std::string page =
        "<!DOCTYPE html><html lang=uk><head><meta charset=utf-8><title>Слово <b></title>"
        "<link rel=stylesheet href=/a.css><style>div > p { color: red }</style>"
        "<script>var s = '<div><span>'; if (a < b && c > d) {}</script>"
        "<script><!-- document.write('<script></script>'); --></script></head><body>"
        "<!--[if IE]><div><![endif]--><form action=/index.php><input name=swrd>"
        "<select name=x><option>a<option selected>b<optgroup><option>c</select></form>"
        "<svg width=10><use href=#i/><path d='M0 0'/><g><circle r=1 /></g></svg>";
    constexpr std::size_t ENTRIES = 600;
    for (std::size_t i = 0; i < ENTRIES; ++i) {
        // Each entry ends with a b that is not closed and has an i and a b closed in the wrong
        // order, so formatting carried over from one entry to the next would pile up over the 600
        // repeats.
        page +=
            "<div class=entry><h4 class='text-uppercase'><b>сл<span class=nagolos>о</span>во"
            "</b><audio src=//a.mp3></audio></h4><p>one<p>two <b>bold</b> <i>it<b>both</i></b>"
            "<ul><li>a<li>b <a href=/x>link</a><li>c</ul><dl><dt>t<dd>d<dt>t2</dl>"
            "<table><tr><td>1<td><b>2<tr><td>3</table><br/><img src=x.png/>"
            "<ruby>ка<rt>ka</ruby><p>x <b>unclosed</div>";
    }
    page += "</body></html>";
    const Document doc = Document::parse(page);
    const std::vector<Node> stress = select_all(doc.root(), Selector::parse("span.nagolos"));
    ASSERT_EQ(stress.size(), ENTRIES);
    EXPECT_EQ(select_all(doc.root(), Selector::parse("audio")).size(), ENTRIES);
    EXPECT_EQ(select_all(doc.root(), Selector::parse("h4.text-uppercase")).size(), ENTRIES);
    // One leaked level per entry would take the depth past 600.
    EXPECT_LT(element_depth(doc), 64u);
    // The first and the last entry must look alike; the word comes together from сл, о and во,
    // with the о inside the span.
    for (const Node n : {stress.front(), stress.back()}) {
        EXPECT_EQ(n.parent().tag_name(), "b");
        EXPECT_EQ(utf8(text_of(n.parent(), U"")), "слово");
    }
}

// A well-formed page is parsed where it stands: an empty body may come without any data.
TEST(PageBytes, AnEmptyBodyWithoutDataIsAnEmptyPage) {
    // The default string_view has a null data pointer, the other a valid one; both have length 0.
    for (const std::string_view body : {std::string_view(), std::string_view("", 0)}) {
        const Document doc = parse_page(body, "text/html; charset=utf-8");
        EXPECT_EQ(text_of(doc.root(), U" "), U"");
    }
}

TEST(PageBytes, NulBytesAndInvalidUtf8EndAsWellFormedText) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs, where a plain literal would end at the first. Malformed bytes
    // stand in text, a comment, a script and an element, and 55296 is 0xD800 in decimal, so that
    // surrogate is written both ways.
    const std::string body = "<p title='a\0b'>сл\0ово \xFF\xFE end<!--c\0\xC0-->"s +
                             "<script>x\0y\xE2\x82</script><b>\xF0\x9F</b>"s +
                             // References that name no character, nor a scalar value.
                             "<i>&#xD800;&#55296;&#0;&#x110000;&#x7FFFFFFF;&#xDFFF;x</i></p>"s;
    const Document doc = parse_page(body, "text/html");
    bool saw_replacement = false;
    walk(doc.root(), [&](Node n) {
        const std::string_view text = n.text();
        EXPECT_EQ(text.find('\0'), std::string_view::npos);
        EXPECT_TRUE(is_valid_utf8(text)) << testing::PrintToString(std::string(text));
        saw_replacement = saw_replacement || text.find("\uFFFD") != std::string_view::npos;
        if (const auto title = n.attribute("title")) {
            EXPECT_TRUE(is_valid_utf8(*title));
        }
        return n.is_element() || n.is_document();
    });
    EXPECT_TRUE(saw_replacement);
    const std::u32string text = text_of(doc.root(), U" ");
    // сл and end stand next to the bad bytes and must survive; what the NUL between сл and ово
    // turns into is left open.
    EXPECT_NE(text.find(U"сл"), std::u32string::npos);
    EXPECT_NE(text.find(U"end"), std::u32string::npos);
}

}  // namespace
}  // namespace lirvanto::html

namespace lirvanto::html {
namespace {

// What a reader of the page never sees is gone before anything reads the tree.
TEST(PageBytes, LineEndsBecomeLfAndInvisibleCharactersLeaveTheTexts) {
    // Texts and attributes follow different rules: line ends are unified in both, but the soft
    // hyphen stays in the title. In the row with CR, NUL and LF the NUL must not part the pair, or
    // two line ends would come out instead of one.
    const struct {
        const char* name;
        std::string html;
        std::string text;   // text_of the p, with the empty separator
        std::string title;  // its title attribute
    } cases[] = {
        {"CR LF and lone CR", "<p title=\"a\r\nb\rc\">x\r\ny\rz\r\n\r\n</p>", "x\ny\nz\n\n",
         "a\nb\nc"},
        {"CR, NUL, LF", std::string("<p title=t>x\r") + '\0' + "\ny</p>", "x\ny", "t"},
        {"soft hyphen", "<p title=\"с\u00ADл\">сло\u00ADво</p>", "слово", "с\u00ADл"},
        {"soft hyphen as a reference", "<p title=t>сло&shy;во сло&#173;во</p>", "слово слово", "t"},
        {"zero-width space and joiners", "<p title=t>с\u200Bл\u200Cо\u200Dв&zwj;о</p>", "слово",
         "t"},
        {"word joiner and BOM", "<p title=t>сл\u2060ов\uFEFFо</p>", "слово", "t"},
        {"only invisible", "<p title=t>\u00AD\u200B</p>", "", "t"},
        {"controls among long runs of text",
         "<p title=t>\tabcdefgh\x01ijklmnop\x1Fqr\nстуфхцчш\x0Bщслово\u200Bслово</p>",
         "\tabcdefghijklmnopqr\nстуфхцчшщсловослово", "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Document doc = Document::parse(c.html);
        const Node p = select_first(doc.root(), Selector::parse("p"));
        ASSERT_TRUE(p);
        // Node texts are joined as they stand. text_of trims its pieces, so it would hide the line
        // ends that the first row expects after z.
        std::string raw;
        walk(p, [&](Node n) {
            raw += n.text();
            return n.is_element();
        });
        EXPECT_EQ(raw, c.text);
        EXPECT_EQ(p.attribute("title").value_or(""), c.title);
    }
    // Comments too: the primary source reads them as text.
    const Document doc = Document::parse("<p><!--a\r\nb\u00ADc--></p>");
    EXPECT_EQ(select_first(doc.root(), Selector::parse("p")).first_child().text(), "a\nbc");
}

// Texts are read 16 and 8 bytes at a time: each character is tried at every offset of such
// blocks, amid ASCII, Cyrillic and kept controls, and next to a dropped one. Texts are
// well-formed UTF-8 by then.
TEST(PageBytes, TextsLoseTheSameCharactersAtEveryOffset) {
    // Kept pieces sit right next to dropped ranges: U+FDCF and U+FDF0 around U+FDD0 to U+FDEF,
    // U+200A and U+200E around the zero-width characters, U+1FFFD before U+1FFFE. CR is kept at
    // this level, although a parsed text holds LF in its place.
    const struct {
        std::string piece;
        bool dropped;
    } cases[] = {
        {"\x01", true},       {"\x1F", true},    {"\u00AD", true},      {"\u200B", true},
        {"\u200D", true},     {"\u2060", true},  {"\uFEFF", true},      {"\uFDD0", true},
        {"\uFDEF", true},     {"\uFFFE", true},  {"\uFFFF", true},      {"\U0001FFFE", true},
        {"\U0010FFFF", true}, {"\t", false},     {"\n", false},         {"\f", false},
        {"\r", false},        {"\x7F", false},   {"\u00A0", false},     {"\u00AC", false},
        {"\u200A", false},    {"\u200E", false}, {"\u2061", false},     {"\uFDCF", false},
        {"\uFDF0", false},    {"\uFFFD", false}, {"\U0001F600", false}, {"\U0001FFFD", false},
        {"\u2014", false},
    };
    for (const std::string_view filler : {"a", "д", "\n "}) {
        for (const auto& c : cases) {
            for (std::size_t before = 0; before < 40; ++before) {
                // With the two-byte fillers an odd count is overshot by one: 5 gives three д,
                // which is 6 bytes. The odd offsets come from the filler a. Going up to 39 covers
                // more than two 16-byte blocks.
                std::string head;
                while (head.size() < before) head += filler;
                for (const auto& [tail, visible_tail] :
                     {std::pair<std::string, std::string>{"", ""},
                      {"x", "x"},
                      {"\u200Bсловослово", "словослово"},
                      {"\x01\u00AD\u200B\t\u00AD\n", "\t\n"},
                      {"словословослово", "словословослово"}}) {
                    const std::string text = head + c.piece + tail;
                    SCOPED_TRACE(testing::PrintToString(text));
                    const std::string expected = head + (c.dropped ? "" : c.piece) + visible_tail;
                    std::string out = "<";
                    append_visible(out, text);
                    EXPECT_EQ(out, "<" + expected);
                }
            }
        }
    }
}

TEST(Document, StopsAtItsElementCapAndKeepsWhatCameBefore) {
    const Document doc = Document::parse(
        "<p id=first>x</p>" + repeat("<br>", Document::MAX_ELEMENTS + 10) + "<p id=last>y</p>");
    const Node first = select_first(doc.root(), Selector::parse("#first"));
    EXPECT_TRUE(first);
    EXPECT_FALSE(select_first(doc.root(), Selector::parse("#last")));
    EXPECT_LE(select_all(doc.root(), Selector::parse("br")).size(), Document::MAX_ELEMENTS);
    // What was read whole, and what was still open at the cut.
    EXPECT_EQ(doc.cut(), CutReason::elements);
    // Whole means finished before the cut. first was, while the body and the document were still
    // open.
    EXPECT_TRUE(doc.is_whole(first));
    EXPECT_FALSE(doc.is_whole(first.parent()));  // the body
    EXPECT_FALSE(doc.is_whole(doc.root()));
    EXPECT_EQ(describe(CutReason::elements), "the page was cut at 500,000 elements");
}

TEST(Document, AWholePageIsWholeEverywhere) {
    const Document doc = Document::parse("<p id=a>x</p><div>");
    EXPECT_FALSE(doc.cut());
    EXPECT_TRUE(doc.is_whole(doc.root()));
    // The div has no end tag, but the end of input closes it: a missing tag is no cut.
    EXPECT_TRUE(doc.is_whole(select_first(doc.root(), Selector::parse("div"))));
}

// Past the attribute cap the attributes the sources and the selectors read are kept.
TEST(Document, KeepsClassIdSrcAndHrefPastTheAttributeCap) {
    std::string tag = "<audio";
    // a0 to a1499 run past the cap, as the missing a1200 shows, so what is written after them is
    // kept for its name alone. title is not one of the four names and is dropped.
    for (int i = 0; i < 1500; ++i) tag += " a" + std::to_string(i);
    const Document doc = Document::parse(tag + " class=nagolos id=x src=/a.mp3 href=/b title=t>");
    const Node audio = select_first(doc.root(), Selector::parse("audio"));
    ASSERT_TRUE(audio);
    EXPECT_TRUE(audio.has_class("nagolos"));
    EXPECT_EQ(audio.attribute("id"), "x");
    EXPECT_EQ(audio.attribute("src"), "/a.mp3");
    EXPECT_EQ(audio.attribute("href"), "/b");
    EXPECT_TRUE(audio.attribute("a0"));
    EXPECT_FALSE(audio.attribute("a1200"));
    EXPECT_FALSE(audio.attribute("title"));
    // Dropped attributes do not count as a cut of the page.
    EXPECT_FALSE(doc.cut());
}

// Elements under the element cap can still carry millions of attributes and texts; the
// node cap bounds them together.
TEST(Document, StopsAtItsNodeCapAndKeepsWhatCameBefore) {
    // The test reckons 18 nodes for each b. MAX_NODES / 16 of them need 18/16 of the cap, an
    // eighth too many, so the cut falls inside the run and before last.
    const Document doc =
        Document::parse("<p id=first>x</p>" +
                        repeat("<b a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8>x", Document::MAX_NODES / 16) +
                        "<p id=last>y</p>");
    EXPECT_TRUE(select_first(doc.root(), Selector::parse("#first")));
    EXPECT_FALSE(select_first(doc.root(), Selector::parse("#last")));
    EXPECT_EQ(doc.cut(), CutReason::nodes);
    const std::size_t elements = select_all(doc.root(), Selector::parse("b")).size();
    EXPECT_LE(elements * 18, Document::MAX_NODES);
    // With at most MAX_NODES / 18 kept, this lower bound leaves a narrow band and catches a tree
    // thrown away at the cut.
    EXPECT_GT(elements, Document::MAX_NODES / 20) << "the tree kept what fitted";
}

}  // namespace
}  // namespace lirvanto::html
