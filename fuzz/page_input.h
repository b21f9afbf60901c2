#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "lookup/lookup_result.h"
#include "lookup/text.h"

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
}

}  // namespace lirvanto::fuzz
