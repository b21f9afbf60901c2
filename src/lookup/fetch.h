#pragma once

#include <optional>
#include <string_view>

#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// Requests the primary site's search page for `word` and reads it. A request failure
// prints "HTTP error: ..." on standard output and gives nothing; a fault while reading
// the page is thrown to the caller.
std::optional<LookupResult> fetch_from_primary_dictionary(std::u32string_view word);

// The same for the fallback site's entry page; its failure line is
// "HTTP error (slovnyk.me): ...".
std::optional<LookupResult> fetch_from_fallback_dictionary(std::u32string_view word);

}  // namespace lirvanto
