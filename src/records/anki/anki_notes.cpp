/*
 * Turns logged lookups into the notes of a deck. select_notes() goes over the rows twice in
 * effect: first it checks each row and merges those with the same accented form, then it builds
 * the notes, when all forms sharing a plain spelling are known and can be listed on each other's
 * cards.
 */
#include "records/anki/anki_notes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "lookup/text/text.h"

namespace lirvanto::anki {

namespace {

// Escapes the same four characters as html_text(), but takes a code point, since stressed_html()
// counts letters and not bytes.
void append_escaped(std::string& html, char32_t c) {
    switch (c) {
        case U'&':
            html += "&amp;";
            break;
        case U'<':
            html += "&lt;";
            break;
        case U'>':
            html += "&gt;";
            break;
        case U'"':
            html += "&quot;";
            break;
        default:
            append_utf8(html, c);
    }
}

// The plain form of a logged row whose index names the letter its U+0301 follows.
std::optional<std::u32string> checked_plain(const LoggedLookup& row) {
    if (!row.accent_index || *row.accent_index < 0) return std::nullopt;
    const std::u32string accented = utf8_to_u32(row.accented);
    std::u32string plain = remove_stress_marks(accented);
    const auto index = static_cast<std::size_t>(*row.accent_index);
    if (index >= plain.size() || !is_word_char(plain[index])) return std::nullopt;
    // Putting the mark back must give the logged form exactly. за́мок with index 1 passes; with
    // index 3 it would give замо́к, so the row is refused.
    if (_insert_combining_acute(plain, *row.accent_index) != accented) return std::nullopt;
    return plain;
}

// Keeps the order of first appearance.
void add_distinct(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

// A note while the rows are gathered.
struct Gathered {
    std::u32string plain;
    int index = 0;
    std::string accented;
    std::vector<std::string> inputs;
};

}  // namespace

// `index` counts code points of `plain`. An index past the end marks nothing.
std::string stressed_html(std::u32string_view plain, std::size_t index) {
    std::string html;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i == index) html += "<span style=\"color:#d00000\"><u>";
        append_escaped(html, plain[i]);
        if (i == index) html += "</u></span>";
    }
    return html;
}

NoteSelection select_notes(const std::vector<LoggedLookup>& rows_oldest_first,
                           std::size_t unparsed_rows, std::string_view source) {
    NoteSelection selection;
    selection.skipped_rows = unparsed_rows;
    std::vector<Gathered> gathered;
    std::unordered_map<std::string, std::size_t> by_accented;
    std::map<std::u32string, std::vector<std::string>> forms_of_plain;
    for (const LoggedLookup& row : rows_oldest_first) {
        std::optional<std::u32string> plain = checked_plain(row);
        if (!plain) {
            ++selection.skipped_rows;
            continue;
        }
        // The stored value is the position the new entry is about to take, so the push below must
        // happen exactly when `added` is true. Positions stay valid when the vector grows, where
        // pointers would not.
        auto [it, added] = by_accented.try_emplace(row.accented, gathered.size());
        if (added) {
            gathered.push_back({*plain, *row.accent_index, row.accented, {}});
            add_distinct(forms_of_plain[*plain], row.accented);
        }
        // A typed form that is only the headword in other letter case or with the mark
        // says nothing the card does not show.
        const std::u32string typed = _to_lower_keep_uk(remove_stress_marks(utf8_to_u32(row.input)));
        if (typed != *plain) add_distinct(gathered[it->second].inputs, row.input);
    }
    selection.notes.reserve(gathered.size());
    for (const Gathered& g : gathered) {
        std::vector<std::string> others;
        // For за́мок and замо́к, both under замок, each note lists the other one.
        for (const std::string& form : forms_of_plain[g.plain]) {
            if (form != g.accented) others.push_back(form);
        }
        // The values follow the member order of AnkiNote. Only the stressed form is HTML already;
        // the others are plain text and are escaped when the package is written.
        selection.notes.push_back({g.accented,
                                   stressed_html(g.plain, static_cast<std::size_t>(g.index)),
                                   u32_to_utf8(g.plain), std::to_string(g.index), joined(g.inputs),
                                   joined(others), std::string(source)});
    }
    return selection;
}

}  // namespace lirvanto::anki
