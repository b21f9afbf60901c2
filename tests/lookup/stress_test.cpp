// Many lookups in a row through the one long-lived page client: each must open a
// connection of its own and leave nothing open behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "lookup/fetch.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "lookup/text/text.h"
#include "support/https_server.h"

namespace lirvanto {
namespace {

std::size_t open_descriptors() {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(LookupStress, ManyLookupsOpenAFreshConnectionEachAndLeakNone) {
    if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "needs /proc";
    test::HttpsServer server;
    std::mutex mutex;
    std::vector<int> client_ports;  // in the order the requests came
    server.server().Get("/index.php", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            client_ports.push_back(req.remote_port);
        }
        res.set_content(
            "<h4 class=\"text-uppercase\"><b>сл<span class=\"nagolos\">о</span>во</b>"
            "<audio src=\"/a.mp3\"></audio></h4>",
            "Text/HTML; charset=utf-8");
    });
    server.server().Get(
        R"(/dict/newsum/.*)", [&](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                client_ports.push_back(req.remote_port);
            }
            res.set_content("<span class=\"hword\">ма\u0301ма</span>", "Text/HTML; charset=utf-8");
        });
    server.start();
    server.route_sites();

    // The first lookup creates the client and loads what it keeps for good.
    ASSERT_TRUE(fetch_from_primary_dictionary(U"слово"));
    const std::size_t descriptors = open_descriptors();

    constexpr int LOOKUPS = 200;
    for (int i = 0; i < LOOKUPS; ++i) {
        if (i % 2 == 0) {
            const auto r = fetch_from_primary_dictionary(U"слово");
            ASSERT_TRUE(r) << i;
            ASSERT_EQ(r->accented, U"сло\u0301во") << i;
            ASSERT_EQ(r->audio_url, "https://slovnyk.ua/a.mp3") << i;
        } else {
            const auto r = fetch_from_fallback_dictionary(U"мама");
            ASSERT_TRUE(r) << i;
            ASSERT_EQ(r->accented, U"ма\u0301ма") << i;
        }
    }
    // A connection kept open would show as a descriptor, or as a request arriving from
    // the port of the one before it.
    EXPECT_LE(open_descriptors(), descriptors + 1);
    std::lock_guard lock(mutex);
    ASSERT_EQ(client_ports.size(), std::size_t{LOOKUPS + 1});
    for (std::size_t i = 1; i < client_ports.size(); ++i)
        EXPECT_NE(client_ports[i], client_ports[i - 1])
            << "request " << i << " reused a connection";
}

}  // namespace
}  // namespace lirvanto
