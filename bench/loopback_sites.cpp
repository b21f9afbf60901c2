#include "loopback_sites.h"

#include <fstream>

#include "lookup/net/http.h"
#include "page_generator.h"
#include "support/test_certificates.h"

namespace lirvanto::bench {

namespace {

constexpr std::size_t PAGE_BYTES = 20 << 10;

// The test server compresses every text/* body with Brotli at its slowest setting, tens
// of milliseconds for a 20 KB page, which no real server spends per request; a type
// spelled in capitals (MIME types are case-insensitive) passes that by. The "compressed"
// page keeps it, to show the client's share of decompressing.
constexpr const char* PLAIN_TYPE = "Text/HTML; charset=utf-8";
constexpr const char* COMPRESSIBLE_TYPE = "text/html; charset=utf-8";

}  // namespace

test::HttpsServer& sites() {
    static test::HttpsServer* server = [] {
        auto* s = new test::HttpsServer();  // lives until the process ends
        static const std::string primary = make_page(Site::primary, PAGE_BYTES);
        static const std::string fallback = make_page(Site::fallback, PAGE_BYTES);
        s->server().Get("/index.php", [](const httplib::Request& req, httplib::Response& res) {
            const bool compressed = req.get_param_value("swrd") == "compressed";
            res.set_content(primary, compressed ? COMPRESSIBLE_TYPE : PLAIN_TYPE);
        });
        s->server().Get(R"(/dict/newsum/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(fallback, PLAIN_TYPE);
        });
        s->start();
        return s;
    }();
    return *server;
}

void route(const std::string& ca_file) {
    const std::string to = "127.0.0.1:" + std::to_string(sites().port());
    http::TestTransport t;
    t.connect_to = {"slovnyk.ua:443:" + to, "slovnyk.me:443:" + to};
    t.ca_file = ca_file;
    http::set_test_transport(std::move(t));
}

const std::string& test_ca() { return test::TestCertificates::get().ca_file; }

const std::string& system_sized_bundle() {
    static const std::string path = [] {
        const std::string p = test::TestCertificates::get().dir + "/system-and-test-ca.pem";
        std::ofstream out(p, std::ios::binary);
        for (const char* part : {"/etc/ssl/certs/ca-certificates.crt", test_ca().c_str()}) {
            std::ifstream in(part, std::ios::binary);
            out << in.rdbuf() << "\n";
        }
        return p;
    }();
    return path;
}

}  // namespace lirvanto::bench
