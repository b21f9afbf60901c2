/*
 * Drives playback from a button press to either a finished run of the fake player or an error
 * dialog, with real workers, real downloads and a server inside the test process. A typical test
 * registers its routes, calls serve(), presses an address, and then pumps the event loop until a
 * run or a dialog turns up. Handlers that must stay in progress block on the fixture's gate, which
 * TearDown opens too, so a test that stops early does not leave them hanging. Failure tests also
 * check that the private temporary directory ends up empty.
 */
#include <curl/curl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <set>
#include <string>

#include "audio/player.h"
#include "audio/worker.h"
#include "lookup/net/http.h"
#include "playback_fixture.h"
#include "support/scripted_tls_server.h"

namespace lirvanto::audio_test {
namespace {

TEST_F(PlaybackTest, WarnsAndStartsNothingWithoutAnAddress) {
    // A missing address and an empty one must behave alike: the same warning and no worker.
    for (const std::optional<std::string>& url : {std::optional<std::string>{}, {""}}) {
        app_->audio_url = url;
        DialogCatcher catcher;
        app_->play_audio();  // the warning is modal: the catcher closes it
        const auto dialog = catcher.wait(5s);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title, QStringLiteral("警告"));
        EXPECT_EQ(dialog->text, QStringLiteral("この単語の発音データは見つかりませんでした。"));
        EXPECT_EQ(audio::active_workers(), 0);
    }
}

TEST_F(PlaybackTest, HandsTheRecordingByteForByteToThePlayerInAPrivateMp3File) {
    const std::string body = recording("слово");
    serve_recording("/audio/slovo.mp3", body);
    serve();
    press(PRIMARY + "/audio/slovo.mp3");

    // A run counts as finished once its done marker exists. The fake player writes that last, so
    // the arguments and the copy are complete when they are read here.
    const auto runs = wait_for_runs(1);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].args.size(), 1u);
    const fs::path file = runs[0].args[0];
    EXPECT_EQ(file.parent_path(), tmp_);
    EXPECT_EQ(file.extension(), ".mp3");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The body holds all 256 byte values, so a cut at a NUL or a line-ending conversion anywhere
    // on the way would show up as a difference.
    EXPECT_EQ(runs[0].copy, body);
    EXPECT_EQ(read_file(file), body);  // and left in place

    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/audio/slovo.mp3");
    // The HTTP client's own identification, as servers expect one.
    EXPECT_EQ(requests[0].user_agent,
              std::string("libcurl/") + curl_version_info(CURLVERSION_NOW)->version);
    // Absence can only be shown by waiting a while: 100 ms of pumping gives a stray dialog the
    // chance to appear.
    EXPECT_FALSE(DialogCatcher().wait(100ms));
    // Detached: not even a zombie of the player is left for this process to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(PlaybackTest, FollowsRedirectsToTheRecording) {
    server_->server().Get("/old.mp3", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(PRIMARY + "/new.mp3");
    });
    serve_recording("/new.mp3", recording("new"));
    serve();
    press(PRIMARY + "/old.mp3");
    const auto runs = wait_for_runs(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].copy, recording("new"));
}

TEST_F(PlaybackTest, TwoQuickPressesGiveTwoFilesAndTwoPlayers) {
    serve_recording("/a.mp3", recording("a"));
    serve();
    press(PRIMARY + "/a.mp3");
    // The second press comes while the first worker may still be busy and reuses the address
    // already set.
    app_->play_audio();

    const auto runs = wait_for_runs(2);
    ASSERT_EQ(runs.size(), 2u);
    std::set<std::string> files;
    for (const auto& run : runs) {
        ASSERT_EQ(run.args.size(), 1u);
        files.insert(run.args[0]);
        EXPECT_EQ(run.copy, recording("a"));
    }
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(server_->requests().size(), 2u);
}

