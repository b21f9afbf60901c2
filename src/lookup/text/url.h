#pragma once

#include <string>
#include <string_view>

namespace lirvanto::url {

// application/x-www-form-urlencoded value: RFC 3986 unreserved bytes unchanged, space as
// "+", every other byte as %XX (upper-case hex).
std::string form_encode(std::string_view utf8);

// One path segment: unreserved, sub-delims, ":" and "@" unchanged, every other byte as
// %XX, so a word can neither leave its segment nor add a query. "." and ".." are encoded
// too, so they cannot act as dot segments.
std::string encode_path_segment(std::string_view utf8);

// Percent-encodes the bytes that may not appear in a URI at all (non-ASCII, controls,
// space and "<>\"{}|\\^`"); everything else, "%" included, passes unchanged.
std::string escape_disallowed(std::string_view uri);

// The scheme of an absolute URI, lower-cased, or "" when `uri` has none.
std::string scheme_of(std::string_view uri);

// RFC 3986 section 5.2 resolution of `reference` against the absolute `base`. A
// reference that has a scheme of its own is returned unchanged.
std::string resolve(std::string_view base, std::string_view reference);

}  // namespace lirvanto::url
