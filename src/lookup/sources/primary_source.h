#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lookup/html/html.h"
#include "lookup/sources/lookup_result.h"
#include "lookup/sources/page_result.h"

namespace lirvanto {

// The primary site's search page for `word`.
std::string primary_address(std::u32string_view word);

// Reads a primary search page: the letter wrapped in class "nagolos" is the stress, and
// an <audio> in the headword's <h4> (else the first on the page) is the recording.
std::optional<LookupResult> extract_primary(const html::Document& page);

// The same, from a response.
PageResult read_primary_page(std::string_view body, std::string_view content_type);

}  // namespace lirvanto
