// The history's rows against a plain list that does the same the slow way: every row in
// its place and every word found at its row, through additions, moves to the top, rows
// added below and the dropping of empty slots that many moves bring.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>
#include <vector>

#include "app/commands/history_rows.h"

namespace lirvanto::test {
namespace {

HistoryRows::Row row(const QString& word) { return {{word, {}}, word + QStringLiteral("!")}; }

class HistoryRowsTest : public ::testing::Test {
  protected:
    // Looks `word` up again, as the history does: its row, if any, goes to the top.
    void add(const QString& word) {
        if (const auto listed = rows.find(word)) rows.erase(*listed);
        rows.push_newest(row(word));
        expected.erase(std::remove(expected.begin(), expected.end(), word), expected.end());
        expected.insert(expected.begin(), word);
    }

    void expect_same() {
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(rows[i].entry.input, expected[i]) << "row " << i;
            ASSERT_EQ(rows[i].text, expected[i] + "!");
            ASSERT_EQ(rows.find(expected[i]), i);
        }
        std::vector<QString> visited;
        rows.for_each([&](const HistoryRows::Row& r) { visited.push_back(r.entry.input); });
        EXPECT_EQ(visited, expected) << "visited newest first";
    }

    HistoryRows rows;
    std::vector<QString> expected;
};

TEST_F(HistoryRowsTest, RowsKeepTheOrderOfTheirLastLookupThroughManyMoves) {
    std::mt19937 random(26);
    // Few words and many lookups: most are moves, which leave enough empty slots behind
    // for them to be dropped several times.
    for (int i = 0; i < 6000; ++i) {
        add(QStringLiteral("слово%1").arg(random() % 60));
        if (i % 500 == 0) expect_same();
    }
    expect_same();
    EXPECT_FALSE(rows.find(QStringLiteral("слово60")));
}

TEST_F(HistoryRowsTest, AWordIsFoundAsIsSameWordComparesIt) {
    add(QStringLiteral("замок"));
    add(QStringLiteral("слово"));
    // Case, a stress mark and a Latin look-alike make no other word.
    EXPECT_EQ(rows.find(QStringLiteral("Слово")), 0u);
    EXPECT_EQ(rows.find(QStringLiteral("за\u0301мок")), 1u);
    EXPECT_EQ(rows.find(QStringLiteral("зaмок")), 1u);  // Latin a
    EXPECT_FALSE(rows.find(QStringLiteral("замки")));
}

TEST_F(HistoryRowsTest, RowsAddedBelowStandUnderThisRunsRows) {
    add(QStringLiteral("а"));
    add(QStringLiteral("б"));
    rows.push_oldest({row(QStringLiteral("в")), row(QStringLiteral("г"))});
    expected.insert(expected.end(), {QStringLiteral("в"), QStringLiteral("г")});
    expect_same();
    add(QStringLiteral("г"));
    add(QStringLiteral("д"));
    expect_same();
}

}  // namespace
}  // namespace lirvanto::test
