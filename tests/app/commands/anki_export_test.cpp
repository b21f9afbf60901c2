// The Anki export as the program runs it: from the command line, without a display, and
// from a cancellable run of the export itself.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/anki_export.h"
#include "app/commands/anki_sounds.h"
#include "audio/downloaded.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace lirvanto::test {
namespace {

namespace fs = std::filesystem;

const std::string LOG_HEAD = "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n";

using Outcome = test::ProgramOutcome;

std::string slurp(const fs::path& path) { return test::read_whole_file(path); }

// GoogleTest builds a new fixture for each test, so each starts in an empty directory of its own.
// The program runs in that same directory, which is how it finds the log that write_log() puts
// there.
class AnkiCommandLine : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.valid()); }
    const fs::path& dir() const { return dir_.path(); }
    void write_log(const std::string& bytes) const {
        // Binary mode keeps the CRLF line ends as given, and the temporary stream is closed at the
        // end of the statement, before the program can be started.
        std::ofstream(dir() / "results_slovnyk.csv", std::ios::binary) << bytes;
    }
    // The files in the working directory, so that no temporary is left behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir()))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The program in the working directory, with no display of any kind.
    Outcome run(std::vector<std::string> args) const {
        // The program's own path goes first, as argv[0].
        args.insert(args.begin(), LIRVANTO_PROGRAM);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry = *e;
            // QT_QPA_PLATFORM goes too: a test run set to offscreen would pass that on and hide
            // that the program needs a display. The = in each prefix keeps variables whose names
            // only begin the same way.
            if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
                entry.starts_with("QT_QPA_PLATFORM="))
                continue;
            environment.emplace_back(entry);
        }
        return test::run_program(std::move(args), dir(), std::move(environment), dir());
    }

  private:
    TempDir dir_;
};

