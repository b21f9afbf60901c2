#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// Why a site gave no result, as the user is told it, and the technical detail behind it
// (the HTTP client's message, the status).
struct SiteFailure {
    enum class Kind {
        none,        // the site gave a result
        not_found,   // no such page, or a page without the stress
        connect,     // no connection: name, refused, TLS
        timeout,     // connected, but no answer in time
        unreadable,  // an answer that is no page: an error status, too large, a bad redirect
    };
    Kind kind = Kind::none;
    std::string detail;
};

// Requests the primary site's search page for `word` and reads it. A request failure
// prints "HTTP error: ..." on standard output and gives nothing; a fault while reading
// the page is thrown to the caller.
std::optional<LookupResult> fetch_from_primary_dictionary(std::u32string_view word);

// The same for the fallback site's entry page; its failure line is
// "HTTP error (slovnyk.me): ...".
std::optional<LookupResult> fetch_from_fallback_dictionary(std::u32string_view word);

enum class Site { primary, fallback };

// What the two above do, telling in `failure` why it gives nothing.
std::optional<LookupResult> fetch_from_site(Site site, std::u32string_view word,
                                            SiteFailure& failure);

}  // namespace lirvanto
