#include "lookup/fetch.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
    PageResult (*read_page)(std::string_view body, std::string_view content_type);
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

// A gone page (404, 410) is a word the site does not know; the fallback site answers so.
SiteFailure::Kind failure_kind(const http::Error& e) {
    switch (e.kind()) {
        case http::Error::Kind::connect:
        case http::Error::Kind::tls:
        case http::Error::Kind::other:
            return SiteFailure::Kind::connect;
        case http::Error::Kind::timeout:
            return SiteFailure::Kind::timeout;
        case http::Error::Kind::status:
            if (e.status() == 404 || e.status() == 410) return SiteFailure::Kind::not_found;
            return SiteFailure::Kind::unreadable;
        case http::Error::Kind::too_large:
        case http::Error::Kind::redirect:
            break;
    }
    return SiteFailure::Kind::unreadable;
}

std::optional<LookupResult> fetch_from(const Source& source, std::u32string_view word,
                                       SiteFailure& failure) {
    ReturnFreedMemory trim;  // declared first, so it runs after the response is freed
    http::Response response;
    try {
        response = http::get_page(source.address(word), PAGE_USER_AGENT, PAGE_TIMEOUT_SECONDS);
    } catch (const http::Error& e) {
        print_failure(source, e.what());
        failure = {failure_kind(e), e.what()};
        return std::nullopt;
    }
    trim.page_bytes = response.body.size();
    PageResult read = source.read_page(response.body, response.content_type);
    failure = SiteFailure{};
    if (read.result) return std::move(read.result);
    // A page cut short is a failed request when it gave nothing: the reason is printed.
    if (read.page.cut()) {
        const std::string reason = html::describe(*read.page.cut());
        print_failure(source, reason);
        failure = {SiteFailure::Kind::unreadable, reason};
    } else {
        failure = {SiteFailure::Kind::not_found, "HTTP status " + std::to_string(response.status) +
                                                     ": no stress information on the page"};
    }
    return std::move(read.result);
}

}  // namespace

std::optional<LookupResult> fetch_from_site(Site site, std::u32string_view word,
                                            SiteFailure& failure) {
    static const Source primary{primary_address, "HTTP error", read_primary_page};
    static const Source fallback{fallback_address,
                                 std::string("HTTP error (") + FALLBACK_SITE_LABEL + ")",
                                 read_fallback_page};
    return fetch_from(site == Site::primary ? primary : fallback, word, failure);
}

std::optional<LookupResult> fetch_from_primary_dictionary(std::u32string_view word) {
    SiteFailure ignored;
    return fetch_from_site(Site::primary, word, ignored);
}

std::optional<LookupResult> fetch_from_fallback_dictionary(std::u32string_view word) {
    SiteFailure ignored;
    return fetch_from_site(Site::fallback, word, ignored);
}

}  // namespace lirvanto
