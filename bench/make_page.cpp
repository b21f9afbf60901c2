// Writes a generated page to standard output, to try lirvanto-extract or a profiler on:
//   lirvanto_make_page primary 204800 > page.html

#include <cstdlib>
#include <iostream>
#include <string>

#include "page_generator.h"

int main(int argc, char** argv) {
    const std::string source = argc > 1 ? argv[1] : "";
    if (argc != 3 || (source != "primary" && source != "fallback")) {
        std::cerr << "usage: lirvanto_make_page primary|fallback BYTES\n";
        return 2;
    }
    const auto site =
        source == "primary" ? lirvanto::bench::Site::primary : lirvanto::bench::Site::fallback;
    std::cout << lirvanto::bench::make_page(site, std::strtoull(argv[2], nullptr, 10));
    return std::cout.flush() ? 0 : 1;
}
