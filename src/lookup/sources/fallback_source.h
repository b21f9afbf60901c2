#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lookup/html/html.h"
#include "lookup/sources/lookup_result.h"
#include "lookup/sources/page_result.h"

namespace lirvanto {

// The fallback site's entry page for `word`, the word being one path segment.
std::string fallback_address(std::u32string_view word);

// Reads a fallback entry page, where stressed forms carry U+0301 in the text itself.
std::optional<LookupResult> extract_fallback(const html::Document& page);

// The same, from a response: its page is read as it is parsed, without a second pass over
// the finished tree.
PageResult read_fallback_page(std::string_view body, std::string_view content_type);

}  // namespace lirvanto
