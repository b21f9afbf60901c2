#include "lookup/html/markup_scan.h"

#include <cstring>

#include "lookup/text/ascii.h"

namespace lirvanto::html::detail {

void StartTagScan::find_text_element() {
    // Most tags are none of them: their first letter says so.
    const char first = tag_name_[0];
    if (first != 's' && first != 't' && first != 'x' && first != 'i' && first != 'n' &&
        first != 'p')
        return;
    const std::string_view name(tag_name_, tag_name_length_);
    for (const std::string_view text_element : {"script", "style", "textarea", "title", "xmp",
                                                "iframe", "noembed", "noframes", "plaintext"}) {
        if (name == text_element) text_element_ = text_element;
    }
}

std::size_t text_element_end(std::string_view page, std::size_t from,
                             std::string_view text_element) {
    if (text_element == "plaintext") return page.size();
    return std::min(raw_text_end(page, from, page.size(), text_element), page.size());
}

std::size_t comment_end(std::string_view page, std::size_t at) {
    // One pass to the first end of either kind: searching for each on its own would read
    // to the page's end for the kind a page never uses, at every comment.
    for (std::size_t dashes = page.find("--", at + 2); dashes != std::string_view::npos;
         dashes = page.find("--", dashes + 1)) {
        const std::string_view after = page.substr(dashes + 2);
        if (after.starts_with(">")) return dashes + 3;
        if (after.starts_with("!>")) return dashes + 4;
    }
    return page.size();
}

std::size_t raw_text_end(std::string_view page, std::size_t from, std::size_t limit,
                         std::string_view name) {
    for (std::size_t at = from; at < limit;) {
        const void* lt = std::memchr(page.data() + at, '<', limit - at);
        if (!lt) return std::string_view::npos;
        at = offset_of(lt, page.data());
        if (at + 2 + name.size() <= page.size() && page[at + 1] == '/' &&
            ascii_lower_equals(page.substr(at + 2, name.size()), name))
            return at;
        ++at;
    }
    return std::string_view::npos;
}

}  // namespace lirvanto::html::detail
