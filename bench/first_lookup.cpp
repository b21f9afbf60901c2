// The first lookup of a run against the second, each pair in a fresh process, with and
// without prepare_lookup() having run first (as the program runs it once the window is
// up). The parent serves the sites over loopback HTTPS; each child routes to it, trusts a
// system-sized CA bundle and times two primary lookups of the 20 KB page.
//   lirvanto_first_lookup [RUNS]
// prints, for each mode, the medians of the first and the second lookup, their ratio, and
// how long prepare_lookup() took.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/prepare.h"
#include "lookup/sources/primary_source.h"
#include "loopback_sites.h"

namespace lirvanto::bench {
namespace {

double lookup_ms() {
    const auto start = std::chrono::steady_clock::now();
    const bool found = fetch_from_primary_dictionary(U"слово").has_value();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!found) std::exit(1);
    return ms;
}

// In the child: nothing of libcurl, the CA store or the parser is loaded yet.
int child(const std::string& mode, int port, const std::string& ca_file) {
    http::TestTransport t;
    const std::string to = "127.0.0.1:" + std::to_string(port);
    t.connect_to = {"slovnyk.ua:443:" + to, "slovnyk.me:443:" + to};
    t.ca_file = ca_file;
    http::set_test_transport(t);
    const auto start = std::chrono::steady_clock::now();
    if (mode == "prepared") prepare_lookup();
    const double preparing =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double first = lookup_ms();
    const double second = lookup_ms();
    std::printf("%.3f %.3f %.3f\n", first, second, preparing);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool run_child(const std::string& mode, double& first, double& second, double& preparing) {
    const std::optional<ChildRun> run =
        run_self({"--child", mode, std::to_string(sites().port()), system_sized_bundle()}, 1);
    return run && run->succeeded &&
           std::sscanf(run->output.c_str(), "%lf %lf %lf", &first, &second, &preparing) == 3;
}

}  // namespace
}  // namespace lirvanto::bench

int main(int argc, char** argv) {
    using namespace lirvanto::bench;
    if (argc == 5 && std::string(argv[1]) == "--child")
        return child(argv[2], std::atoi(argv[3]), argv[4]);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    for (const std::string mode : {"cold", "prepared"}) {
        std::vector<double> firsts, seconds, preparings;
        for (int i = 0; i < runs; ++i) {
            double first = 0, second = 0, preparing = 0;
            if (!run_child(mode, first, second, preparing)) {
                std::cerr << "lirvanto_first_lookup: a run failed\n";
                return 1;
            }
            firsts.push_back(first);
            seconds.push_back(second);
            preparings.push_back(preparing);
        }
        const double f = median(firsts), s = median(seconds);
        std::printf(
            "%-9s first %7.2f ms  second %7.2f ms  ratio %.2f  preparing %.1f ms  (%d runs)\n",
            mode.c_str(), f, s, f / s, median(preparings), runs);
    }
    return 0;
}
