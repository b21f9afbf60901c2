#include "lookup/sources/headword.h"

#include <algorithm>

#include "lookup/text/text.h"

namespace lirvanto::headword {

using html::Node;

ContainerNames container_names(const html::Names& names) {
    return {names.of("b"), names.of("strong"), names.of("span"), names.of("div")};
}

Reading read(Node container, std::size_t kept_at_most) {
    Reading reading;
    std::size_t counted = 0;  // how much of chars has been looked at for kept characters
    std::size_t kept = 0;
    html::walk(container, [&](Node n) {
        if (reading.cut) return false;
        ++reading.nodes_visited;
        if (n.is_element() && n.has_class(STRESS_CLASS)) {
            // Its text is read too: nested stress elements would otherwise cost far more
            // than the visits counted.
            const std::u32string text = html::text_of(n, U"", &reading.nodes_visited);
            if (!text.empty()) reading.stresses.emplace_back(n, reading.chars.size());
            reading.chars.append(text);
        } else if (n.is_element() || n.is_document()) {
            return true;
        } else {
            append_utf8_as_u32(reading.chars, n.text());
        }
        if (kept_at_most != NO_LIMIT) {
            // White space is trailing junk too.
            for (; counted < reading.chars.size(); ++counted)
                if (!is_trailing_junk(reading.chars[counted])) ++kept;
            reading.cut = kept > kept_at_most;
        }
        return false;
    });
    return reading;
}

Cleaned::Cleaned(std::u32string_view chars) {
    const std::u32string trimmed = _clean_headword_text(chars);
    while (leading_ < trimmed.size() && is_white_space(trimmed[leading_])) ++leading_;
    plain_ = _to_lower_keep_uk(
        collapse_spaced_capitals(std::u32string_view(trimmed).substr(leading_), removed_runs_));
    std::size_t removed = 0;
    for (const auto& [begin, end] : removed_runs_) {
        removed_before_run_.push_back(removed);
        removed += end - begin;
    }
}

int Cleaned::index_of(std::size_t position) const {
    position -= std::min(position, leading_);
    // The runs that begin in front of the letter: all but the last lie wholly before it.
    const auto after = std::lower_bound(removed_runs_.begin(), removed_runs_.end(), position,
                                        [](const std::pair<std::size_t, std::size_t>& run,
                                           std::size_t p) { return run.first < p; });
    if (after != removed_runs_.begin()) {
        const auto last = static_cast<std::size_t>(after - removed_runs_.begin()) - 1;
        const auto& [begin, end] = removed_runs_[last];
        position -= removed_before_run_[last] + (std::min(end, position) - begin);
    }
    return static_cast<int>(std::min(position, plain_.size() - 1));
}

}  // namespace lirvanto::headword
