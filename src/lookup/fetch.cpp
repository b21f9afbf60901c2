#include "lookup/fetch.h"

#include <cstddef>
#include <cstdio>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "lookup/html/page.h"
#include "lookup/net/http.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "lookup/sources/site_settings.h"

namespace lirvanto {

namespace {

// What tells the two sites apart in a lookup: where the page is, how a failure is
// introduced on standard output, and how the page is read.
struct Source {
    std::string (*address)(std::u32string_view word);
    std::string failure_prefix;
    std::optional<LookupResult> (*extract)(const html::Document& page);
};

// From this size on, the page's tree and text leave the lookup thread's heap holding tens
// of megabytes it no longer uses; glibc keeps freed memory for reuse and gives it back to
// the system only when asked. Below it, the trim would cost more than it returns.
constexpr std::size_t TRIM_AFTER_BYTES = 256u << 10;

// Gives the memory freed after a large page back to the system once the page, its tree
// and its text are gone, however the reading ended, so that the idle window does not keep
// the largest page's size for the rest of the run.
class ReturnFreedMemory {
  public:
    ReturnFreedMemory() = default;
    ReturnFreedMemory(const ReturnFreedMemory&) = delete;
    ReturnFreedMemory& operator=(const ReturnFreedMemory&) = delete;
    ~ReturnFreedMemory() {
#ifdef __GLIBC__
        if (page_bytes >= TRIM_AFTER_BYTES) malloc_trim(0);
#endif
    }
    std::size_t page_bytes = 0;
};

void print_failure(const Source& source, const std::string& description) {
    std::printf("%s: %s\n", source.failure_prefix.c_str(), description.c_str());
    std::fflush(stdout);
}

std::optional<LookupResult> fetch_from(const Source& source, std::u32string_view word) {
    ReturnFreedMemory trim;  // declared first, so it runs after the response is freed
    http::Response response;
    try {
        response = http::get_page(source.address(word), PAGE_USER_AGENT, PAGE_TIMEOUT_SECONDS);
    } catch (const http::Error& e) {
        print_failure(source, e.what());
        return std::nullopt;
    }
    trim.page_bytes = response.body.size();
    const html::Document page = parse_page(response.body, response.content_type);
    std::optional<LookupResult> result = source.extract(page);
    // A page cut short is a failed request when it gave nothing: the reason is printed.
    if (!result && page.cut()) print_failure(source, html::describe(*page.cut()));
    return result;
}

}  // namespace

std::optional<LookupResult> fetch_from_primary_dictionary(std::u32string_view word) {
    static const Source primary{primary_address, "HTTP error", extract_primary};
    return fetch_from(primary, word);
}

std::optional<LookupResult> fetch_from_fallback_dictionary(std::u32string_view word) {
    static const Source fallback{fallback_address,
                                 std::string("HTTP error (") + FALLBACK_SITE_LABEL + ")",
                                 extract_fallback};
    return fetch_from(fallback, word);
}

}  // namespace lirvanto
