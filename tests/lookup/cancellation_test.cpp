// Cancelling requests from another thread: a stalled transfer is woken at once, a request
// after the cancel never connects, and a cancelled lookup prints nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "support/scripted_tls_server.h"

namespace lirvanto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers with headers, then nothing: only the 12 s idle time-out would end it.
void stall_in_body(test::ScriptedConnection& c) {
    if (c.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n<b>"))
        c.fall_silent();
}

TEST(Cancellation, WakesAStalledTransferAtOnceAndPrintsNothing) {
    struct Source {
        const char* name;
        std::optional<LookupResult> (*fetch)(std::u32string_view);
    };
    for (const Source& source : {Source{"primary", fetch_from_primary_dictionary},
                                 Source{"fallback", fetch_from_fallback_dictionary}}) {
        SCOPED_TRACE(source.name);
        // One server each: the stalled answer holds its server until it shuts down.
        test::ScriptedTlsServer server(stall_in_body);
        server.route_sites();
        auto cancellation = std::make_shared<http::Cancellation>();
        auto lookup = std::async(std::launch::async, [&] {
            http::CancelScope scope(cancellation);
            testing::internal::CaptureStdout();
            bool cancelled = false;
            try {
                source.fetch(U"слово");
            } catch (const http::Cancelled&) {
                cancelled = true;
            }
            return std::pair(cancelled, testing::internal::GetCapturedStdout());
        });
        // Cancelled once the request waits on the silent server.
        while (server.connections() == 0) std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(300ms);
        const auto cancelled_at = Clock::now();
        cancellation->cancel();
        const auto [cancelled, out] = lookup.get();
        // Well under libcurl's once-a-second progress call while nothing moves.
        EXPECT_LT(Clock::now() - cancelled_at, 500ms);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(out, "");
    }
}

TEST(Cancellation, ARequestAfterTheCancelNeverConnects) {
    test::ScriptedTlsServer server(stall_in_body);
    server.route_sites();
    auto cancellation = std::make_shared<http::Cancellation>();
    cancellation->cancel();
    cancellation->cancel();  // idempotent
    EXPECT_TRUE(cancellation->cancelled());
    {
        http::CancelScope scope(cancellation);
        EXPECT_THROW(http::get_page("https://slovnyk.ua/", "ua", 12), http::Cancelled);
    }
    http::Client client;
    http::Request request{"https://slovnyk.ua/", std::nullopt, 12, 12};
    request.cancel = cancellation;
    EXPECT_THROW(client.get(request), http::Cancelled);
    EXPECT_STREQ(http::Cancelled().what(), "cancelled");
    EXPECT_EQ(server.connections(), 0);
}

}  // namespace
}  // namespace lirvanto
