/*
 * Runs a Speaker against fake espeak-ng scripts and checks what it launches, stops and reports.
 * Each test gives the speaker a program, speaks a word and pumps until a condition holds or a
 * deadline passes. Failures arrive through the failed signal, with the description as its first
 * argument and the details as its second. The arguments and process ids recorded by the fake show
 * what really ran.
 */
#include "speech/espeak/speaker.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>

#include "speech/espeak/fake_espeak.h"

namespace lirvanto::espeak {
namespace {

using namespace std::chrono_literals;
using espeak_test::FakeEspeak;
using espeak_test::process_alive;
using espeak_test::pump_until;

// The time-limit message expected below says 10 seconds even for a speaker built with 300 ms, so
// this ties that text to the constant.
static_assert(TIME_LIMIT_MS == 10'000);

TEST(Speaker, RunsTheVoiceWithThePhonemesAsOneArgument) {
    FakeEspeak fake("exit 0");
    Speaker speaker;
    speaker.set_program(fake.program());
    QSignalSpy failures(&speaker, &Speaker::failed);
    speaker.speak("z'amok");
    ASSERT_TRUE(pump_until([&] { return !speaker.speaking(); }, 5s));
    // The fake records one line per argument, so three entries show that the bracketed phonemes
    // arrived unsplit, and a single list shows that there was one run.
    EXPECT_EQ(fake.runs(), (std::vector<std::vector<std::string>>{{"-v", "uk", "[[z'amok]]"}}));
    EXPECT_EQ(failures.count(), 0);
}

TEST(Speaker, ANewWordStopsTheOneStillBeingSaid) {
    // exec keeps the shell's process id, so the id the fake recorded is that of the sleep itself.
    FakeEspeak fake("exec sleep 30");
    Speaker speaker;
    speaker.set_program(fake.program());
    QSignalSpy failures(&speaker, &Speaker::failed);
    speaker.speak("z'amok");
    // The fake numbers a run by counting the argument files. A first run stopped before it wrote
    // its own would leave the second to be number 0 as well.
    ASSERT_TRUE(pump_until([&] { return fake.pid(0) != 0; }, 5s));
    const long first = fake.pid(0);
    speaker.speak("zam'ok");
    // Signal 0 still reaches a zombie, so this also waits until the first process has been reaped.
    ASSERT_TRUE(pump_until([&] { return fake.pid(1) != 0 && !process_alive(first); }, 5s));
    EXPECT_TRUE(speaker.speaking());
    EXPECT_EQ(fake.runs().at(1).at(2), "[[zam'ok]]");
    EXPECT_EQ(failures.count(), 0) << "a word stopped by another is no failure";
    speaker.stop();
    EXPECT_FALSE(speaker.speaking());
}

TEST(Speaker, ARunPastTheTimeLimitIsKilledAndReported) {
    FakeEspeak fake("echo 'still talking' >&2; exec sleep 30");
    Speaker speaker(nullptr, 300);
    speaker.set_program(fake.program());
    QSignalSpy failures(&speaker, &Speaker::failed);
    speaker.speak("z'amok");
    ASSERT_TRUE(pump_until([&] { return failures.count() == 1; }, 5s));
    // No further pumping: the process must be gone by the time the failure is reported.
    EXPECT_FALSE(process_alive(fake.pid(0)));
    EXPECT_FALSE(speaker.speaking());
    EXPECT_EQ(failures.at(0).at(0).toString(),
              QStringLiteral(
                  "読み上げできませんでした: espeak-ng が 10 秒たっても終わらないため止めました"));
    EXPECT_EQ(failures.at(0).at(1).toString(), QStringLiteral("still talking"));
}

TEST(Speaker, FailuresAreDescribedInJapaneseWithTheProgramsOwnWordsAsDetails) {
    struct Case {
        const char* behaviour;
        const char* description;
        const char* details;
    };
    // A plain failure quotes its exit code, here 3. Status 1 with the missing-voice error gets
    // advice on what to install instead. The last script kills its own shell with a signal, so
    // there is neither an exit code nor any text for the details.
    const Case cases[] = {
        {"echo boom >&2; exit 3",
         "読み上げできませんでした: espeak-ng がエラーで終了しました（終了コード 3）", "boom"},
        {"echo 'Error: The specified espeak-ng voice does not exist.' >&2; exit 1",
         "読み上げできませんでした: espeak-ng にウクライナ語の音声がありません（espeak-ng-data "
         "を入れてください）",
         "Error: The specified espeak-ng voice does not exist."},
        {"kill -SEGV $$", "読み上げできませんでした: espeak-ng が異常終了しました", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        FakeEspeak fake(c.behaviour);
        Speaker speaker;
        speaker.set_program(fake.program());
        QSignalSpy failures(&speaker, &Speaker::failed);
        speaker.speak("z'amok");
        ASSERT_TRUE(pump_until([&] { return failures.count() == 1; }, 5s));
        EXPECT_EQ(failures.at(0).at(0).toString(), QString::fromUtf8(c.description));
        EXPECT_EQ(failures.at(0).at(1).toString(), QString::fromUtf8(c.details));
        EXPECT_FALSE(speaker.speaking());
    }
}

TEST(Speaker, AProgramThatCannotBeStartedOrIsMissingIsReported) {
    FakeEspeak fake("exit 0");
    // With no execute bit set the start fails, even for root.
    std::filesystem::permissions(fake.program_path(), std::filesystem::perms::owner_read);
    Speaker speaker;
    QSignalSpy failures(&speaker, &Speaker::failed);
    speaker.set_program(fake.program());
    speaker.speak("z'amok");
    ASSERT_TRUE(pump_until([&] { return failures.count() == 1; }, 5s));
    EXPECT_EQ(failures.at(0).at(0).toString(),
              QStringLiteral("読み上げできませんでした: espeak-ng を起動できませんでした"));
    EXPECT_TRUE(failures.at(0).at(1).toString().startsWith(fake.program()));

    speaker.set_program(std::nullopt);
    speaker.speak("z'amok");
    // Checked without pumping: with no program set, the failure is emitted before speak returns.
    ASSERT_EQ(failures.count(), 2);
    EXPECT_EQ(failures.at(1).at(0).toString(),
              QStringLiteral("読み上げできませんでした: espeak-ng が見つかりません"));
    EXPECT_FALSE(speaker.speaking());
}

TEST(Speaker, DestroyingItEndsTheWordWithoutWaitingForIt) {
    FakeEspeak fake("exec sleep 30");
    long pid = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        Speaker speaker;
        speaker.set_program(fake.program());
        speaker.speak("z'amok");
        ASSERT_TRUE(pump_until([&] { return fake.pid(0) != 0; }, 5s));
        pid = fake.pid(0);
    }
    // Nothing pumps events after the scope, so the destructor itself must have ended and reaped
    // the process.
    EXPECT_FALSE(process_alive(pid));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(Speaker, KeepsOnlyABoundedPartOfAnEndlessStandardError) {
    FakeEspeak fake("head -c 1000000 /dev/zero | tr '\\0' x >&2; exit 2");
    Speaker speaker;
    speaker.set_program(fake.program());
    QSignalSpy failures(&speaker, &Speaker::failed);
    speaker.speak("z'amok");
    ASSERT_TRUE(pump_until([&] { return failures.count() == 1; }, 10s));
    // Each x is one byte and one QString unit, so the text's length can be compared with a limit
    // in bytes.
    EXPECT_EQ(failures.at(0).at(1).toString().size(), MAX_DETAILS_BYTES);
}

}  // namespace
}  // namespace lirvanto::espeak
