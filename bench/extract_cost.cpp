// One extraction of a generated page, for counting instructions under callgrind:
//   valgrind --tool=callgrind --instr-atstart=no lirvanto_extract_cost primary 204800
// Only decode + parse + walk + free is counted; making the page is not.

#include <valgrind/callgrind.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "lookup/html/html.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "page_generator.h"

int main(int argc, char** argv) {
    lirvanto::html::set_parse_time_limit(false);  // callgrind slows the parser down
    using namespace lirvanto;
    const std::string source = argc > 1 ? argv[1] : "";
    if (argc != 3 || (source != "primary" && source != "fallback")) {
        std::cerr << "usage: lirvanto_extract_cost primary|fallback BYTES\n";
        return 2;
    }
    const auto site = source == "primary" ? bench::Site::primary : bench::Site::fallback;
    const std::string body = bench::make_page(site, std::strtoull(argv[2], nullptr, 10));

    CALLGRIND_START_INSTRUMENTATION;
    std::optional<LookupResult> result;
    {
        constexpr std::string_view CONTENT_TYPE = "text/html; charset=utf-8";
        result = (site == bench::Site::primary ? read_primary_page(body, CONTENT_TYPE)
                                               : read_fallback_page(body, CONTENT_TYPE))
                     .result;
    }
    CALLGRIND_STOP_INSTRUMENTATION;

    if (result != bench::expected_result(site)) {
        std::cerr << "unexpected result\n";
        return 1;
    }
    std::cout << body.size() << " bytes\n";
    return 0;
}
