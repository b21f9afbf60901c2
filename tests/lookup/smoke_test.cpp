/*
 * Fetches one word over HTTPS from a local server that stands in for the dictionary site, then
 * checks the stress read from the page and the request sent.
 */
#include <gtest/gtest.h>

#include "lookup/primary_source.h"
#include "lookup/text.h"
#include "support/https_server.h"

namespace lirvanto {
namespace {

TEST(PrimarySourceOverHttps, ReadsTheStressedLetterFromTheSearchPage) {
    test::HttpsServer server;
    server.server().Get("/index.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body><b>сл<span class=\"nagolos\">о</span>во</b></body></html>",
                        "text/html; charset=utf-8");
    });
    server.start();
    server.route_sites();
    const auto result = fetch_from_primary_dictionary(U"Слово");
    ASSERT_TRUE(result);
    EXPECT_EQ(u32_to_utf8(result->accented), "сло\u0301во");
    ASSERT_EQ(server.requests().size(), 1u);
    // The query is percent-encoded UTF-8 with the capital kept, %D0%A1 being С, though the result
    // is lower case.
    EXPECT_EQ(server.requests()[0].target, "/index.php?swrd=%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE");
}

}  // namespace
}  // namespace lirvanto