TEST_F(PlaybackTest, FivePressesAtOnceRunAtMostFourDownloadsTogetherAndAllPlay) {
    // now is the number of handlers currently inside the route, and most is the highest value now
    // has reached.
    struct Count {
        std::atomic<int> now{0}, most{0};
    };
    // Shared ownership, because a failed ASSERT leaves the test body while handlers still wait at
    // the gate. They count down only after TearDown opens it, when a plain local would be gone.
    auto in_flight = std::make_shared<Count>();
    server_->server().Get(
        "/busy.mp3", [this, in_flight](const httplib::Request&, httplib::Response& res) {
            const int now = ++in_flight->now;
            int most = in_flight->most;
            // Raises the peak without losing a concurrent update. A failed exchange reloads most,
            // so a handler with now = 3 retries while the peak is below 3 and stops as soon as
            // another has stored 3 or more.
            while (most < now && !in_flight->most.compare_exchange_weak(most, now)) {
            }
            gate_.wait();
            res.set_content(recording("busy"), "audio/mpeg");
            --in_flight->now;
        });
    serve();
    for (int i = 0; i < 5; ++i) press(PRIMARY + "/busy.mp3");
    // The count includes the worker that is still waiting for a download slot, hence five here but
    // four requests below.
    EXPECT_EQ(audio::active_workers(), 5);
    ASSERT_TRUE(pump_until([in_flight] { return in_flight->now == 4; }, 10s));
    // The result is ignored on purpose: this gives a fifth request half a second to arrive
    // wrongly, and the next line checks that none did.
    pump_until([this] { return server_->requests().size() > 4; }, 500ms);
    EXPECT_EQ(server_->requests().size(), 4u) << "the fifth press did not wait its turn";
    gate_.open();

    const auto runs = wait_for_runs(5);
    EXPECT_EQ(runs.size(), 5u);
    std::set<std::string> files;
    for (const auto& run : runs) {
        if (!run.args.empty()) files.insert(run.args[0]);
        EXPECT_EQ(run.copy, recording("busy"));
    }
    EXPECT_EQ(files.size(), 5u);
    EXPECT_EQ(server_->requests().size(), 5u);
    // Checked after all five have played, so it also covers the moment when the fifth download
    // took over a free slot.
    EXPECT_EQ(in_flight->most, 4);
}

TEST_F(PlaybackTest, ARecordingThatCannotBeWrittenInFullLeavesNoFile) {
    serve_recording("/a.mp3", recording("a"));
    serve();
    // Let files grow by a few bytes only: the write stops inside the recording.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing the
    // test process. Only the soft limit is lowered, so it can be raised again afterwards.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The recording is 10 + 1 + 256 = 267 bytes long, so 16 bytes end the write well inside it.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    press(PRIMARY + "/a.mp3");
    const QString description = wait_for_error();
    // The limit covers the whole process, so it is lifted before the expectations, whose output
    // may go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(description, QStringLiteral("一時ファイルに書き込めませんでした。"));
    EXPECT_FALSE(last_detail_.isEmpty());
    EXPECT_TRUE(temp_dir_empty());
    EXPECT_TRUE(finished_runs().empty());
}

TEST_F(PlaybackTest, ANewAddressDuringTheDownloadDoesNotChangeWhatThatWorkerPlays) {
    server_->server().Get("/first.mp3", [this](const httplib::Request&, httplib::Response& res) {
        gate_.wait();
        res.set_content(recording("first"), "audio/mpeg");
    });
    serve_recording("/second.mp3", recording("second"));
    serve();
    press(PRIMARY + "/first.mp3");
    // The address may change only once the request has arrived; the worker is then certainly busy
    // with the first one, and the closed gate keeps it there.
    ASSERT_TRUE(pump_until([this] { return server_->requests().size() == 1; }, 10s));
    app_->_set_audio(PRIMARY + "/second.mp3");
    gate_.open();

    const auto runs = wait_for_runs(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].copy, recording("first"));
    EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(PlaybackTest, AnErrorStatusShowsTheErrorWithTheStatus) {
    serve();  // no route: 404
    press(PRIMARY + "/audio/missing.mp3");
    // No HTTP jargon in the text; the status is in the details.
    EXPECT_EQ(wait_for_error(), QStringLiteral("録音が見つかりませんでした。"));
    EXPECT_TRUE(last_detail_.contains("404")) << last_detail_.toStdString();
    EXPECT_TRUE(temp_dir_empty());
    EXPECT_TRUE(finished_runs().empty());
}

