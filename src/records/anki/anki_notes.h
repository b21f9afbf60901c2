#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/history_log.h"

namespace lirvanto::anki {

// One note of the deck, its fields as Anki shows them (UTF-8). The audio field is added
// when the package is written, from the note's sounds.
struct AnkiNote {
    std::string word;            // the accented form, with U+0301: the sort field
    std::string stressed;        // HTML: the stressed letter red and underlined
    std::string plain;           // without the mark
    std::string index;           // the stressed letter's index, counted in code points
    std::string input;           // what was typed, where it is not the headword itself
    std::string other_stresses;  // the word's other accented forms in the log
    std::string source;          // where the note came from
};

// The notes of a whole log, and how many of its rows could not become one.
struct NoteSelection {
    std::vector<AnkiNote> notes;
    std::size_t skipped_rows = 0;
};

// One note for each distinct accented form, in the order the log first has them. A row
// is skipped (and counted) when it has no index, or when its index is no letter of the
// word: negative, past its end, or not the letter the U+0301 follows. `unparsed_rows`,
// the rows the log's reader already left out, are counted in too.
NoteSelection select_notes(const std::vector<LoggedLookup>& rows_oldest_first,
                           std::size_t unparsed_rows, std::string_view source);

// `plain` as HTML with the letter at `index` in red and underlined, so that the colour is
// not the only cue.
std::string stressed_html(std::u32string_view plain, std::size_t index);

}  // namespace lirvanto::anki
