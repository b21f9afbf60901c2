/*
 * Tests write_temp_audio directly, without a download or a player. The fixture points TMPDIR at a
 * private directory, which lets the tests check where files land and what happens when that
 * directory does not exist.
 */
#include "audio/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "playback_fixture.h"

namespace lirvanto::audio_test {
namespace {

TEST_F(PlaybackTest, TemporaryFilesAreNewPrivateAndHoldTheBodyExactly) {
    const mode_t old_mask = umask(0);  // the file's rights must not depend on the umask
    // Ten bytes, with a NUL at the start and another in the middle, so the explicit length is
    // needed. The literal is split because \x00 followed by "da" would be read as one longer hex
    // escape.
    const std::string body(
        "\x00\xFFmp3\x00"
        "data",
        10);
    const fs::path first = audio::write_temp_audio(body);
    const fs::path second = audio::write_temp_audio(body);
    umask(old_mask);

    EXPECT_NE(first, second);
    for (const auto& file : {first, second}) {
        EXPECT_EQ(file.parent_path(), tmp_);
        EXPECT_EQ(file.extension(), ".mp3");
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(read_file(file), body);
    }
}

TEST_F(PlaybackTest, AnUnusableTemporaryDirectoryIsAFailureWithADescription) {
    // Hides the fixture's TMPDIR for this test only; the destructor puts it back.
    ScopedEnv gone("TMPDIR", (scratch_ / "no-such-dir").string());
    try {
        audio::write_temp_audio("ID3");
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("temporary directory"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace lirvanto::audio_test
