#include "clipboard/first_word.h"

#include "lookup/text/text.h"

namespace lirvanto {

namespace {

// Breaks, word characters, white space and the trim set all lie in the Basic
// Multilingual Plane, so the text is read as UTF-16 units: a surrogate is "some other
// character" and can never be taken for one of them. Only a combining mark may lie
// beyond, so a well-formed surrogate pair is decoded where a mark may stand.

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

// WORD_PAT's character set: А–я, Є є, І і, Ї ї, Ґ ґ, the three apostrophes ʼ, ' and ’,
// and -. Web pages and PDFs mostly write the Ukrainian apostrophe as ’, so п’ять is one
// word; a ’ closing a quotation is in the trim set and goes with it.
bool is_word_pat_char(char16_t c) {
    return (c >= u'\u0410' && c <= u'\u044F') || c == u'\u0404' || c == u'\u0454' ||
           c == u'\u0406' || c == u'\u0456' || c == u'\u0407' || c == u'\u0457' || c == u'\u0490' ||
           c == u'\u0491' || c == u'\u02BC' || c == u'\'' || c == u'\u2019' || c == u'-';
}

// Stripped from both ends of a found word: space, ' " ” ‟ and ’.
bool is_word_trim_char(char16_t c) {
    return c == u' ' || c == u'\'' || c == u'"' || c == u'\u201D' || c == u'\u201F' ||
           c == u'\u2019';
}

bool is_space(char16_t c) { return is_white_space(static_cast<char32_t>(c)); }

// The length in UTF-16 units of the combining mark (category Mn) at s[i], or 0.
std::size_t mark_length(std::u16string_view s, std::size_t i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                            (static_cast<char32_t>(s[i + 1]) - 0xDC00);
        return is_nonspacing_mark(cp) ? 2 : 0;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    return is_nonspacing_mark(c) ? 1 : 0;
}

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
        // A mark after a word character belongs to it: сло́во is one word, not сло. The
        // stress marks are then dropped, as the word field takes the bare word.
        std::u16string word;
        for (std::size_t i = run; i < line.size();) {
            std::size_t length = is_word_pat_char(line[i]) ? 1 : mark_length(line, i);
            if (length == 0) break;
            for (; length > 0; --length, ++i)
                if (!is_stress_mark(line[i])) word.push_back(line[i]);
        }
        std::size_t begin_kept = 0, end_kept = word.size();
        while (begin_kept < end_kept && is_word_trim_char(word[begin_kept])) ++begin_kept;
        while (end_kept > begin_kept && is_word_trim_char(word[end_kept - 1])) --end_kept;
        return word.substr(begin_kept, end_kept - begin_kept);
    }

    // No Cyrillic run: the first white-space-separated part. The line is trimmed, so it
    // starts with that part.
    std::size_t part_end = 0;
    while (part_end < line.size() && !is_space(line[part_end])) ++part_end;
    return std::u16string(line.substr(0, part_end));
}

}  // namespace lirvanto
