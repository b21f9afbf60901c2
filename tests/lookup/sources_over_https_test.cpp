// Both sources against a local HTTPS server that answers for the real site addresses.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "lookup/fetch.h"
#include "lookup/lookup_test_util.h"
#include "lookup/net/http.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "support/https_server.h"

namespace {

// Lets a test make the HTML parser fail, a fault that comes after the page request.
std::atomic<bool> parser_fails{false};

}  // namespace

// Every parse starts its document with this call, on every libxml2 release.
extern "C" htmlDocPtr htmlNewDocNoDtD(const xmlChar* uri, const xmlChar* external_id) {
    using New = htmlDocPtr (*)(const xmlChar*, const xmlChar*);
    // RTLD_NEXT finds the next definition after this one, which is the library's own. The static
    // keeps the pointer, so the lookup is made once, on the first call.
    static const auto real = reinterpret_cast<New>(dlsym(RTLD_NEXT, "htmlNewDocNoDtD"));
    // Read on every call, so a test can switch the fault on and off between two lookups. A null
    // document is what the library gives when it cannot create one.
    if (parser_fails) return nullptr;
    return real(uri, external_id);
}

namespace lirvanto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::result;

constexpr const char* USER_AGENT = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Lirvanto/1.1";
// The two slashes in the audio address are dropped in the expected result, which names the site's
// own host.
constexpr const char* PRIMARY_PAGE =
    "<html><body><h4 class=\"text-uppercase\"><b>сл<span class=\"nagolos\">о</span>во</b>"
    "<audio src=\"//media/slovo.mp3\"></audio></h4></body></html>";
constexpr const char* FALLBACK_PAGE =
    "<html><body><span class=\"hword\">сло\u0301во</span></body></html>";
const char* const HTML_UTF8 = "text/html; charset=utf-8";
// Not compressed by the test server, so every byte leaves when it is written.
const char* const RAW_BYTES = "application/octet-stream";

// Both pages hold the same word with the same stress; the primary result differs by its recording
// alone.
const LookupResult SLOVO = result("слово", 2, "сло\u0301во");

LookupResult primary_slovo() {
    LookupResult r = SLOVO;
    r.audio_url = "https://slovnyk.ua/media/slovo.mp3";
    return r;
}

// What a test needs to run one body of checks on both sites: the call itself and the text that
// opens its error line.
struct Source {
    const char* name;
    std::function<std::optional<LookupResult>(std::u32string_view)> fetch;
    const char* error_prefix;
    const char* host;
};
// The two prefixes differ, so a failure line shows which site it came from. Neither is the
// beginning of the other.
const Source PRIMARY{"primary", fetch_from_primary_dictionary, "HTTP error: ", "slovnyk.ua"};
const Source FALLBACK{"fallback", fetch_from_fallback_dictionary,
                      "HTTP error (slovnyk.me): ", "slovnyk.me"};

// Everything one lookup shows to its caller. An exception is not part of it and leaves run as it
// is.
struct Outcome {
    std::optional<LookupResult> result;
    std::string out;  // what the call printed on standard output
    Clock::duration took;
};

// Standard output is captured around the call alone, so the out field holds just what the lookup
// printed. The time is taken before the captured text is collected.
Outcome run(const Source& source, std::u32string_view word) {
    testing::internal::CaptureStdout();
    const auto start = Clock::now();
    std::optional<LookupResult> found;
    try {
        found = source.fetch(word);
    } catch (...) {
        // The capture must end before the exception goes on: GoogleTest allows one capture of
        // standard output at a time, and the next run would start a second. The text is dropped,
        // so a test that wants both exception and output captures for itself.
        testing::internal::GetCapturedStdout();
        throw;
    }
    const auto took = Clock::now() - start;
    return {std::move(found), testing::internal::GetCapturedStdout(), took};
}

