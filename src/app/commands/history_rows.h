#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// One row of the history: the word as looked up and what it gave. Rows read from the
// results log have no recording address and no other stresses.
struct HistoryEntry {
    QString input;
    LookupResult result;
};

// The history's rows, newest first, one for each word, with the text each row shows.
// Adding, moving and reaching a row cost the same however many rows there are: rows are
// kept oldest first in slots that are only appended to, a row taken out leaves its slot
// empty, a tree of counts (a Fenwick tree) turns a row into its slot and back, and a hash
// from the word, as is_same_word() compares it, gives its slot.
class HistoryRows {
  public:
    struct Row {
        HistoryEntry entry;
        QString text;
    };

    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    // Row 0 is the newest; `row` < size().
    const Row& operator[](std::size_t row) const;
    // The row of the word `input` is, if it has one.
    std::optional<std::size_t> find(const QString& input) const;

    // Takes `row` out; the rows below it move up by one.
    void erase(std::size_t row);
    // Adds a row above all the others. Its word must have no row.
    void push_newest(Row row);
    // Adds rows below all the others, the first one highest. Their words must have no row.
    void push_oldest(std::vector<Row> rows);

    // Visits every row, newest first.
    template <typename Visit>
    void for_each(Visit&& visit) const {
        for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot)
            if (*slot) visit(**slot);
    }

  private:
    std::size_t slot_of(std::size_t row) const;
    std::size_t row_of(std::size_t slot) const { return live_ - 1 - live_before(slot); }
    std::size_t live_before(std::size_t slot) const;
    void append_slot(Row row);
    void uncount(std::size_t slot);
    // Lays the rows out again, oldest first, with no empty slots.
    void rebuild(std::vector<Row> oldest_first);

    std::vector<std::optional<Row>> slots_;
    // Fenwick tree over the slots, one-based: tree_[i] counts the rows in the slots
    // (i - lowbit(i), i].
    std::vector<std::size_t> tree_{0};
    std::unordered_map<std::u32string, std::size_t> slot_of_word_;
    std::size_t live_ = 0;
};

}  // namespace lirvanto
