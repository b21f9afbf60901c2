#pragma once

// What bounds a parse besides the tree's depth: the caps on the tree's size, and the
// budget for the parser's searches of its own stack. Used by html_parser.cpp only.

#include <libxml/tree.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lookup/html/markup_scan.h"

namespace lirvanto::html::detail {

// The processor time the calling thread has used, in seconds: the work of other threads,
// a second lookup's among them, does not count against a parse.
double thread_cpu_seconds();

// The tree holds at most Document::MAX_ELEMENTS elements (comments and processing
// instructions count as elements) and Document::MAX_NODES nodes of any kind (attributes
// and texts too, so that elements heavy with attributes cannot make the tree outgrow the
// elements' bound).
class NodeCaps {
  public:
    // Counts `count` more nodes; false once they would exceed the cap.
    bool take_nodes(std::size_t count);
    // Counts one more element that brings `count` nodes; false once it would exceed a cap.
    bool take_element(std::size_t count);
    bool elements_full() const;

  private:
    std::size_t elements_ = 0;
    std::size_t nodes_ = 0;
};

// The parser looks for an end tag's element through its whole stack of open elements;
// tens of thousands of end tags that match nothing, against a deep stack, would cost
// minutes. An end tag the parser has read (its position is behind the parser's) that
// closed nothing searched the whole stack, whose depth is ours to know: it is charged
// that depth, and past a budget proportional to the page's length the parse stops. End
// tags that close elements cost no more than the elements they close. The attributes of
// one start tag, each of which the parser compares with all before it, are charged to
// the same budget, before the parser is handed them: their names only, as values are
// never compared, whatever their length.
class MarkupBudget {
  public:
    // `page` is all the parser will read.
    explicit MarkupBudget(std::string_view page);
    // The dictionary the parser interns its names in.
    void use_dict(xmlDictPtr dict) { dict_ = dict; }

    // An element of that (interned) name is in the tree: its end tags can close one.
    void note_element(const xmlChar* name) {
        element_names_.try_emplace(name, element_names_.size());
    }

    // Charges what the parser has done up to `position` of the page, of which `fed` bytes
    // have been handed over; `open_names` is its stack of open elements. `closing` says
    // whether this is an element's end: one that comes where an end tag ends was closed
    // by it.
    void account(std::size_t position, std::size_t fed, bool closing,
                 const std::vector<const xmlChar*>& open_names) {
        position = std::min(position, fed);
        while (marks_head_ < marks_.size()) {
            const Mark mark = marks_[marks_head_];
            if (mark.end_tag_end == 0) {
                if (mark.at >= position) break;
                // A misplaced <body> is looked for among all open elements too.
                charge(std::max<std::size_t>(open_names.size(), 1));
            } else {
                if (mark.end_tag_end > position) break;  // not read through yet
                if (end_tag_pending_) settle_end_tag(open_names);
                end_tag_pending_ = true;
                end_tag_at_ = mark.at;
                end_tag_end_ = mark.end_tag_end;
                end_tag_names_known_ = element_names_.size();
            }
            drop_mark();
        }
        if (!end_tag_pending_) return;
        if (end_tag_end_ != position) {
            settle_end_tag(open_names);
        } else if (closing) {
            end_tag_pending_ = false;  // it closed an element: it costs nothing
        }
    }

    // How much of the `n` bytes after `fed` to hand the parser: all of them unless, at
    // their worst (every end tag searching the whole stack of `depth`, as deep as their
    // start tags can make it), they would overrun the budget; then only as much as fits,
    // and one byte at least. The parser does what it has been given even after it is
    // stopped, so this keeps the work past the budget small. A start tag whose names
    // would overrun the budget is handed over up to the name that would; exhausted() then
    // says the parse is to stop once the parser has read that far.
    std::size_t affordable(std::size_t fed, std::size_t n, std::size_t depth);

    // Whether the budget is spent: the parse is to stop.
    bool spent() const { return searched_ > budget_; }
    bool exhausted() const { return exhausted_; }

  private:
    void charge(std::uint64_t cost) { searched_ += cost; }
    std::uint64_t left() const;
    // Charges the pending end tag, which closed nothing.
    void settle_end_tag(const std::vector<const xmlChar*>& open_names);
    const xmlChar* end_tag_name_at(std::size_t at, std::size_t names_known) const;

    std::string_view page_;
    xmlDictPtr dict_ = nullptr;
    // The names of the elements built so far, interned, each with how many names came
    // before it.
    std::unordered_map<const xmlChar*, std::size_t> element_names_;
    std::uint64_t searched_ = 0;
    bool exhausted_ = false;
    std::uint64_t budget_;

    // The end tags and <body> start tags the scan ahead found and account() has not come
    // to yet, in page order: where each "<" stands and where an end tag ends (0 for a
    // <body>). The scan of what the parser has read is the scan ahead's, kept.
    struct Mark {
        std::size_t at;
        std::size_t end_tag_end;
    };
    // Those before marks_head_ are done with; they are dropped now and then, not one by one,
    // and often enough that the vector stays small: freeing a block of 64 KB or more in the
    // middle of a parse has the allocator sort all the small blocks freed so far.
    std::vector<Mark> marks_;
    std::size_t marks_head_ = 0;
    // Notes the end tag whose "<" is at `at`, outside comments, text and tags.
    void mark_end_tag(std::size_t at) {
        // The first ">" after one end tag's name is the next one's too while it lies ahead
        // of it: a page of end tags without one is read through once, not at each.
        if (next_close_ < at + 2) {
            next_close_ = find_byte(page_, at + 2, page_.size(), '>');
            if (next_close_ == page_.size()) next_close_ = page_.size() + 1;
        }
        marks_.push_back({at, std::min(next_close_ + 1, page_.size())});
    }
    void drop_mark() {
        ++marks_head_;
        if (marks_head_ == marks_.size()) {
            marks_.clear();
            marks_head_ = 0;
        } else if (marks_head_ >= 256 && marks_head_ * 2 >= marks_.size()) {
            compact_marks();
        }
    }
    void compact_marks();
    // The first ">" at or after the last end tag's name: past the page when there is none.
    std::size_t next_close_ = 0;
    // The last end tag account() came to, while it may yet close nothing: where its "<"
    // stands and where it ends, and how many element names were known then. Only an end
    // tag that closed nothing is named, from the names known when it was read: most close
    // one.
    std::size_t end_tag_at_ = 0;
    std::size_t end_tag_end_ = 0;
    std::size_t end_tag_names_known_ = 0;
    bool end_tag_pending_ = false;
    // Where the scan ahead stands: inside a start tag, or in what holds no markup (a
    // comment, the text of a script or a textarea) up to skip_to.
    struct Place {
        bool in_start_tag = false;
        StartTagScan tag;
        std::size_t skip_to = 0;

        bool inside(std::size_t at) const { return in_start_tag || at < skip_to; }
    };
    // Steps `place` over the start tag or text it stands in, from `at` up to `limit`;
    // returns where the scan goes on. `on_name` as StartTagScan::read takes it.
    template <typename OnName>
    std::size_t step_over(Place& place, std::size_t at, std::size_t limit, OnName&& on_name);

    // With the attributes of the start tag it stands in so far.
    Place ahead_;
    std::uint64_t ahead_attributes_ = 0;
};

}  // namespace lirvanto::html::detail
