/*
 * Feeds the history list to Qt's views, with HistoryRows as the store. Both add functions turn
 * entries into rows through row_of, which builds the display text once, so data() only hands it
 * out. Changes to the store sit between the begin and end calls that announce their row numbers,
 * which keeps the views in step.
 */
#include "app/commands/history_model.h"

#include <unordered_set>
#include <utility>

#include "app/window/qt_text.h"
#include "app/window/window_texts.h"
#include "lookup/text/word_form.h"

namespace lirvanto {

namespace {

HistoryRows::Row row_of(HistoryEntry entry) {
    // Built before the return moves `entry` away.
    QString text = texts::history_row(to_qstring(entry.result.accented), entry.input,
                                      is_same_word(entry.result.plain, to_u32(entry.input)));
    return {std::move(entry), std::move(text)};
}

}  // namespace

void HistoryModel::add_newest(HistoryEntry entry) {
    // A word looked up again moves up, with what it gave this time.
    if (const std::optional<std::size_t> listed = rows_.find(entry.input)) {
        const int row = static_cast<int>(*listed);
        beginRemoveRows({}, row, row);
        rows_.erase(*listed);
        endRemoveRows();
    }
    // The removal has to be finished by now: Qt's row changes do not nest.
    beginInsertRows({}, 0, 0);
    rows_.push_newest(row_of(std::move(entry)));
    endInsertRows();
}

void HistoryModel::add_oldest(std::vector<HistoryEntry> entries) {
    std::vector<HistoryRows::Row> added;
    // Words taken from this batch, which find() cannot see before push_oldest().
    std::unordered_set<std::u32string> words;
    for (HistoryEntry& entry : entries) {
        // The newest row of a word stands for it.
        if (rows_.find(entry.input) || !words.insert(comparable_word(to_u32(entry.input))).second)
            continue;
        added.push_back(row_of(std::move(entry)));
    }
    // An empty batch would announce a range that ends before it starts.
    if (added.empty()) return;
    const int first = rowCount();
    // Both ends are inclusive: 3 rows added below 5 are rows 5 to 7.
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    rows_.push_oldest(std::move(added));
    endInsertRows();
}

const HistoryEntry* HistoryModel::entry(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    return &rows_[static_cast<std::size_t>(row)].entry;
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (!index.isValid() || index.parent().isValid() || index.column() != 0) return {};
    if (index.row() >= rowCount()) return {};
    return rows_[static_cast<std::size_t>(index.row())].text;
}

}  // namespace lirvanto
