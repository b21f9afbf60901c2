#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lookup/html.h"
#include "lookup/lookup_result.h"

namespace lirvanto {

// The primary site's search page for `word`.
std::string primary_address(std::u32string_view word);

// Reads a primary search page: the letter wrapped in class "nagolos" is the stress, and
// an <audio> in the headword's <h4> (else the first on the page) is the recording.
std::optional<LookupResult> extract_primary(const html::Document& page);

// Requests and reads the page. A request failure prints "HTTP error: ..." on standard
// output and gives nothing; a fault while reading the page is thrown to the caller.
std::optional<LookupResult> fetch_from_primary_dictionary(std::u32string_view word);

}  // namespace lirvanto
