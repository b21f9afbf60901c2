#include "lookup/html/markup_scan.h"

#include <cstring>

#include "lookup/text/ascii.h"

namespace lirvanto::html::detail {

void StartTagScan::end_tag_name() {
    if (tag_name_length_ > sizeof tag_name_) return;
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
    const std::size_t dashes = page.find("-->", at + 2);
    const std::size_t bang = page.find("--!>", at + 2);
    if (bang < dashes) return bang + 4;
    return dashes == std::string_view::npos ? page.size() : dashes + 3;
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
