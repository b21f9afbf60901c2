// From the whole results log to the deck's notes: which rows count, which are skipped,
// and what each note's fields say.
#include "records/anki/anki_notes.h"

#include <gtest/gtest.h>

#include "records/history_log.h"

namespace lirvanto::anki {
namespace {

const std::string HEAD = "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n";

TEST(WholeResultsLog, ReadsEveryRowOldestFirstAndCountsTheBrokenOnes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> inputs;
        std::size_t skipped;
    };
    const Case cases[] = {
        {"CR LF rows", HEAD + "a,а\u0301,0\r\nb,б,1\r\n", {"a", "b"}, 0},
        {"LF rows, no mark, last line without an ending", "a,x,0\nb,y,", {"a", "b"}, 0},
        {"mixed endings and blank lines", HEAD + "a,x,0\n\r\nb,y,1\r\n\n", {"a", "b"}, 0},
        {"a broken quote", HEAD + "a,x,0\r\n\"b,y,1\r\nc,z,2\r\n", {"a"}, 1},
        {"fields that do not parse",
         HEAD + "one,field\r\nn,n,1.5\r\nq\"q,q,1\r\n\xFF,x,1\r\nok,ok,1\r\n",
         {"ok"},
         4},
        {"a header that is no first row", "a,x,0\r\n" + HEAD.substr(3), {"a"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WholeResultsLog log = parse_whole_results_log(c.bytes);
        std::vector<std::string> inputs;
        for (const LoggedLookup& row : log.rows) inputs.push_back(row.input);
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(log.skipped_rows, c.skipped);
    }
}

TEST(SelectNotes, SkipsRowsWhoseIndexIsNoLetterOfTheWord) {
    const std::vector<LoggedLookup> rows = {
        {"слово", "сло\u0301во", 2},     // good
        {"мама", "мама", std::nullopt},  // no index
        {"кіт", "кі\u0301т", -1},        // negative
        {"дім", "дім\u0301", 3},         // past the end
        {"вода", "во\u0301да", 3},       // not where the mark stands
        {"рука", "рука", 1},             // no mark at all
        {"ліс", "лі\u0301с\u0301", 1},   // two marks
        {"a b", "a\u0301 b", 0},         // good, with a space in it
        {"a b", "a \u0301b", 1},         // the mark on a space
    };
    const NoteSelection selection = select_notes(rows, 2, "results.csv");
    ASSERT_EQ(selection.notes.size(), 2u);
    EXPECT_EQ(selection.notes[0].word, "сло\u0301во");
    EXPECT_EQ(selection.notes[1].word, "a\u0301 b");
    EXPECT_EQ(selection.skipped_rows, 2u + 7u);
}

TEST(SelectNotes, OneNotePerAccentedFormWithItsInputsAndOtherStresses) {
    const std::vector<LoggedLookup> rows = {
        {"руки", "рука\u0301", 3}, {"Рука", "рука\u0301", 3},   {"рука", "рука\u0301", 3},
        {"руки", "рука\u0301", 3}, {"замок", "за\u0301мок", 1}, {"замок", "замо\u0301к", 3},
        {"ру́ку", "рука\u0301", 3},
    };
    const NoteSelection selection = select_notes(rows, 0, "results_slovnyk.csv");
    ASSERT_EQ(selection.notes.size(), 3u);
    const AnkiNote& hand = selection.notes[0];
    EXPECT_EQ(hand.word, "рука\u0301");
    EXPECT_EQ(hand.plain, "рука");
    EXPECT_EQ(hand.index, "3");
    // Рука and рука are the headword itself; руки and ру́ку say why the card is рука́.
    EXPECT_EQ(hand.input, "руки, ру́ку");
    EXPECT_EQ(hand.other_stresses, "");
    EXPECT_EQ(hand.source, "results_slovnyk.csv");
    EXPECT_EQ(hand.stressed, "рук<span style=\"color:#d00000\"><u>а</u></span>");
    EXPECT_EQ(selection.notes[1].other_stresses, "замо\u0301к");
    EXPECT_EQ(selection.notes[2].other_stresses, "за\u0301мок");
    EXPECT_EQ(selection.notes[1].input, "");
    EXPECT_EQ(selection.skipped_rows, 0u);
}

TEST(StressedHtml, EscapesTheTextAroundTheRedLetter) {
    EXPECT_EQ(stressed_html(U"<a&\"", 1),
              "&lt;<span style=\"color:#d00000\"><u>a</u></span>&amp;&quot;");
}

}  // namespace
}  // namespace lirvanto::anki
