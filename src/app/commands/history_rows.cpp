#include "app/commands/history_rows.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "app/window/qt_text.h"
#include "lookup/text/word_form.h"

namespace lirvanto {

namespace {

std::size_t lowbit(std::size_t i) { return i & (~i + 1); }

std::u32string key_of(const QString& input) { return comparable_word(to_u32(input)); }

// Empty slots are let grow to this many more than the rows before they are dropped, so
// that dropping them costs each lookup a constant share.
constexpr std::size_t SPARE_SLOTS = 1024;

}  // namespace

const HistoryRows::Row& HistoryRows::operator[](std::size_t row) const {
    return *slots_[slot_of(row)];
}

std::optional<std::size_t> HistoryRows::find(const QString& input) const {
    const auto found = slot_of_word_.find(key_of(input));
    if (found == slot_of_word_.end()) return std::nullopt;
    return row_of(found->second);
}

void HistoryRows::erase(std::size_t row) {
    const std::size_t slot = slot_of(row);
    slot_of_word_.erase(key_of(slots_[slot]->entry.input));
    slots_[slot].reset();
    uncount(slot);
    --live_;
    if (slots_.size() > 2 * live_ + SPARE_SLOTS) {
        std::vector<Row> rows;
        rows.reserve(live_);
        for (std::optional<Row>& kept : slots_)
            if (kept) rows.push_back(std::move(*kept));
        rebuild(std::move(rows));
    }
}

void HistoryRows::push_newest(Row row) { append_slot(std::move(row)); }

void HistoryRows::push_oldest(std::vector<Row> rows) {
    // Rare (the log's rows, once a run): laying everything out again is the simple way.
    std::reverse(rows.begin(), rows.end());
    rows.reserve(rows.size() + live_);
    for (std::optional<Row>& kept : slots_)
        if (kept) rows.push_back(std::move(*kept));
    rebuild(std::move(rows));
}

std::size_t HistoryRows::slot_of(std::size_t row) const {
    // The slot holding the (rank + 1)-th row from the oldest.
    std::size_t rank = live_ - 1 - row;
    std::size_t position = 0;
    for (std::size_t step = std::bit_floor(slots_.size()); step > 0; step >>= 1) {
        if (position + step < tree_.size() && tree_[position + step] <= rank) {
            position += step;
            rank -= tree_[position];
        }
    }
    return position;
}

std::size_t HistoryRows::live_before(std::size_t slot) const {
    std::size_t count = 0;
    for (std::size_t i = slot; i > 0; i -= lowbit(i)) count += tree_[i];
    return count;
}

void HistoryRows::append_slot(Row row) {
    const std::size_t slot = slots_.size();
    const std::size_t i = slot + 1;
    // tree_[i] covers (i - lowbit(i), i]: the rows of those slots before this one, and it.
    tree_.push_back(live_before(slot) - live_before(i - lowbit(i)) + 1);
    slot_of_word_[key_of(row.entry.input)] = slot;
    slots_.emplace_back(std::move(row));
    ++live_;
}

void HistoryRows::uncount(std::size_t slot) {
    for (std::size_t i = slot + 1; i < tree_.size(); i += lowbit(i)) --tree_[i];
}

void HistoryRows::rebuild(std::vector<Row> oldest_first) {
    slots_.clear();
    tree_.assign(1, 0);
    slot_of_word_.clear();
    live_ = 0;
    // Room to double before anything is copied again, so that the lookups after this
    // one pay for no copy of all the rows.
    const std::size_t room = 2 * oldest_first.size() + SPARE_SLOTS;
    slots_.reserve(room);
    tree_.reserve(room + 1);
    slot_of_word_.reserve(room);
    for (Row& row : oldest_first) append_slot(std::move(row));
}

}  // namespace lirvanto
