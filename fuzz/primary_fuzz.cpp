// The primary source's reading of a page, from raw bytes, as after a request.
#include "lookup/html/page.h"
#include "lookup/sources/primary_source.h"
#include "page_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lirvanto;
    const fuzz::PageInput input = fuzz::split_page_input(data, size);
    const html::Document page = parse_page(input.body, input.content_type);
    const auto result = extract_primary(page);
    // The page read as it is parsed gives what the walk of its tree gives.
    if (read_primary_page(input.body, input.content_type).result != result)
        fuzz::fail("reading the page as parsed and by a walk differ");
    if (result) {
        fuzz::check_result(*result);
        if (result->audio_url && !result->audio_url->starts_with("https://") &&
            result->audio_url->find(':') == std::string::npos)
            fuzz::fail("a relative recording address was not resolved");
    }
    return 0;
}
