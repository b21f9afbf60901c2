#pragma once

#include <optional>

#include "lookup/html/html.h"
#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// A response's page and what a source read from it: the page tells why a reading found
// nothing when it was cut.
struct PageResult {
    html::Document page;
    std::optional<LookupResult> result;
};

}  // namespace lirvanto
