#include "lookup/html/markup_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvanto::html::detail {
namespace {

struct TagRead {
    std::size_t end = 0;  // where the read stopped
    bool ended = false;
    int names = 0;
    std::string tag_name;
    std::string text_element;

    bool operator==(const TagRead&) const = default;
};

void PrintTo(const TagRead& r, std::ostream* os) {
    *os << "{end " << r.end << (r.ended ? ", ended" : "") << ", " << r.names << " names, "
        << r.tag_name << ", " << r.text_element << "}";
}

// Reads the tag (what follows its "<") that starts at `from` of `page` in two pieces, split
// at `split`.
TagRead read_split(const std::string& page, std::size_t from, std::size_t split) {
    StartTagScan scan;
    TagRead r;
    const auto on_name = [&] {
        ++r.names;
        return true;
    };
    r.end = scan.read(page, from, split, on_name);
    if (!scan.ended()) r.end = scan.read(page, r.end, page.size(), on_name);
    r.ended = scan.ended();
    r.tag_name = scan.tag_name();
    r.text_element = scan.text_element();
    return r;
}

// A tag is read the same whole and in two pieces split anywhere: the parse's budget reads
// it a piece at a time, as the parser is handed the page.
TEST(StartTagScan, ReadsTagsTheSameWholeAndInPieces) {
    const std::string long_value =
        "a t=\"" + std::string(70, 'y') + "'>\" u='" + std::string(130, '"') + "' v>";
    const std::string indented = "div" + std::string(40, ' ') + "\t\n\r\f" + std::string(20, '\n') +
                                 "class=x" + std::string(33, '\t') + ">";
    const struct {
        std::string tag;
        TagRead whole;
    } cases[] = {
        {"div>", {4, true, 0, "div", ""}},
        {"span class=\"a>b\" id=x>", {22, true, 2, "span", ""}},
        {"SCRIPT type=text/javascript>", {28, true, 1, "script", "script"}},
        {"a b c d/e=f g = \"h\" i='j>'>", {27, true, 6, "a", ""}},
        {"textarea/>", {10, true, 0, "textarea", "textarea"}},
        {"TextArea\nname=t>", {16, true, 1, "textarea", "textarea"}},
        {"averyveryverylongname x>", {24, true, 1, "averyveryv", ""}},
        {"styles>", {7, true, 0, "styles", ""}},
        {"x \"quoted-name\">", {16, true, 1, "x", ""}},
        {"p =a>", {5, true, 1, "p", ""}},
        {"img src=a/b.png alt=>", {21, true, 2, "img", ""}},
        {"div title=\"abc", {14, false, 1, "div", ""}},
        {"Xmp>", {4, true, 0, "xmp", "xmp"}},
        {"iframe\tsrc='x'\f>", {16, true, 1, "iframe", "iframe"}},
        {"plaintext", {9, false, 0, "plaintext", ""}},
        // Indented attributes, in runs longer than the 16 bytes taken at once; a vertical
        // tab is no white space in a tag.
        {indented, {indented.size(), true, 1, "div", ""}},
        // Values longer than those blocks, holding the other quote and ">".
        {long_value, {long_value.size(), true, 3, "a", ""}},
        {"a" + std::string(20, ' ') + "\v" + std::string(20, ' ') + "b>", {44, true, 2, "a", ""}},
    };
    // Tags are read 64 bytes at a time where the page has them: each is read at offsets
    // around those blocks' edges, and with the page going on past it or ending with it.
    for (const auto& c : cases) {
        for (const std::size_t before : {0, 1, 40, 63, 64, 100}) {
            for (const bool page_goes_on : {false, true}) {
                if (page_goes_on && !c.whole.ended) continue;
                const std::string page =
                    std::string(before, 'x') + c.tag + (page_goes_on ? std::string(90, '=') : "");
                TagRead whole = c.whole;
                whole.end += before;
                for (std::size_t split = before; split <= before + c.tag.size(); ++split) {
                    SCOPED_TRACE(c.tag + " after " + std::to_string(before) + " split at " +
                                 std::to_string(split));
                    EXPECT_EQ(read_split(page, before, split), whole);
                }
            }
        }
    }
}

TEST(StartTagScan, StopsJustAfterTheNameThatIsRefused) {
    const std::string tag = "a b c d/e=f g>";
    for (int allowed = 0; allowed < 5; ++allowed) {
        StartTagScan scan;
        int names = 0;
        const std::size_t at = scan.read(tag, 0, tag.size(), [&] { return names++ < allowed; });
        EXPECT_EQ(at, tag.find("bcdeg"[allowed]) + 1);
        EXPECT_FALSE(scan.ended());
    }
}

}  // namespace
}  // namespace lirvanto::html::detail
