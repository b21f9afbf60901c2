#include "lookup/page.h"

#include "lookup/charset.h"

namespace lirvanto {

html::Document parse_page(std::string_view body, std::string_view content_type) {
    const std::string charset = charset_from_content_type(content_type);
    // Most pages are well-formed UTF-8 already: the parser reads them where they are.
    if (const auto as_is = page_as_is(body, charset)) return html::Document::parse(*as_is);
    return html::Document::parse(decode_page(body, charset));
}

}  // namespace lirvanto