TEST_F(PlaybackTest, AnUntrustedServerAndAClosedPortAreToldApart) {
    const test::RefusingPort refusing;
    {
        test::HttpsServer untrusted(false);
        untrusted.start();
        untrusted.route_sites();
        press(PRIMARY + "/a.mp3");
        const QString description = wait_for_error();
        EXPECT_EQ(description, QStringLiteral("安全な接続を確立できませんでした。"));
        EXPECT_FALSE(last_detail_.isEmpty());
        // The worker must be finished before the block ends, because the server is destroyed there
        // and the next step changes the routing.
        EXPECT_TRUE(pump_until([] { return audio::active_workers() == 0; }, 10s));
    }
    test::route_sites_to(refusing.port());
    // The address is the same as before, so the different sentence can come only from how the
    // connection fails.
    press(PRIMARY + "/a.mp3");
    const QString description = wait_for_error();
    EXPECT_TRUE(pump_until([] { return audio::active_workers() == 0; }, 10s));
    http::set_test_transport(std::nullopt);
    EXPECT_EQ(description, QStringLiteral("接続できませんでした。"));
    EXPECT_FALSE(last_detail_.isEmpty());
    EXPECT_TRUE(temp_dir_empty());
}

TEST_F(PlaybackTest, AStalledServerShowsTheTimeOut) {
    server_->server().Get("/slow.mp3", [this](const httplib::Request&, httplib::Response& res) {
        gate_.wait();
        res.set_content(recording("late"), "audio/mpeg");
    });
    // A time-out of one second keeps the test short. The gate stays closed until TearDown, so the
    // handler sends nothing in that time.
    serve(1);
    press(PRIMARY + "/slow.mp3");
    const QString description = wait_for_error();
    EXPECT_EQ(description, QStringLiteral("時間内に応答がありませんでした。"));
    EXPECT_TRUE(temp_dir_empty());
}

TEST_F(PlaybackTest, HeaderBytesThatKeepComingKeepTheDownloadAlive) {
    const std::string body = recording("slow");
    // The script refers to body, which is declared before the server and therefore outlives it.
    test::ScriptedTlsServer slow([&body](test::ScriptedConnection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nX-Slow: ");
        for (char b : std::string("abcdefg")) {  // 4.2 s in all, twice the time-out
            c.pause(600ms);
            c.write(std::string(1, b));
        }
        c.write("\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body);
    });
    // Each gap of 0.6 s is well below the 2 s time-out, while the headers as a whole take longer.
    // A limit on the total time would fail here; a limit on silence does not.
    slow.route_sites(2);
    press(PRIMARY + "/slow.mp3");
    const auto runs = wait_for_runs(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].copy, body);
    EXPECT_FALSE(DialogCatcher().wait(100ms));
}

TEST_F(PlaybackTest, TenSilentSecondsInTheHeadersEndTheDownload) {
    test::ScriptedTlsServer silent([](test::ScriptedConnection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nX-Slow: ab");
        c.fall_silent();
    });
    silent.route_sites();  // the real time-outs
    const auto start = std::chrono::steady_clock::now();
    press(PRIMARY + "/silent.mp3");
    const QString description = wait_for_error();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(description, QStringLiteral("時間内に応答がありませんでした。"));
    // Half a second of tolerance below the ten seconds. The upper bound is the 20 s that
    // wait_for_error allows.
    EXPECT_GE(took, 9.5);
    EXPECT_TRUE(temp_dir_empty());
}

