#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lookup/sources/lookup_result.h"

namespace lirvanto::bench {

enum class Site { primary, fallback };

// A page that looks like the site's own (head with scripts and styles, navigation,
// nested blocks, comments, many spans, Cyrillic text) grown to at least `min_bytes` of
// UTF-8. The same arguments always give the same page.
std::string make_page(Site site, std::size_t min_bytes, std::uint32_t seed = 1);

// What the source must find on every generated page.
LookupResult expected_result(Site site);

// What follows a response from the site: its page, declared UTF-8 as the sites declare
// theirs, read as it is parsed.
std::optional<LookupResult> read_site_page(Site site, std::string_view body);

}  // namespace lirvanto::bench
