/*
 * Converts text between UTF-16 and code points, and maps code point positions to UTF-16 ones. Both
 * directions replace what they can't carry instead of failing, one replacement character for each
 * bad unit or code point.
 */
#include "app/window/qt_text.h"

#include <algorithm>

#include "lookup/text/text.h"

namespace lirvanto {

namespace {

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Surrogates and values above 0x10FFFF count as 1, because to_qstring writes a single U+FFFD for
// them; the two must agree or positions drift.
int utf16_units(char32_t c) { return c >= 0x10000 && c <= 0x10FFFF ? 2 : 1; }

}  // namespace

std::u32string to_u32(const QString& text) {
    std::u32string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // The bounds test comes before text[i + 1] is read, so a high surrogate at the very end
        // falls through to the replacement branch.
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (is_surrogate(u)) {
            out.push_back(REPLACEMENT_CHARACTER);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

QString to_qstring(std::u32string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char32_t c : text) {
        if (c > 0x10FFFF || is_surrogate(c)) {
            out.append(QChar(static_cast<char16_t>(REPLACEMENT_CHARACTER)));
        } else if (c >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return out;
}

std::string to_utf8(const QString& text) { return u32_to_utf8(to_u32(text)); }

// An index past the end gives the full length. For U+1F5E3 followed by 'a', index 1 gives 2 and
// index 5 gives 3.
int utf16_position(std::u32string_view text, std::size_t code_points) {
    int position = 0;
    const std::size_t end = std::min(code_points, text.size());
    for (std::size_t i = 0; i < end; ++i) position += utf16_units(text[i]);
    return position;
}

}  // namespace lirvanto
