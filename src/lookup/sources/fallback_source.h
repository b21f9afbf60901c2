#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lookup/html/html.h"
#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// The fallback site's entry page for `word`, the word being one path segment.
std::string fallback_address(std::u32string_view word);

// Reads a fallback entry page, where stressed forms carry U+0301 in the text itself.
std::optional<LookupResult> extract_fallback(const html::Document& page);

}  // namespace lirvanto
