// The deck's spoken audio from the real espeak-ng: WAV files with a RIFF header and sound
// in them, one per note, and the listening card for every note that has one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/anki_export.h"
#include "app/commands/anki_sounds.h"
#include "speech/espeak/espeak_program.h"
#include "support/temp_dir.h"

namespace lirvanto::test {
namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// Whether the samples after the 44-byte header are anything but silence.
bool has_sound(const std::string& wav) {
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, wav.data() + i, 2);
        if (sample > 500 || sample < -500) return true;
    }
    return false;
}

TEST(AnkiSpeech, EachSpeakableNoteGetsAWavWithSoundInIt) {
    if (!espeak::find_espeak_program()) GTEST_SKIP() << "espeak-ng is not installed";
    std::string reason;
    const SoundMaker speech = export_sound_maker(reason);
    ASSERT_TRUE(speech) << reason;
    anki::AnkiNote hand;
    hand.word = "рука\u0301";
    hand.plain = "рука";
    hand.index = "3";
    const auto sounds = speech(hand);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].extension, "wav");
    const std::string wav = slurp(sounds[0].file);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_TRUE(has_sound(wav));

    anki::AnkiNote foreign = hand;
    foreign.word = "x\u0301";
    foreign.plain = "x";
    foreign.index = "0";
    EXPECT_TRUE(speech(foreign).empty()) << "a word the voice cannot say gets no sound";
}

}  // namespace
}  // namespace lirvanto::test
