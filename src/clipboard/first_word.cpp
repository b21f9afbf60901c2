#include "clipboard/first_word.h"

#include "lookup/text.h"

namespace lirvanto {

namespace {

// Every character this function looks for lies in the Basic Multilingual Plane, so the
// text is read as UTF-16 units: a surrogate, paired or not, is simply "some other
// character" and can never be taken for a break, a word character or white space.

bool is_line_break(char16_t c) {
    switch (c) {
        case u'\n':
        case u'\r':
        case u'\u000B':
        case u'\u000C':
        case u'\u001C':
        case u'\u001D':
        case u'\u001E':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            return true;
        default:
            return false;
    }
}

// WORD_PAT's character set: А–я, Є є, І і, Ї ї, Ґ ґ, ʼ, ' and -.
bool is_word_pat_char(char16_t c) {
    return (c >= u'\u0410' && c <= u'\u044F') || c == u'\u0404' || c == u'\u0454' ||
           c == u'\u0406' || c == u'\u0456' || c == u'\u0407' || c == u'\u0457' || c == u'\u0490' ||
           c == u'\u0491' || c == u'\u02BC' || c == u'\'' || c == u'-';
}

// Stripped from both ends of a found word: space, ' " ” ‟ and ’.
bool is_word_trim_char(char16_t c) {
    return c == u' ' || c == u'\'' || c == u'"' || c == u'\u201D' || c == u'\u201F' ||
           c == u'\u2019';
}

bool is_space(char16_t c) { return is_white_space(static_cast<char32_t>(c)); }

}  // namespace

std::u16string _extract_first_word(std::u16string_view s) {
    if (s.empty()) return {};

    // Only the first line counts; the scan stops at its end, however long the rest is.
    std::size_t end = 0;
    while (end < s.size() && !is_line_break(s[end])) ++end;
    std::size_t begin = 0;
    while (begin < end && is_space(s[begin])) ++begin;
    while (end > begin && is_space(s[end - 1])) --end;
    const std::u16string_view line = s.substr(begin, end - begin);

    std::size_t run = 0;
    while (run < line.size() && !is_word_pat_char(line[run])) ++run;
    if (run < line.size()) {
        std::size_t run_end = run;
        while (run_end < line.size() && is_word_pat_char(line[run_end])) ++run_end;
        while (run < run_end && is_word_trim_char(line[run])) ++run;
        while (run_end > run && is_word_trim_char(line[run_end - 1])) --run_end;
        return std::u16string(line.substr(run, run_end - run));
    }

    // No Cyrillic run: the first white-space-separated part. The line is trimmed, so it
    // starts with that part.
    std::size_t part_end = 0;
    while (part_end < line.size() && !is_space(line[part_end])) ++part_end;
    return std::u16string(line.substr(0, part_end));
}

}  // namespace lirvanto
