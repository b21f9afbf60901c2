// Extraction against the bare parse within one process, the way the program parses: warm
// caches and allocator, one page after another. Each round runs a few of one and then a
// few of the other on the same page, in turn first, so that the machine's other work
// falls on both alike, and times each with the thread's own processor time. The first of
// each few is not counted: right after the other kind, the allocator's free lists are
// shaped by the other's tree, which is neither's own case (one parse interleaved with the
// other gives either side up to a fifth more or less). Prints the medians of the times
// and the median of the rounds' ratios:
//   lirvanto_extraction_floor primary|fallback FILE [ROUNDS]
// The bare parse is libxml2's HTML parser with its own tree builder (as
// lirvanto_bare_parse); the extraction is what follows a response: decoding the body,
// our parse, the source's reading and freeing the tree.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bare_parse.h"
#include "page_file.h"
#include "page_generator.h"

namespace {

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

bool extract(const std::string& page, lirvanto::bench::Site site) {
    return lirvanto::bench::read_site_page(site, page).has_value();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string site = argc > 1 ? argv[1] : "";
    if (argc < 3 || argc > 4 || (site != "primary" && site != "fallback")) {
        std::cerr << "usage: lirvanto_extraction_floor primary|fallback FILE [ROUNDS]\n";
        return 2;
    }
    const std::optional<std::string> page = lirvanto::bench::read_page_file(argv[2]);
    if (!page) {
        std::cerr << "lirvanto_extraction_floor: cannot read " << argv[2] << "\n";
        return 1;
    }
    const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 31;
    const auto which =
        site == "primary" ? lirvanto::bench::Site::primary : lirvanto::bench::Site::fallback;
    bool found = extract(*page, which);  // warms both up
    lirvanto::bench::bare_parse(*page);
    constexpr int RUNS_OF_ONE_KIND = 4;  // the first of them not counted
    std::vector<double> extraction, bare, ratios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> round_extraction, round_bare;
        for (int turn = 0; turn < 2; ++turn) {
            const bool bare_now = (turn == 0) == (round % 2 == 0);
            for (int run = 0; run < RUNS_OF_ONE_KIND; ++run) {
                const double start = thread_cpu_ms();
                if (bare_now) {
                    lirvanto::bench::bare_parse(*page);
                } else {
                    found = extract(*page, which) && found;
                }
                if (run > 0)
                    (bare_now ? round_bare : round_extraction).push_back(thread_cpu_ms() - start);
            }
        }
        extraction.insert(extraction.end(), round_extraction.begin(), round_extraction.end());
        bare.insert(bare.end(), round_bare.begin(), round_bare.end());
        ratios.push_back(median(round_extraction) / median(round_bare));
    }
    // The ratio within each round, where the machine's state falls on both alike: the
    // machine drifts between rounds, and a ratio of the overall medians would take it in.
    std::printf("extraction %.2f ms, bare parse %.2f ms: %.3fx%s\n", median(extraction),
                median(bare), median(ratios), found ? "" : " (the source found nothing)");
    return 0;
}
