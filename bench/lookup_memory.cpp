// Memory kept after one lookup of a large page: each size in a fresh process, which serves
// the primary site's page of that size over loopback HTTPS and looks it up on a thread of
// its own, as the window's lookup worker does. The resident set is read before the lookup
// (after a 20 KB one, so the libraries and the worker's arena are there already) and one
// second after it.
//   lirvanto_lookup_memory [BYTES...]   (default: 20 KiB, 1 MiB, 4 MiB, 8 MiB)
// prints, for each size, the resident set before and after and what the lookup left.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/prepare.h"
#include "page_generator.h"
#include "support/https_server.h"
#include "support/test_certificates.h"

namespace lirvanto::bench {
namespace {

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The word names the page's size: "20480" gets a page of at least 20 KiB.
void serve_pages(test::HttpsServer& server) {
    server.server().Get("/index.php", [](const httplib::Request& req, httplib::Response& res) {
        const std::size_t bytes = std::strtoull(req.get_param_value("swrd").c_str(), nullptr, 10);
        // A type in capitals passes by the test server's own Brotli compression.
        res.set_content(make_page(Site::primary, bytes), "Text/HTML; charset=utf-8");
    });
}

bool look_up_on_a_thread(std::size_t bytes) {
    bool found = false;
    std::thread worker([&] {
        std::u32string query;
        for (char c : std::to_string(bytes)) query.push_back(static_cast<char32_t>(c));
        found = fetch_from_primary_dictionary(query).has_value();
    });
    worker.join();
    return found;
}

int child(std::size_t bytes, int port, const std::string& ca_file) {
    http::TestTransport t;
    t.connect_to = {"slovnyk.ua:443:127.0.0.1:" + std::to_string(port)};
    t.ca_file = ca_file;
    http::set_test_transport(t);
    prepare_lookup();
    if (!look_up_on_a_thread(20 << 10)) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = resident_kb();
    const bool found = look_up_on_a_thread(bytes);  // a page the caps cut gives nothing
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long after = resident_kb();
    std::printf("%ld %ld %d\n", before, after, found ? 1 : 0);
    return 0;
}

}  // namespace
}  // namespace lirvanto::bench

int main(int argc, char** argv) {
    using namespace lirvanto::bench;
    if (argc == 5 && std::string(argv[1]) == "--child")
        return child(std::strtoull(argv[2], nullptr, 10), std::atoi(argv[3]), argv[4]);
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    // The largest just under the body cap, which the generated page overshoots a little.
    if (sizes.empty()) sizes = {20u << 10, 1u << 20, 4u << 20, (8u << 20) - (64u << 10)};
    lirvanto::test::HttpsServer server;
    serve_pages(server);
    server.start();
    for (const std::size_t bytes : sizes) {
        const std::optional<ChildRun> run =
            run_self({"--child", std::to_string(bytes), std::to_string(server.port()),
                      lirvanto::test::TestCertificates::get().ca_file},
                     1);
        long before = 0, after = 0;
        int found = 0;
        if (!run || !run->succeeded ||
            std::sscanf(run->output.c_str(), "%ld %ld %d", &before, &after, &found) != 3) {
            std::cerr << "lirvanto_lookup_memory: the lookup of " << bytes << " bytes failed\n";
            return 1;
        }
        std::printf("page %8zu B  before %7.1f MB  after %7.1f MB  kept %+6.1f MB%s\n", bytes,
                    before / 1024.0, after / 1024.0, (after - before) / 1024.0,
                    found ? "" : "  (no result)");
    }
    return 0;
}
