#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lookup/sources/lookup_result.h"

namespace lirvanto::tools {

// `text` as a JSON string literal: UTF-8 kept as it is, quotes, backslashes and control
// characters escaped, and any ill-formed byte sequence replaced by U+FFFD, so the output
// is always valid JSON.
std::string json_string(std::string_view text);

// {"plain":…,"accent_index":…,"accented":…,"audio_url":…,"other_accented":[…]} with
// absent values as null and an empty list when there are no other stresses, or null when
// there is no result. No line break.
std::string result_json(const std::optional<LookupResult>& result);

}  // namespace lirvanto::tools