// The call gave nothing and printed exactly one "HTTP error" line.
void expect_request_failure(const Source& source, const Outcome& o) {
    EXPECT_FALSE(o.result);
    EXPECT_TRUE(o.out.starts_with(source.error_prefix)) << o.out;
    // The 1 is for the line end: a prefix and a newline with no reason between them would fail.
    EXPECT_GT(o.out.size(), std::string(source.error_prefix).size() + 1) << o.out;
    EXPECT_TRUE(o.out.ends_with("\n")) << o.out;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << o.out;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Holds a handler back until the test is done with it. It must outlive the server, whose
// shutdown waits for the handler.
class Gate {
  public:
    // Opening is final: nothing closes the gate again, so a handler that arrives late passes
    // straight through.
    void open() { open_ = true; }
    // Polls every 10 ms and gives up after 15 s by default, so a handler cannot hang for good if
    // no one opens the gate.
    void wait(std::chrono::seconds at_most = 15s) const {
        const auto until = Clock::now() + at_most;
        while (!open_ && Clock::now() < until) std::this_thread::sleep_for(10ms);
    }

  private:
    // Atomic because the test's thread sets it while a server thread reads it.
    std::atomic<bool> open_{false};
};

// Gives each test a server of its own, so the list of requests starts empty and a handler from one
// test cannot answer another.
class SitesOverHttps : public testing::Test {
  protected:
    // Runs before the members are destroyed. The server goes first and waits for its handlers, so
    // a gate still closed here, say after a test that ended early, would hold up the shutdown
    // until the wait runs out.
    ~SitesOverHttps() override { gate.open(); }

    // Registers one handler for every GET path, so requests for both sites end up in it and it has
    // to tell them apart by path or query. The stall tests pass 2 as the time-out in seconds.
    void serve(httplib::Server::Handler handler, std::optional<long> timeout_s = std::nullopt) {
        server.server().Get(".*", std::move(handler));
        // The server allows 30 s for a write, far more than the 2 s of the stall tests, so the
        // client's limit is the one that shows.
        server.server().set_write_timeout(30, 0);
        server.start();
        server.route_sites(timeout_s);
    }

    void serve_page(std::string body, std::string content_type = HTML_UTF8) {
        // The handler outlives this call and may run many times, so it owns the body and the type
        // and passes them to each response without moving them out.
        serve([body = std::move(body), content_type = std::move(content_type)](
                  const httplib::Request&, httplib::Response& res) {
            res.set_content(body, content_type);
        });
    }

    Gate gate;  // before the server, so it is destroyed after it
    test::HttpsServer server;
};

// In the query a space becomes a plus sign and a real plus becomes %2B, so the two stay apart.
// Case is kept: the capital С goes out as %D0%A1. Two dots need no escape here, unlike in a path.
TEST_F(SitesOverHttps, PrimaryRequestsTheSearchPageWithTheFormEncodedWord) {
    serve_page(PRIMARY_PAGE);
    const std::pair<std::u32string, std::string> cases[] = {
        {U"Слово", "/index.php?swrd=%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE"},
        {U"м'ясо", "/index.php?swrd=%D0%BC%27%D1%8F%D1%81%D0%BE"},
        {U"два слова", "/index.php?swrd=%D0%B4%D0%B2%D0%B0+%D1%81%D0%BB%D0%BE%D0%B2%D0%B0"},
        {U"a/b?c#d%e&f=g+h", "/index.php?swrd=a%2Fb%3Fc%23d%25e%26f%3Dg%2Bh"},
        {U"..", "/index.php?swrd=.."},
        {U"Az09-._~", "/index.php?swrd=Az09-._~"},
    };
    // The page is the same for every word, so the result shows only that the reply was read; the
    // request list shows what was asked.
    for (const auto& [word, target] : cases) {
        SCOPED_TRACE(test::utf8(word));
        const Outcome o = run(PRIMARY, word);
        EXPECT_EQ(o.result, primary_slovo());
        EXPECT_EQ(o.out, "");
        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, "GET");
        EXPECT_EQ(requests.back().target, target);
        EXPECT_EQ(requests.back().host, "slovnyk.ua");
        EXPECT_EQ(requests.back().user_agent, USER_AGENT);
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));  // one request a lookup, no retry
}

