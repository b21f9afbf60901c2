// The fallback source's reading of a page, from raw bytes, as after a request.
#include "lookup/html/page.h"
#include "lookup/sources/fallback_source.h"
#include "page_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lirvanto;
    const fuzz::PageInput input = fuzz::split_page_input(data, size);
    const html::Document page = parse_page(input.body, input.content_type);
    const auto result = extract_fallback(page);
    // The page read as it is parsed gives what the walk of its tree gives.
    if (read_fallback_page(input.body, input.content_type).result != result)
        fuzz::fail("reading the page as parsed and by a walk differ");
    if (result) {
        fuzz::check_result(*result);
        if (result->audio_url) fuzz::fail("the fallback source gave a recording");
        if (result->plain.empty()) fuzz::fail("an empty headword");
        if (result->plain.find(COMBINING_ACUTE) != std::u32string::npos)
            fuzz::fail("a mark left in plain");
        // An apostrophe written as ’ belongs to a token between two letters.
        for (const char32_t c : result->plain)
            if (!is_token_char(c) && c != U'\u2019')
                fuzz::fail("plain holds a character outside the token set");
    }
    return 0;
}
