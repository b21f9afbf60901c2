#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lookup/html.h"
#include "lookup/lookup_result.h"

namespace lirvanto {

// The fallback site's entry page for `word`, the word being one path segment.
std::string fallback_address(std::u32string_view word);

// Reads a fallback entry page, where stressed forms carry U+0301 in the text itself.
std::optional<LookupResult> extract_fallback(const html::Document& page);

// Requests and reads the page. A request failure prints "HTTP error (slovnyk.me): ..." on
// standard output and gives nothing; a fault while reading the page is thrown.
std::optional<LookupResult> fetch_from_fallback_dictionary(std::u32string_view word);

}  // namespace lirvanto