// The word must stay a single path segment, so its slashes, question marks and hashes are escaped,
// and a percent sign becomes %25: the word %2F goes out as %252F. A space is %20 here, not a plus.
// A word of only one or two dots has the dots escaped as well, because a bare dot segment is
// removed when a URL is normalised; in ../../admin the escaped slashes already prevent that.
TEST_F(SitesOverHttps, FallbackRequestsTheEntryPageWithTheWordAsOnePathSegment) {
    serve_page(FALLBACK_PAGE);
    const std::pair<std::u32string, std::string> cases[] = {
        {U"слово", "/dict/newsum/%D1%81%D0%BB%D0%BE%D0%B2%D0%BE"},
        {U"м'ясо", "/dict/newsum/%D0%BC'%D1%8F%D1%81%D0%BE"},
        {U"два слова", "/dict/newsum/%D0%B4%D0%B2%D0%B0%20%D1%81%D0%BB%D0%BE%D0%B2%D0%B0"},
        {U"!$&'()*+,;=:@", "/dict/newsum/!$&'()*+,;=:@"},
        {U"a/b", "/dict/newsum/a%2Fb"},
        {U"../../admin", "/dict/newsum/..%2F..%2Fadmin"},
        {U"?x=1", "/dict/newsum/%3Fx=1"},
        {U"#top", "/dict/newsum/%23top"},
        {U"%2F%41", "/dict/newsum/%252F%2541"},
        {U"..", "/dict/newsum/%2E%2E"},
        {U".", "/dict/newsum/%2E"},
    };
    for (const auto& [word, target] : cases) {
        SCOPED_TRACE(test::utf8(word));
        const Outcome o = run(FALLBACK, word);
        EXPECT_EQ(o.result, SLOVO);
        EXPECT_EQ(o.out, "");
        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, "GET");
        EXPECT_EQ(requests.back().target, target);
        EXPECT_EQ(requests.back().host, "slovnyk.me");
        EXPECT_EQ(requests.back().user_agent, USER_AGENT);
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(SitesOverHttps, AnErrorStatusPrintsOneLineAndGivesNothing) {
    serve([](const httplib::Request& req, httplib::Response& res) {
        // A page that would give a result, were the status not a failure.
        res.set_content(req.path.starts_with("/dict") ? FALLBACK_PAGE : PRIMARY_PAGE, HTML_UTF8);
        // The primary word arrives in the query and the fallback word at the end of the path, so
        // both places are checked.
        const bool gone = req.get_param_value("swrd") == "gone" || req.path.ends_with("/gone");
        res.status = gone ? 404 : 503;
    });
    for (const Source& source : {PRIMARY, FALLBACK}) {
        for (const char32_t* word : {U"gone", U"busy"}) {
            SCOPED_TRACE(std::string(source.name) + " " + test::utf8(word));
            // The list grows over the whole test, so each lookup is measured against the count
            // before it.
            const std::size_t before = server.requests().size();
            const Outcome o = run(source, word);
            expect_request_failure(source, o);
            // The string view makes this a comparison of contents; two char32_t pointers would
            // compare addresses.
            EXPECT_NE(o.out.find(word == std::u32string_view(U"gone") ? "404" : "503"),
                      std::string::npos)
                << o.out;
            EXPECT_EQ(server.requests().size(), before + 1);  // no retry
        }
    }
}

// The fallback is asked, as after any failed request.
TEST_F(SitesOverHttps, APageCutShortPrintsWhyAndGivesNothing) {
    serve([](const httplib::Request& req, httplib::Response& res) {
        // Half a million elements before the headword: the parse stops at its cap.
        res.set_content(test::repeat("<br>", 500'000) +
                            (req.path.starts_with("/dict") ? FALLBACK_PAGE : PRIMARY_PAGE),
                        HTML_UTF8);
    });
    for (const Source& source : {PRIMARY, FALLBACK}) {
        SCOPED_TRACE(source.name);
        const Outcome o = run(source, U"слово");
        EXPECT_FALSE(o.result);
        // The line starts with the same prefix as a failed request, and comparing the whole text
        // also rules out a second line.
        EXPECT_EQ(o.out,
                  std::string(source.error_prefix) + "the page was cut at 500,000 elements\n");
    }
}

// The primary lookup goes through a relative and then an absolute redirect, the fallback through
// one relative one, so three statuses are covered: 301, 302 and 307.
TEST_F(SitesOverHttps, FollowsRedirects) {
    serve([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/index.php") {
            res.set_redirect("/search?q=1", 301);
        } else if (req.path == "/search") {
            res.set_redirect("https://slovnyk.ua/found", 302);
        } else if (req.path == "/dict/newsum/слово") {
            res.set_redirect("/dict/newsum/found", 307);
        } else {
            res.set_content(req.path == "/found" ? PRIMARY_PAGE : FALLBACK_PAGE, HTML_UTF8);
        }
    });
    const Outcome primary = run(PRIMARY, U"слово");
    EXPECT_EQ(primary.result, primary_slovo());
    EXPECT_EQ(primary.out, "");
    const Outcome fallback = run(FALLBACK, U"слово");
    EXPECT_EQ(fallback.result, SLOVO);
    const auto requests = server.requests();
    // Three requests for the primary lookup and two for the fallback; the indexes below rely on
    // that order.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].target, "/search?q=1");
    EXPECT_EQ(requests[2].target, "/found");
    EXPECT_EQ(requests[4].target, "/dict/newsum/found");
    // The user agent has to be sent again on each hop, not just on the first request.
    for (const auto& r : requests) EXPECT_EQ(r.user_agent, USER_AGENT);
}

TEST_F(SitesOverHttps, RefusesRedirectsAwayFromHttpAndHttps) {
    serve([](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        // The fallback sends its word in the path and has no swrd parameter, so it gets the file
        // address whatever the word is.
        res.set_header("Location", req.has_param("swrd") && req.get_param_value("swrd") == "ftp"
                                       ? "ftp://slovnyk.ua/slovo"
                                       : "file:///etc/passwd");
    });
    for (const char32_t* word : {U"file", U"ftp"}) {
        SCOPED_TRACE(test::utf8(word));
        const std::size_t before = server.requests().size();
        const Outcome o = run(PRIMARY, word);
        expect_request_failure(PRIMARY, o);
        // The looked-up word is also the name of the refused scheme, so this finds the scheme in
        // the message.
        EXPECT_NE(o.out.find(test::utf8(word)), std::string::npos) << o.out;  // names it
        // Just the first request arrives: the redirect is neither followed nor answered with
        // another try.
        EXPECT_EQ(server.requests().size(), before + 1);
    }
    expect_request_failure(FALLBACK, run(FALLBACK, U"file"));
}

TEST_F(SitesOverHttps, ARedirectLoopEnds) {
    serve([](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/index.php?swrd=again");
    });
    const Outcome o = run(PRIMARY, U"слово");
    expect_request_failure(PRIMARY, o);
    // The first request plus the permitted redirects; each reply points to the same path again, so
    // only that limit ends the chain.
    EXPECT_LE(server.requests().size(), 1u + http::MAX_REDIRECTS);
    EXPECT_LT(seconds(o.took), 10.0);
}

TEST(SitesOverHttpsCertificates, AnUntrustedCertificateIsRefused) {
    test::HttpsServer server(false);  // self-signed
    server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(PRIMARY_PAGE, HTML_UTF8);
    });
    server.start();
    server.route_sites();
    expect_request_failure(PRIMARY, run(PRIMARY, U"слово"));
    expect_request_failure(FALLBACK, run(FALLBACK, U"слово"));
    // The certificate is checked in the handshake, before the request is sent, so the server never
    // sees the word.
    EXPECT_TRUE(server.requests().empty());
}

