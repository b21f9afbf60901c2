#include "lookup/prepare.h"

#include <mutex>

#include "lookup/html/page.h"
#include "lookup/net/http.h"
#include "lookup/net/tls_warmup.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"

namespace lirvanto {

namespace {

// Small pages of both sites' shapes, one in UTF-8 and one in a legacy charset: reading
// them loads the HTML parser, the charset converters' tables and the case mapping, which
// the first real page would otherwise pay for.
constexpr const char* PRIMARY_SHAPE =
    "<html><head><meta charset=utf-8></head><body><h4 class=\"text-uppercase\"><b>"
    "\xD1\x81\xD0\xBB<span class=\"nagolos\">\xD0\xBE</span>\xD0\xB2\xD0\xBE</b>"
    "<audio src=\"//a.mp3\"></audio></h4></body></html>";
constexpr const char* FALLBACK_SHAPE =
    "<html><body><span class=hword>\xF1\xEB\xEE&#769;\xE2\xEE</span></body></html>";

void prepare() {
    try {
        http::prepare_page_client();
    } catch (...) {
        // A client that cannot be made now fails again, with its message, in the lookup.
    }
    http::warm_up_tls_library();
    try {
        extract_primary(parse_page(PRIMARY_SHAPE, "text/html; charset=utf-8"));
        extract_fallback(parse_page(FALLBACK_SHAPE, "text/html; charset=windows-1251"));
    } catch (...) {
        // Nothing is kept from these pages; a fault here shows again on a real one.
    }
}

}  // namespace

void prepare_lookup() {
    static std::once_flag once;
    std::call_once(once, prepare);
}

}  // namespace lirvanto
