#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lookup/html/html.h"
#include "lookup/html/page.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/lookup_result.h"
#include "lookup/sources/primary_source.h"
#include "lookup/text/text.h"

namespace lirvanto {

// Failures show results as readable UTF-8 rather than as code point numbers.
inline void PrintTo(const LookupResult& r, std::ostream* os) {
    *os << "{plain \"" << u32_to_utf8(r.plain) << "\", accent_index ";
    if (r.accent_index) {
        *os << *r.accent_index;
    } else {
        *os << "absent";
    }
    *os << ", accented \"" << u32_to_utf8(r.accented) << "\", audio_url ";
    if (r.audio_url) {
        *os << '"' << *r.audio_url << '"';
    } else {
        *os << "absent";
    }
    *os << ", other_accented [";
    for (std::size_t i = 0; i < r.other_accented.size(); ++i)
        *os << (i > 0 ? ", \"" : "\"") << u32_to_utf8(r.other_accented[i]) << '"';
    *os << "]}";
}

namespace test {

inline std::string utf8(std::u32string_view s) { return u32_to_utf8(s); }
inline std::u32string u32(std::string_view s) { return utf8_to_u32(s); }

inline std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out.append(piece);
    return out;
}

// A result as the tables write it: UTF-8 texts.
inline LookupResult result(std::string_view plain, std::optional<int> accent_index,
                           std::string_view accented,
                           std::optional<std::string> audio_url = std::nullopt) {
    return LookupResult{u32(plain), accent_index, u32(accented), std::move(audio_url)};
}

// The same result with the page's other stresses of its word.
inline LookupResult with_others(LookupResult r, std::initializer_list<std::string_view> others) {
    for (std::string_view form : others) r.other_accented.push_back(u32(form));
    return r;
}

// One row of a page table: the markup inside <body>, and what a source reads from it.
struct PageCase {
    const char* name;
    std::string body;
    std::optional<LookupResult> expected;
};

inline html::Document body_page(const std::string& body) {
    return html::Document::parse("<html><body>" + body + "</body></html>");
}

using Extract = std::optional<LookupResult> (*)(const html::Document&);

// A source reads a response's page as it is parsed; the same source's reading of the
// finished tree must give the same. Fails the test when they differ; returns the latter.
inline std::optional<LookupResult> read_both_ways(Extract extract, const std::string& html,
                                                  std::string_view content_type) {
    const std::optional<LookupResult> walked = extract(parse_page(html, content_type));
    const auto read_page = extract == &extract_primary ? read_primary_page : read_fallback_page;
    EXPECT_EQ(read_page(html, content_type).result, walked)
        << "read as parsed and read by a walk differ";
    return walked;
}

inline void check_page(const PageCase& c, Extract extract) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract(body_page(c.body)), c.expected) << c.body;
    read_both_ways(extract, "<html><body>" + c.body + "</body></html>", "text/html; charset=utf-8");
}

}  // namespace test
}  // namespace lirvanto