TEST(SitesOverHttpsStalls, AServerThatNeverAnswersTheHandshakeTimesOut) {
    test::HttpsServer server;  // listening, but never started: the handshake stalls
    server.route_sites(2);
    const Outcome o = run(PRIMARY, U"слово");
    expect_request_failure(PRIMARY, o);
    // The lower bound shows that the call did wait for its 2 s limit and did not fail at once for
    // another reason; the upper one leaves room for a slow machine but not for several further
    // waits.
    EXPECT_GE(seconds(o.took), 1.5);
    EXPECT_LT(seconds(o.took), 6.0);
}

TEST_F(SitesOverHttps, AServerThatStallsBeforeAnsweringTimesOut) {
    serve(
        [this](const httplib::Request&, httplib::Response& res) {
            gate.wait();
            res.set_content(PRIMARY_PAGE, HTML_UTF8);
        },
        2);
    const Outcome o = run(PRIMARY, U"слово");
    // Lets the handler go as soon as the lookup has returned, so the teardown need not sit through
    // the rest of its 15 s.
    gate.open();
    expect_request_failure(PRIMARY, o);
    EXPECT_GE(seconds(o.took), 1.5);
    EXPECT_LT(seconds(o.took), 6.0);
}

TEST_F(SitesOverHttps, AServerThatStallsInTheBodyTimesOut) {
    serve(
        [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(RAW_BYTES, [this](size_t, httplib::DataSink& sink) {
                // Ends inside the headword, after the status and some of the page have arrived, so
                // the time-out strikes in the body and the partial page must not be used.
                const std::string_view start = "<html><body><b>сл";
                sink.write(start.data(), start.size());
                gate.wait();
                sink.done();
                return true;
            });
        },
        2);
    const Outcome o = run(FALLBACK, U"слово");
    gate.open();
    expect_request_failure(FALLBACK, o);
    // Tells the idle time-out apart from other failures that print the same prefix.
    EXPECT_NE(o.out.find("no data received"), std::string::npos) << o.out;
    EXPECT_GE(seconds(o.took), 1.5);
    EXPECT_LT(seconds(o.took), 6.0);
}

