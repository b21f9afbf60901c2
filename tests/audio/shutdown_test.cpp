#include "audio/shutdown.h"

#include "playback_fixture.h"

namespace lirvanto::audio_test {
namespace {

TEST_F(PlaybackTest, EndingWithNoWorkerRunningReturnsTheStatus) {
    EXPECT_EQ(audio::end_process_if_workers_running(3), 3);
}

// The child process re-runs this test alone: it starts a download that never finishes and
// must be ended at once, with the event loop's status.
TEST_F(PlaybackTest, EndingWhileAWorkerDownloadsEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server_->server().Get("/never.mp3",
                          [this](const httplib::Request&, httplib::Response&) { gate_.wait(); });
    EXPECT_EXIT(
        {
            serve();
            press(PRIMARY + "/never.mp3");
            pump_until([this] { return server_->requests().size() == 1; }, 10s);
            audio::end_process_if_workers_running(7);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace lirvanto::audio_test