TEST_F(PlaybackTest, APlayerThatCannotBeStartedIsNamedInTheError) {
    serve_recording("/a.mp3", recording("a"));
    serve();
    // The directory is empty, so no player can be found on PATH, not even the fake one. The
    // fixture's PATH returns when the test body ends.
    ScopedEnv no_player("PATH", (scratch_ / "empty").string());
    press(PRIMARY + "/a.mp3");
    EXPECT_EQ(wait_for_error(), QStringLiteral("再生するプログラムを起動できませんでした。"));
    EXPECT_TRUE(last_detail_.contains(QString::fromStdString(audio::player_program())))
        << last_detail_.toStdString();
    EXPECT_TRUE(pump_until([] { return audio::active_workers() == 0; }, 10s));
    EXPECT_TRUE(temp_dir_empty()) << "a file nobody plays is removed";
}

TEST_F(PlaybackTest, AWebPageServedAsTheRecordingIsRefusedAndLeavesNoFile) {
    server_->server().Get("/page.mp3", [](const httplib::Request&, httplib::Response& res) {
        // The declared type is audio/mpeg, so only the content itself can give the page away.
        res.set_content("<!DOCTYPE html><html><body><script>alert(1)</script></body></html>",
                        "audio/mpeg");
    });
    serve();
    press(PRIMARY + "/page.mp3");
    EXPECT_EQ(wait_for_error(), QStringLiteral("音声ファイルではありませんでした。"));
    EXPECT_TRUE(temp_dir_empty());
    EXPECT_TRUE(finished_runs().empty());
}

TEST_F(PlaybackTest, OnlyHttpAndHttpsAddressesAreFetchedAlsoAfterARedirect) {
    const fs::path local = scratch_ / "local.mp3";
    // The file exists and holds a valid recording, so a refusal cannot be blamed on a missing or
    // unsuitable file.
    write_file(local, recording("local"));
    const std::string file_url = "file://" + local.string();
    server_->server().Get("/to-file.mp3",
                          [file_url](const httplib::Request&, httplib::Response& res) {
                              res.set_redirect(file_url);
                          });
    serve();
    // The same file address is given once directly and once as a redirect target, and each way has
    // its own sentence.
    const std::pair<std::string, QString> cases[] = {
        {file_url, QStringLiteral("ダウンロードできませんでした。")},
        {PRIMARY + "/to-file.mp3", QStringLiteral("録音の転送先を拒否しました。")},
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url);
        press(url);
        const QString description = wait_for_error();
        EXPECT_EQ(description, reason);
        EXPECT_TRUE(last_detail_.contains("file")) << last_detail_.toStdString();
        EXPECT_TRUE(pump_until([] { return audio::active_workers() == 0; }, 10s));
        EXPECT_TRUE(temp_dir_empty());
        EXPECT_TRUE(finished_runs().empty());
    }
}

TEST_F(PlaybackTest, ClosingTheWindowWhileAWorkerDownloadsIsSafe) {
    server_->server().Get("/gone.mp3", [this](const httplib::Request&, httplib::Response& res) {
        gate_.wait();
        res.status = 404;  // the worker then has a failure to hand over
    });
    serve();
    press(PRIMARY + "/gone.mp3");
    ASSERT_TRUE(pump_until([this] { return server_->requests().size() == 1; }, 10s));
    // Destroys the app while its worker is held at the gate; app_ dangles from here on and must
    // not be used.
    root_.reset();  // takes the app with it
    gate_.open();
    EXPECT_TRUE(pump_until([] { return audio::active_workers() == 0; }, 20s));
    // The failure has no window left to report to, so no dialog may appear.
    EXPECT_FALSE(DialogCatcher().wait(200ms));
}

}  // namespace
}  // namespace lirvanto::audio_test
