#include "lookup/page.h"

#include "lookup/charset.h"

namespace lirvanto {

html::Document parse_page(std::string_view body, std::string_view content_type) {
    return html::Document::parse(decode_page(body, charset_from_content_type(content_type)));
}

}  // namespace lirvanto
