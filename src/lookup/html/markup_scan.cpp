#include "lookup/html/markup_scan.h"

#include <cstring>

#include "lookup/text/ascii.h"

namespace lirvanto::html::detail {

void StartTagScan::end_tag_name() {
    const std::string_view name(tag_name_, std::min(tag_name_length_, sizeof tag_name_));
    if (tag_name_length_ > sizeof tag_name_) return;
    if (name == "script" || name == "style") {
        raw_text_ = true;
        raw_text_name_ = name == "script" ? "script" : "style";
    }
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
