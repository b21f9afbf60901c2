#pragma once

#include <QAbstractListModel>

#include <vector>

#include "app/commands/history_rows.h"

namespace lirvanto {

// The history list's rows, newest first: this run's lookups above the results log's.
// A lookup adds one row at the top, or moves its word's row there, at a cost that does
// not grow with the rows.
class HistoryModel : public QAbstractListModel {
  public:
    explicit HistoryModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // `entry` as the newest row, in place of its word's row if it had one.
    void add_newest(HistoryEntry entry);
    // `entries`, newest first, below every row, leaving out the words that have a row.
    void add_oldest(std::vector<HistoryEntry> entries);

    std::size_t size() const { return rows_.size(); }
    // The entry of `row`, or nothing for a row that is not there.
    const HistoryEntry* entry(int row) const;
    // Visits every row's entry, newest first.
    template <typename Visit>
    void for_each_entry(Visit&& visit) const {
        rows_.for_each([&](const HistoryRows::Row& row) { visit(row.entry); });
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    HistoryRows rows_;
};

}  // namespace lirvanto
