// The export's spoken sounds: espeak-ng (a fake one first on PATH) writes one WAV file per
// note that can be said, into a folder that goes with the maker.
#include "app/commands/anki_sounds.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "speech/espeak/fake_espeak.h"
#include "support/scoped_path.h"

namespace lirvanto {
namespace {

using espeak_test::FakeEspeak;

using test::ScopedPath;

anki::AnkiNote note(const std::string& word, const std::string& plain, const std::string& index) {
    anki::AnkiNote n;
    n.word = word;
    n.plain = plain;
    n.index = index;
    return n;
}

TEST(AnkiSounds, EachNoteThatCanBeSaidGetsItsOwnWavInAFolderThatGoesWithTheMaker) {
    // The fake writes a header and some samples where -w says.
    FakeEspeak fake("head -c 2000 /dev/zero > \"$4\"");
    const ScopedPath path(fake.dir().string() + ":/usr/bin:/bin");
    std::string reason;
    SoundMaker maker = export_sound_maker(reason);
    ASSERT_TRUE(maker);
    EXPECT_EQ(reason, "");

    const std::vector<anki::Sound> slovo = maker(note("сло\u0301во", "слово", "2"));
    const std::vector<anki::Sound> zamok = maker(note("замо\u0301к", "замок", "3"));
    ASSERT_EQ(slovo.size(), 1u);
    ASSERT_EQ(zamok.size(), 1u);
    EXPECT_EQ(slovo[0].extension, "wav");
    EXPECT_NE(slovo[0].file, zamok[0].file);
    EXPECT_EQ(std::filesystem::file_size(slovo[0].file), 2000u);
    EXPECT_EQ(fake.runs().at(0).back(), "[[sl'ovo]]");
    EXPECT_EQ(fake.runs().at(1).back(), "[[zam'ok]]");

    // Nothing is run for a word that cannot be said.
    EXPECT_TRUE(maker(note("wi\u0301fi", "wifi", "1")).empty());
    EXPECT_TRUE(maker(note("слово", "слово", "")).empty());
    EXPECT_EQ(fake.runs().size(), 2u);

    const std::filesystem::path folder = slovo[0].file.parent_path();
    maker = nullptr;
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(AnkiSounds, AFailedRunGivesNoSoundAndNoEspeakGivesNoMaker) {
    FakeEspeak failing("exit 1");
    {
        const ScopedPath path(failing.dir().string());
        std::string reason;
        const SoundMaker maker = export_sound_maker(reason);
        ASSERT_TRUE(maker);
        EXPECT_TRUE(maker(note("сло\u0301во", "слово", "2")).empty());
    }
    const ScopedPath path("");
    std::string reason;
    EXPECT_FALSE(export_sound_maker(reason));
    EXPECT_EQ(reason, "読み上げには espeak-ng が必要です。");
}

}  // namespace
}  // namespace lirvanto