TEST_F(AnkiCommandLine, ExportsTheWholeLogWithoutADisplay) {
    // Five rows: Слово and слово make one note and руки the second. The row without an index and
    // the one whose index 7 lies outside x are the two skipped; the repeated word is not counted
    // among them.
    write_log(LOG_HEAD + "Слово,сло\u0301во,2\r\nруки,рука\u0301,3\r\nслово,сло\u0301во,2\r\n" +
              "bad,bad,\r\nx,x,7\r\n");
    const Outcome r = run({"--export-anki", "deck.apkg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ノート: 2 語、読み飛ばした行: 2 行"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("音声: "), std::string::npos) << r.out;
    EXPECT_EQ(files(), (std::vector<std::string>{"deck.apkg", "results_slovnyk.csv"}));
    // The signature that opens a ZIP archive, which is what an .apkg is.
    EXPECT_TRUE(slurp(dir() / "deck.apkg").starts_with("PK\x03\x04"));
}

TEST_F(AnkiCommandLine, RefusesOtherArgumentsAndExplainsItsOption) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--export-anki FILE.apkg"), std::string::npos) << help.out;
    // An unknown option, a missing file name, an empty one, one argument too many, a file name
    // without the option, and a repeated --help. Status 2 sets wrong usage apart from an export
    // that failed, which ends with 1.
    const std::vector<std::vector<std::string>> refused = {
        {"--bogus"},   {"--export-anki"},   {"--export-anki", ""}, {"--export-anki", "a", "b"},
        {"deck.apkg"}, {"--help", "--help"}};
    for (const auto& args : refused) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(r.err.starts_with("使い方: lirvanto")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Neither the help nor a refused call, such as the one naming a and b, may create a file.
    EXPECT_TRUE(files().empty());
}

TEST_F(AnkiCommandLine, FailsWithTheReasonAndLeavesNoFile) {
    // Has to run before write_log(), while there is no log yet.
    const Outcome missing_log = run({"--export-anki", "deck.apkg"});
    EXPECT_EQ(missing_log.status, 1);
    EXPECT_NE(missing_log.err.find("results_slovnyk.csv が見つかりません"), std::string::npos)
        << missing_log.err;
    EXPECT_EQ(missing_log.out, "");

    write_log(LOG_HEAD + "слово,сло\u0301во,2\r\n");
    const std::string original = slurp(dir() / "results_slovnyk.csv");
    // A folder that is a file: no user, root included, can write there.
    const Outcome unwritable = run({"--export-anki", "results_slovnyk.csv/deck.apkg"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.starts_with("エラー: ")) << unwritable.err;
    EXPECT_NE(unwritable.err.find("に書き込めませんでした"), std::string::npos) << unwritable.err;
    EXPECT_EQ(files(), std::vector<std::string>{"results_slovnyk.csv"});
    // The refused target path leads through the log itself, so its bytes are compared and not only
    // its name.
    EXPECT_EQ(slurp(dir() / "results_slovnyk.csv"), original);
}

TEST(AnkiExport, ACancelledExportLeavesNoFile) {
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    // Fifty different words, each with its accent on the letter at index 0, so that every row is
    // meant to become a note.
    std::string log = LOG_HEAD;
    for (int i = 0; i < 50; ++i)
        log += "w" + std::to_string(i) + ",a\u0301" + std::to_string(i) + ",0\r\n";
    std::ofstream(dir.path() / "log.csv", std::ios::binary) << log;

    // Cancelled while the sounds are made, and while the package is written.
    for (const auto stage :
         {AnkiExportProgress::Stage::speaking, AnkiExportProgress::Stage::packaging}) {
        // New for each stage, since the first round leaves it true. The request only points to it,
        // so it must outlive the export.
        std::atomic<bool> cancel{false};
        AnkiExportRequest request;
        request.log = dir.path() / "log.csv";
        request.target = dir.path() / "deck.apkg";
        request.cancel = &cancel;
        // Made-up bytes stand in for speech, so the test needs no synthesizer.
        request.sounds = [](const anki::AnkiNote& note) {
            return std::vector<anki::Sound>{{{}, "RIFF" + note.word, "wav"}};
        };
        request.progress = [&](const AnkiExportProgress& p) {
            // Set from inside the export at its first report of the stage, so the cancel falls in
            // the middle of the run without any timing. In the packaging round the speaking stage
            // passes undisturbed.
            if (p.stage == stage) cancel = true;
        };
        const AnkiExportResult result = export_anki_deck(request);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.error, "書き出しを取り消しました。");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        // Both rounds share the directory, so a file left by the first would show in the second as
        // well.
        EXPECT_EQ(names, std::vector<std::string>{"log.csv"});
    }
}

TEST(AnkiExport, MakesTheSoundsOnSeveralThreadsInNoteOrder) {
    std::vector<anki::AnkiNote> notes(40);
    for (std::size_t i = 0; i < notes.size(); ++i) notes[i].word = std::to_string(i);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::size_t last_done = 0;
    const auto sounds = make_sounds(
        notes,
        [&](const anki::AnkiNote& note) {
            const int now = ++running;
            int seen = most.load();
            // Raises `most` to `now` unless it is already as high. A failed exchange reloads
            // `seen`: with now 3 and seen 2, another thread storing 4 makes seen 4 and ends the
            // loop.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Keeps the calls long enough to overlap; without it one thread might finish them all
            // and `most` stay at 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
            return std::vector<anki::Sound>{{{}, note.word, "wav"}};
        },
        4, nullptr, [&](std::size_t done) { last_done = done; });
    ASSERT_EQ(sounds.size(), notes.size());
    // Each note's word is its own index, so a sound stored in the order of finishing would show up
    // here.
    for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(sounds[i].at(0).bytes, notes[i].word);
    EXPECT_EQ(last_done, notes.size());
    EXPECT_GT(most.load(), 1);
    EXPECT_LE(most.load(), 4);
}

TEST(AnkiExport, ADownloadedRecordingStillOnDiskComesFirst) {
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const fs::path kept = dir.path() / "kept.mp3";
    std::ofstream(kept, std::ios::binary) << "ID3";
    // Names under .invalid are reserved and never resolve, so nothing can be fetched by accident.
    audio::remember_download("https://example.invalid/a.mp3", kept);
    EXPECT_EQ(audio::downloaded_recording("https://example.invalid/a.mp3"), kept);
    EXPECT_EQ(audio::downloaded_recording("https://example.invalid/b.mp3"), std::nullopt);

    const SoundMaker speech = [](const anki::AnkiNote& note) {
        return std::vector<anki::Sound>{{{}, "RIFF" + note.word, "wav"}};
    };
    // gone.mp3 is never created: it plays a recording that was known once and has since been
    // deleted.
    const RecordingFiles recordings = {{"сло́во", kept}, {"ма́ма", dir.path() / "gone.mp3"}};
    anki::AnkiNote slovo;
    slovo.word = "сло́во";
    anki::AnkiNote mama;
    mama.word = "ма́ма";

    const SoundMaker both = with_recordings(speech, recordings);
    const auto slovo_sounds = both(slovo);
    // The recording comes first, as a file, and the speech after it, as bytes.
    ASSERT_EQ(slovo_sounds.size(), 2u);
    EXPECT_EQ(slovo_sounds[0].file, kept);
    EXPECT_EQ(slovo_sounds[0].extension, "mp3");
    EXPECT_EQ(slovo_sounds[1].bytes, "RIFFсло́во");
    EXPECT_EQ(both(mama).size(), 1u) << "a recording removed since is left out";

    // Without speech the maker still works, but a note whose recording is gone gets no sound at
    // all. With neither speech nor recordings the maker itself is empty, which a caller can test
    // before using it.
    const SoundMaker recordings_only = with_recordings({}, recordings);
    ASSERT_TRUE(recordings_only);
    EXPECT_EQ(recordings_only(slovo).size(), 1u);
    EXPECT_TRUE(recordings_only(mama).empty());
    EXPECT_FALSE(with_recordings({}, {}));
}

}  // namespace
}  // namespace lirvanto::test
