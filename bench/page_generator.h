#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lookup/sources/lookup_result.h"

namespace lirvanto::bench {

enum class Site { primary, fallback };

// A page that looks like the site's own (head with scripts and styles, navigation,
// nested blocks, comments, many spans, Cyrillic text) grown to at least `min_bytes` of
// UTF-8. The same arguments always give the same page.
std::string make_page(Site site, std::size_t min_bytes, std::uint32_t seed = 1);

// What the source must find on every generated page.
LookupResult expected_result(Site site);

}  // namespace lirvanto::bench
