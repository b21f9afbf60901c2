#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "lookup/sources/lookup_result.h"
#include "lookup/text/text.h"

namespace lirvanto::fuzz {

// A fuzz input for a page: the first byte picks how the response declares it (a real
// charset, none, or a name no decoder knows), the rest is the body.
struct PageInput {
    std::string_view content_type;
    std::string_view body;
};

inline PageInput split_page_input(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view TYPES[] = {
        "text/html; charset=utf-8",
        "text/html; charset=windows-1251",
        "text/html; charset=koi8-u",
        "",
        "text/html; charset=x-no-such-charset",
        "text/html; charset=utf-16le",
    };
    if (size == 0) return {};
    return {TYPES[data[0] % std::size(TYPES)],
            std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// What every result must satisfy, whatever the page.
inline void check_result(const LookupResult& r) {
    if (r.accented != _insert_combining_acute(r.plain, r.accent_index))
        fail("accented is not plain with the mark after the stressed letter");
    if (r.accent_index && *r.accent_index >= static_cast<int>(r.plain.size()))
        fail("accent_index beyond plain");
    // Both must encode: the result goes to the window and the log as UTF-8.
    if (!is_valid_utf8(u32_to_utf8(r.plain))) fail("plain does not encode");
    if (r.audio_url && !is_valid_utf8(*r.audio_url)) fail("audio_url is not UTF-8");
    // Each other stress is plain with the mark after another letter, each a different one.
    if (r.other_accented.size() > LookupResult::MAX_OTHER_ACCENTED) fail("too many other stresses");
    for (std::size_t i = 0; i < r.other_accented.size(); ++i) {
        const std::u32string& form = r.other_accented[i];
        // The mark stands where the form first departs from plain (plain may hold marks).
        std::size_t differs = 0;
        while (differs < r.plain.size() && differs < form.size() &&
               form[differs] == r.plain[differs])
            ++differs;
        if (differs == 0 || form != _insert_combining_acute(r.plain, static_cast<int>(differs) - 1))
            fail("an other stress is not plain with one mark after a letter");
        if (form == r.accented) fail("an other stress repeats the result's");
        for (std::size_t j = 0; j < i; ++j) {
            if (r.other_accented[j] == form) fail("an other stress is repeated");
        }
    }
}

}  // namespace lirvanto::fuzz