// The idle time-out counts from the last byte: a transfer slower than a byte a second
// that keeps moving runs past it, however long it takes in all.
TEST_F(SitesOverHttps, ASlowTransferThatKeepsMovingIsNotCutOff) {
    serve(
        [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(RAW_BYTES, [](size_t, httplib::DataSink& sink) {
                const std::string page = PRIMARY_PAGE;
                // The five bytes from here are sent one by one: two for в, two for о and the
                // opening bracket of the end tag. The word thus arrives in pieces that split its
                // letters.
                const std::size_t head = page.find("во</b>");
                sink.write(page.data(), head);
                for (std::size_t i = head; i < head + 5; ++i) {
                    // Each gap of 1.2 s stays under the 2 s limit, while the five together take 6
                    // s, three times the limit.
                    std::this_thread::sleep_for(1200ms);
                    sink.write(page.data() + i, 1);
                }
                sink.write(page.data() + head + 5, page.size() - head - 5);
                sink.done();
                return true;
            });
        },
        2);
    const Outcome o = run(PRIMARY, U"слово");
    EXPECT_EQ(o.result, primary_slovo());
    EXPECT_EQ(o.out, "");
    // Proves that the transfer really ran past the 2 s limit; the bound lies a second under the 6
    // s of pauses.
    EXPECT_GE(seconds(o.took), 5.0);
}

// Three ways to learn the charset: from the header for windows-1251 and KOI8-U, and from a meta
// element when the header names none. All must give the same word.
TEST_F(SitesOverHttps, DecodesTheCharsetTheResponseDeclares) {
    serve([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.starts_with("/dict")) {
            // KOI8-U has no U+0301; the fallback site's mark then comes as a reference.
            res.set_content("<span class=hword>\xD3\xCC\xCF&#769;\xD7\xCF</span>",
                            "text/html; charset=KOI8-U");
        } else if (req.get_param_value("swrd") == "meta") {
            res.set_content(
                "<meta charset=windows-1251><b>\xF1\xEB<span class=nagolos>\xEE</span>"
                "\xE2\xEE</b>",
                "text/html");
        } else {
            res.set_content("<b>\xF1\xEB<span class=nagolos>\xEE</span>\xE2\xEE</b>",
                            "text/html; charset=windows-1251");
        }
    });
    // These pages have no audio, so the expected result is the one without a recording.
    EXPECT_EQ(run(PRIMARY, U"слово").result, SLOVO);
    EXPECT_EQ(run(PRIMARY, U"meta").result, SLOVO);
    EXPECT_EQ(run(FALLBACK, U"слово").result, SLOVO);
}

TEST_F(SitesOverHttps, HandlesAPageJustUnderTheBodyBound) {
    std::string page = PRIMARY_PAGE;
    // Drops the closing tags so that the filler lands inside the body; they are put back after the
    // loop.
    page.erase(page.find("</body>"));
    // Mostly a long comment, which the parser reads fastest, among ordinary elements.
    const std::string filler = "<div class=\"sense\"><p>тлумачення " + std::string(200, 'x') +
                               "</p></div><!-- " + std::string(20'000, 'c') + " -->\n";
    while (page.size() + filler.size() + 20 < http::MAX_BODY_BYTES) page += filler;
    page += "</body></html>";
    serve_page(std::move(page), RAW_BYTES);
    const Outcome o = run(PRIMARY, U"слово");
    EXPECT_EQ(o.result, primary_slovo());
    EXPECT_EQ(o.out, "");
}

TEST_F(SitesOverHttps, RefusesABodyOverEightMebibytes) {
    serve([](const httplib::Request&, httplib::Response& res) {
        // One byte over the limit is enough. The content is blank, so the refusal rests on size
        // alone.
        res.set_content(std::string(http::MAX_BODY_BYTES + 1, ' '), RAW_BYTES);
    });
    const Outcome o = run(PRIMARY, U"слово");
    expect_request_failure(PRIMARY, o);
    EXPECT_NE(o.out.find("larger than 8 MiB"), std::string::npos) << o.out;
}

// A failed request is printed and gives nothing, but a fault in the parser is thrown to the caller
// and prints nothing.
TEST_F(SitesOverHttps, FaultsAfterThePageRequestReachTheCaller) {
    serve([](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.path.starts_with("/dict") ? FALLBACK_PAGE : PRIMARY_PAGE, HTML_UTF8);
    });
    parser_fails = true;
    for (const Source& source : {PRIMARY, FALLBACK}) {
        SCOPED_TRACE(source.name);
        // Captures here instead of using run, which throws the captured text away when an
        // exception passes through.
        testing::internal::CaptureStdout();
        EXPECT_THROW(source.fetch(U"слово"), std::runtime_error);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // The switch is global, so it must be off again for the lookup below and for later tests. The
    // checks in the loop are non-fatal, so a failed one does not skip this line.
    parser_fails = false;
    EXPECT_EQ(run(PRIMARY, U"слово").result, primary_slovo());
}

}  // namespace
}  // namespace lirvanto
