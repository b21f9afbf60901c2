// Wall time and peak RSS of one whole lookup (the primary source, then the fallback as
// the lookup command asks it) in a fresh process, against each hostile response of the
// scripted TLS server at its real pace, and against pages of the largest size the body
// bound lets through. The parent serves; the child looks up and is measured.
//   lirvanto_hostile_responses [CASE...]      (no CASE: all of them)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "support/https_server.h"
#include "support/scripted_tls_server.h"
#include "support/test_certificates.h"

namespace lirvanto::bench {
namespace {

using namespace std::chrono_literals;
using Script = test::ScriptedTlsServer::Script;

// A page of `unit` repeated to just under the body bound, sent as it is.
Script page_of(const std::string& head, const std::string& unit) {
    std::string page = head;
    while (page.size() + unit.size() < http::MAX_BODY_BYTES) page += unit;
    return [page](test::ScriptedConnection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    };
}

struct Case {
    const char* name;
    Script script;
};

std::vector<Case> cases() {
    const std::string head = "<html><body>";
    std::string attributes = "<div";
    for (int i = 0; attributes.size() < 64 << 10; ++i)
        attributes += " a" + std::to_string(i) + "=x";
    return {
        {"one-byte-every-5s", test::hostile::one_byte_every(5s)},
        {"1xx-every-5s", test::hostile::informational_every(5s)},
        {"endless-chunk-extension", test::hostile::endless_chunk_extension()},
        {"endless-trailers", test::hostile::endless_trailers()},
        {"gzip-to-63MiB", test::hostile::gzip_expanding_to(63u << 20)},
        {"redirect-to-http", test::hostile::redirect_to("http://slovnyk.ua/index.php")},
        {"redirect-to-127.0.0.2", test::hostile::redirect_to("http://127.0.0.2/")},
        {"8MiB-unclosed-b", page_of(head, "<b>x")},
        {"8MiB-unclosed-a", page_of(head, "<a href=x>x")},
        {"8MiB-unclosed-q", page_of(head, "<q>x")},
        {"8MiB-unclosed-div", page_of(head, "<div>x")},
        {"8MiB-attribute-flood", page_of(head, attributes + ">")},
        {"8MiB-attributes-each-element", page_of(head, "<b a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8>")},
    };
}

int child(int port, const std::string& ca_file) {
    http::TestTransport t;
    const std::string to = "127.0.0.1:" + std::to_string(port);
    t.connect_to = {"slovnyk.ua:443:" + to, "slovnyk.me:443:" + to};
    t.ca_file = ca_file;
    http::set_test_transport(t);
    try {
        if (!fetch_from_primary_dictionary(U"слово")) fetch_from_fallback_dictionary(U"слово");
    } catch (const std::exception& e) {
        std::cout << "fault after the request: " << e.what() << "\n";
    }
    // Read here rather than from wait4(): a child started by posix_spawn inherits the
    // parent's high-water mark at exec.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) std::cerr << "peak " << std::stol(line.substr(6)) << "\n";
    return 0;
}

void measure(const Case& c) {
    test::ScriptedTlsServer server(c.script);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<ChildRun> run = run_self(
        {"--child", std::to_string(server.port()), test::TestCertificates::get().ca_file}, 2);
    if (!run) return;
    const std::string& text = run->output;
    const std::size_t at = text.rfind("peak ");
    const long peak_kb = at == std::string::npos ? -1 : std::atol(text.c_str() + at + 5);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("| %s | %.1f s | %.0f MB | %.1f MB sent |\n", c.name, seconds, peak_kb / 1024.0,
                server.bytes_sent() / 1e6);
    std::fflush(stdout);
}

}  // namespace
}  // namespace lirvanto::bench

int main(int argc, char** argv) {
    using namespace lirvanto::bench;
    if (argc == 4 && std::string(argv[1]) == "--child") return child(std::atoi(argv[2]), argv[3]);
    for (const Case& c : cases()) {
        bool wanted = argc == 1;
        for (int i = 1; i < argc; ++i) wanted = wanted || c.name == std::string(argv[i]);
        if (wanted) measure(c);
    }
    return 0;
}
