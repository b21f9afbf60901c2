#pragma once

// The other stresses a page gives the result's letters: a homonym of another stress
// (за́мок, замо́к), or a second permitted stress of the same word.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/html/html.h"
#include "lookup/sources/headword.h"
#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// Collects the forms for one result: a reading is kept when its letters are the
// result's and its stressed letter is neither the result's nor one kept before, so that
// no form is the result's accented or a repeat.
class OtherStresses {
  public:
    explicit OtherStresses(const LookupResult& result) : result_(result) {}

    void offer(std::u32string_view plain, std::optional<int> accent_index);
    bool full() const { return forms_.size() >= LookupResult::MAX_OTHER_ACCENTED; }
    std::vector<std::u32string> take() { return std::move(forms_); }

  private:
    const LookupResult& result_;
    std::vector<std::u32string> forms_;
};

// The primary page: each stress element after the result's own is read in its
// container as the first one was. `first` is the reading of the first one's container,
// which is not read again. Each container is read once; once the further readings
// together have visited `node_budget` nodes, no more containers are read.
std::vector<std::u32string> primary_other_stresses(
    const std::vector<headword::StressElement>& stresses, const headword::Reading& first,
    const LookupResult& result, std::size_t node_budget);

// A text node of the page that holds U+0301: its parent, and its content, kept as the
// page was read so that the tree need not be visited again for it.
struct MarkedText {
    html::Node parent;
    std::string_view content;
};

// The fallback page: every marked token of the page's text, in page order (before the
// chosen one too), and each further mark of a token. `marked_texts` are the page's text
// nodes that hold U+0301, in document order.
std::vector<std::u32string> fallback_other_stresses(const html::Document& page,
                                                    const std::vector<MarkedText>& marked_texts,
                                                    const LookupResult& result);

}  // namespace lirvanto
