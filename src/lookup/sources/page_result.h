#pragma once

#include <optional>
#include <string_view>

#include "lookup/html/html.h"
#include "lookup/html/page.h"
#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// A response's page and what a source read from it: the page tells why a reading found
// nothing when it was cut.
struct PageResult {
    html::Document page;
    std::optional<LookupResult> result;
};

// A source's reading of a page, told of its tree in document order (html::TreeObserver):
// as the parse builds it, or by a walk of the finished tree. It notes when the tree's
// shape changed behind it.
class PageReader : public html::TreeObserver {
  public:
    void reshaped() override { usable_ = false; }
    // Whether what it was told still holds.
    bool usable() const { return usable_; }

  private:
    bool usable_ = true;
};

// A `Reader` (a PageReader) told of the finished tree of `page`.
template <typename Reader>
Reader read_finished(const html::Document& page) {
    Reader reader;
    html::retell(page, reader);
    return reader;
}

// A response's page, parsed with a `Reader` told of the tree as it is built, and what
// `extract(page, reader)` finds in it. When the tree's shape changed behind the reader,
// a new one is told of the finished tree instead.
template <typename Reader, typename Extract>
PageResult read_as_parsed(std::string_view body, std::string_view content_type, Extract extract) {
    Reader reader;
    html::Document page = parse_page(body, content_type, &reader);
    std::optional<LookupResult> result =
        reader.usable() ? extract(page, reader) : extract(page, read_finished<Reader>(page));
    return {std::move(page), std::move(result)};
}

}  // namespace lirvanto
