/*
 * Checks what write_word_wav promises its caller: nullopt and a file on success, an error and no
 * file on failure. The first test uses the installed voice, the second fake scripts that fail in
 * different ways.
 */
#include "speech/espeak/wav_writer.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "speech/espeak/espeak_program.h"
#include "speech/espeak/fake_espeak.h"

namespace lirvanto::espeak {
namespace {

using espeak_test::FakeEspeak;

// The sound itself is checked in the voice's tests; here, what the export relies on.
TEST(WavWriter, WritesAWordWithTheRealVoice) {
    const std::optional<QString> program = find_espeak_program();
    ASSERT_TRUE(program) << "espeak-ng is not installed; scripts/test installs it";
    const test::TempDir dir;
    // The Cyrillic name also checks that a path outside ASCII reaches the program intact.
    const QString path = QString::fromStdString((dir.path() / "слово.wav").string());
    EXPECT_EQ(write_word_wav(*program, U"слово", 2, path), std::nullopt);
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

TEST(WavWriter, LeavesNoFileWhenTheRunFailsOrTheWordCannotBeSaid) {
    // The fake writes half a file, then fails.
    FakeEspeak fake("printf 'RIFF' > \"$4\"; echo broken >&2; exit 1");
    const QString path = QString::fromStdString((fake.dir() / "word.wav").string());
    const std::optional<SpeechError> error = write_word_wav(fake.program(), U"слово", 2, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->details, QStringLiteral("broken"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The path is the fourth argument, which is why the fake writes its half file to $4.
    EXPECT_EQ(fake.runs(), (std::vector<std::vector<std::string>>{
                               {"-v", "uk", "-w", path.toStdString(), "[[sl'ovo]]"}}));

    const std::optional<SpeechError> unspeakable = write_word_wav(fake.program(), U"wifi", 1, path);
    ASSERT_TRUE(unspeakable);
    EXPECT_EQ(unspeakable->description,
              QStringLiteral("読み上げできませんでした: "
                             "ウクライナ語のアルファベット以外の文字を含む単語です"));
    // Still one run: the word was refused before the program was started.
    EXPECT_EQ(fake.runs().size(), 1u);

    // An exit status of 0 is not enough: this fake writes nothing, and that must be an error too.
    FakeEspeak silent("exit 0");
    EXPECT_TRUE(write_word_wav(silent.program(), U"слово", 2, path));
    EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace lirvanto::espeak
