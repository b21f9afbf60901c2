#include "lookup/html/page.h"

#include "lookup/html/charset.h"

namespace lirvanto {

html::Document parse_page(std::string_view body, std::string_view content_type,
                          html::TreeObserver* observer) {
    // Most pages are well-formed UTF-8 already: the parser reads them where they are.
    std::string decoded;
    return html::Document::parse(
        decode_page_view(body, charset_from_content_type(content_type), decoded), observer);
}

}  // namespace lirvanto
