#include "lookup/html/parse_limits.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <algorithm>
#include <cstring>

#include "lookup/html/html.h"
#include "lookup/text/ascii.h"

namespace lirvanto::html::detail {

namespace {

// Stack entries that the searches for stray end tags may visit: a minimum, and so many
// per byte of the page. A search of a deep stack costs about 12 ns an entry, so the worst
// 1 MB page stays under four times an ordinary one; small sloppy pages search up to five
// million entries.
constexpr std::uint64_t STACK_SEARCH_PER_BYTE = 1;
constexpr std::uint64_t STACK_SEARCH_MINIMUM = 6'000'000;

}  // namespace

double thread_cpu_seconds() {
#ifdef _WIN32
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns ticks
#else
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

bool NodeCaps::take_nodes(std::size_t count) {
    if (nodes_ + count > Document::MAX_NODES) return false;
    nodes_ += count;
    return true;
}

bool NodeCaps::take_element(std::size_t count) {
    if (elements_full() || !take_nodes(count)) return false;
    ++elements_;
    return true;
}

bool NodeCaps::elements_full() const { return elements_ >= Document::MAX_ELEMENTS; }

MarkupBudget::MarkupBudget(std::string_view page)
    : page_(page),
      budget_(STACK_SEARCH_MINIMUM +
              STACK_SEARCH_PER_BYTE * static_cast<std::uint64_t>(page.size())) {}

std::uint64_t MarkupBudget::left() const { return budget_ - std::min(searched_, budget_); }

// An end tag that closed nothing: the parser searched its stack down to the innermost
// element of that name, or all of it.
void MarkupBudget::settle_end_tag(const std::vector<const xmlChar*>& open_names) {
    std::size_t searched = 1;
    const xmlChar* name = end_tag_name_at(end_tag_at_ + 2, end_tag_names_known_);
    if (name) {
        // Our own search ends where the budget would: it costs no more than it guards.
        const std::size_t limit =
            static_cast<std::size_t>(std::min<std::uint64_t>(open_names.size(), left() + 1));
        while (searched < limit && open_names[open_names.size() - searched] != name) ++searched;
    } else {
        searched = std::max<std::size_t>(open_names.size(), 1);
    }
    charge(searched);
    end_tag_pending_ = false;
}

// The interned name of the end tag whose name starts at `at`, as the parser lower-cases
// it, or null when it is none of the first `names_known` element names.
const xmlChar* MarkupBudget::end_tag_name_at(std::size_t at, std::size_t names_known) const {
    constexpr std::size_t LONGEST = 64;
    char name[LONGEST];
    std::size_t n = 0;
    for (; at + n < page_.size(); ++n) {
        char c = page_[at + n];
        if (c == '>' || c == '/' || is_ascii_space(c)) break;
        if (n == LONGEST) return nullptr;
        name[n] = ascii_lower(c);
    }
    const xmlChar* interned =
        xmlDictExists(dict_, reinterpret_cast<const xmlChar*>(name), static_cast<int>(n));
    // The dictionary is the parser's: it holds end tags' and attributes' names too.
    if (!interned) return nullptr;
    const auto known = element_names_.find(interned);
    return known != element_names_.end() && known->second < names_known ? interned : nullptr;
}

template <typename OnName>
std::size_t MarkupBudget::step_over(Place& place, std::size_t at, std::size_t limit,
                                    OnName&& on_name) {
    if (!place.in_start_tag) return std::min(place.skip_to, limit);
    at = place.tag.read(page_, at, limit, on_name);
    if (place.tag.ended()) {
        place.in_start_tag = false;
        const std::string_view text_element = place.tag.text_element();
        if (!text_element.empty()) place.skip_to = text_element_end(page_, at, text_element);
    }
    return at;
}

void MarkupBudget::compact_marks() {
    marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(marks_head_));
    marks_head_ = 0;
}

std::size_t MarkupBudget::affordable(std::size_t fed, std::size_t n, std::size_t depth) {
    const std::uint64_t remaining = left();
    const std::size_t limit = fed + n;
    std::uint64_t starts = 0, ends = 0, attributes = 0;
    // What the bytes handed over cost at their worst: attributes + ends * (depth + starts),
    // kept as it grows.
    std::uint64_t worst = 0;
    // Each attribute name is compared with every one before it in its tag. The name that
    // would overrun the budget is not handed over.
    const auto on_name = [&] {
        if (worst + ahead_attributes_ > remaining) {
            exhausted_ = true;
            return false;
        }
        worst += ahead_attributes_;
        attributes += ahead_attributes_;
        ++ahead_attributes_;
        return true;
    };
    std::size_t at = fed;
    while (at < limit) {
        if (ahead_.inside(at)) {
            at = step_over(ahead_, at, limit, on_name);
        } else {
            const std::size_t found = find_byte(page_, at, limit, '<');
            if (found == limit) {
                at = limit;
                break;
            }
            at = found + 1;
            const char next = at < page_.size() ? page_[at] : '\0';
            if (next == '/') {
                if (at + 1 < page_.size() && is_ascii_letter(page_[at + 1])) mark_end_tag(found);
                ++ends;
                worst += depth + starts;
            } else if (is_ascii_letter(next)) {
                if ((next == 'b' || next == 'B') && found + 5 <= page_.size() &&
                    ascii_lower_equals(page_.substr(at, 4), "body"))
                    marks_.push_back({found, 0});
                ahead_.in_start_tag = true;
                ahead_.tag.restart();
                ahead_attributes_ = 0;
                ++starts;
                worst += ends;
            } else if (next == '!' && page_.substr(found, 4) == "<!--") {
                ahead_.skip_to = comment_end(page_, found);
            }
        }
        if (exhausted_ || worst > remaining) break;
    }
    charge(attributes);
    return std::max<std::size_t>(at - fed, 1);
}

}  // namespace lirvanto::html::detail
