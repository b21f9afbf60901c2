#pragma once

// The primary page's headword around a stress element: which element holds it, what a
// walk of that element reads, and the clean-up that turns the reading into lower-case
// letters. The page's first stress element and every further one take these same steps.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lookup/html/html.h"

namespace lirvanto::headword {

// The class of the element that wraps a stressed letter.
inline constexpr std::string_view STRESS_CLASS = "nagolos";

// The elements that can hold a headword: b, strong, span and div, by the names of one
// page, for a pass over all its elements. A stress element's headword is its nearest such
// proper ancestor, else its parent.
struct ContainerNames {
    html::Name b, strong, span, div;

    // Whether an element of that tag can.
    bool holds(html::Name tag) const {
        return tag && (tag == b || tag == strong || tag == span || tag == div);
    }
};
ContainerNames container_names(const html::Names& names);

// A stress element of the page and the element that holds its headword.
struct StressElement {
    html::Node node;
    html::Node container;
};

// What the walk of a headword's container reads.
struct Reading {
    // Every text and comment node as it stands; a stress element's own text instead of
    // its children.
    std::u32string chars;
    // Each stress element the walk met whose text is not empty, in document order, with
    // where that text starts in chars.
    std::vector<std::pair<html::Node, std::size_t>> stresses;
    std::size_t nodes_visited = 0;
    // Whether the walk stopped early (see read).
    bool cut = false;
};

inline constexpr std::size_t NO_LIMIT = static_cast<std::size_t>(-1);

// Reads `container`. Once more than `kept_at_most` characters stand in the reading that
// the clean-up never removes (neither white space nor trailing punctuation or digits),
// the walk stops and the reading is cut: it can no longer clean up to a word of that
// length, and most containers hold far more than a headword.
Reading read(html::Node container, std::size_t kept_at_most = NO_LIMIT);

// A reading after the clean-up: the trailing run of white space, punctuation and digits,
// the leading white space and the spaces between spaced capitals go, and the rest is
// lower-cased.
class Cleaned {
  public:
    explicit Cleaned(std::u32string_view chars);

    const std::u32string& plain() const { return plain_; }

    // Where the letter at `position` of the reading stands in plain: the index follows its
    // letter through every step. A letter the trailing clean-up removed gives the last
    // letter. Only for a non-empty plain.
    int index_of(std::size_t position) const;

  private:
    std::u32string plain_;
    std::size_t leading_ = 0;  // white space removed at the start
    // The runs the capital collapse removed, as [begin, end) after the leading white
    // space, and the characters removed in front of each.
    std::vector<std::pair<std::size_t, std::size_t>> removed_runs_;
    std::vector<std::size_t> removed_before_run_;
};

}  // namespace lirvanto::headword
