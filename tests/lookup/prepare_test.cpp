// prepare_lookup() does ahead of time what the first lookup would: it has the page client
// parse its CA store, so the first lookup does not read it again, and it has the TLS
// library go through whole handshakes.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/net/tls_warmup.h"
#include "lookup/prepare.h"
#include "lookup/sources/primary_source.h"
#include "support/https_server.h"
#include "support/test_certificates.h"

namespace lirvanto {
namespace {

TEST(PrepareLookup, TheFirstLookupUsesTheCaStoreReadAhead) {
    test::HttpsServer server;
    server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<b>сл<span class=\"nagolos\">о</span>во</b>", "text/html; charset=utf-8");
    });
    server.start();
    const std::string ca_copy = test::route_sites_to_ca_copy(server.port(), "ca-prepared.pem");

    // Callers on two threads: both return once it is done, and it is done once.
    std::thread other(prepare_lookup);
    prepare_lookup();
    other.join();
    EXPECT_TRUE(server.requests().empty()) << "preparing asked the server";

    // The bundle now trusts another CA only: a client reading it afresh would refuse.
    std::filesystem::copy_file(test::TestCertificates::get().untrusted_cert, ca_copy,
                               std::filesystem::copy_options::overwrite_existing);
    testing::internal::CaptureStdout();
    const auto found = fetch_from_primary_dictionary(U"слово");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->plain, U"слово");
    http::set_test_transport(std::nullopt);
}

// Both kinds of site key, ECDSA and RSA, get their full handshake in memory.
TEST(PrepareLookup, WarmsUpTheTlsLibraryWithFullHandshakes) {
    prepare_lookup();  // libcurl, and with it the TLS library, is loaded by now
    EXPECT_EQ(http::warm_up_tls_library(), 2);
}

}  // namespace
}  // namespace lirvanto
