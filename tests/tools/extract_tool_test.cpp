/*
 * Tests the JSON writer directly and the extraction tool as a separate process. The ResultJson
 * tests call json_string() and result_json() and compare exact text. The ExtractTool tests write a
 * page into a folder of their own, run the binary on it and check exit status, standard output and
 * standard error. Together they fix the tool's contract: one JSON line or "null" with status 0,
 * and status 2 with a message and no output for bad arguments or files.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "result_json.h"
#include "support/run_program.h"

extern char** environ;

namespace lirvanto::tools {
namespace {

namespace fs = std::filesystem;

TEST(ResultJson, EscapesWhatJsonRequiresAndKeepsUtf8) {
    struct Case {
        std::string in, out;
    };
    // The control-character cases give their length explicitly; without it the string "a\0b" would
    // end at the zero byte and test only "a". DEL and the slash must pass through unescaped. In
    // the last case each bad byte gets its own U+FFFD: FF can never occur in UTF-8, and C3 opens a
    // two-byte sequence that nothing completes.
    const std::vector<Case> cases = {
        {"слово", "\"слово\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\x7f/", "\"\x7f/\""},
        {"\xff\xc3", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},  // ill-formed bytes become U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.in), c.out) << c.in;
}

TEST(ResultJson, WritesAbsentValuesAsNull) {
    EXPECT_EQ(result_json(std::nullopt), "null");
    // The index counts letters from zero: с is 0, л is 1, о is 2. The accented form has the
    // combining acute U+0301 right after that letter.
    LookupResult r{U"слово", 2, U"сло\u0301во", "https://slovnyk.ua/a.mp3"};
    EXPECT_EQ(result_json(r),
              "{\"plain\":\"слово\",\"accent_index\":2,\"accented\":\"сло\u0301во\","
              "\"audio_url\":\"https://slovnyk.ua/a.mp3\",\"other_accented\":[]}");
    // A word without a known stress keeps all its keys: index and audio turn to null, while the
    // list of other stresses stays an empty array.
    r.accent_index.reset();
    r.audio_url.reset();
    r.accented = r.plain;
    EXPECT_EQ(result_json(r),
              "{\"plain\":\"слово\",\"accent_index\":null,\"accented\":\"слово\","
              "\"audio_url\":null,\"other_accented\":[]}");
}

TEST(ResultJson, ListsTheOtherStressesInTheirOrder) {
    LookupResult r{U"замок", 1, U"за\u0301мок", std::nullopt};
    // The second entry is no real word: its quotation mark shows that list items are escaped like
    // the other strings, and that the combining mark after it is kept.
    r.other_accented = {U"замо\u0301к", U"\"\u0301"};
    EXPECT_EQ(result_json(r),
              "{\"plain\":\"замок\",\"accent_index\":1,\"accented\":\"за\u0301мок\","
              "\"audio_url\":null,\"other_accented\":[\"замо\u0301к\",\"\\\"\u0301\"]}");
}

using Outcome = test::ProgramOutcome;

class ExtractTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process number and test name together keep apart tests that run at the same time,
        // whether in one run of the binary or in several.
        dir_ = fs::temp_directory_path() /
               ("lirvanto-extract-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode and a std::string keep the bytes exact, which the windows-1251 pages rely on.
    std::string write(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    // The binary goes in front as argv[0], which run_program() also uses as the path to start,
    // without a PATH search. The output is caught in files in the test's folder, so TearDown()
    // must not come before the run ends.
    Outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), LIRVANTO_EXTRACT_BINARY);
        return test::run_program(std::move(args), dir_);
    }

    fs::path dir_;
};

// The stressed letter sits in the "nagolos" span: two letters come before it, hence accent_index 2
// in the results. The audio address begins with two slashes, yet the expected result puts it under
// slovnyk.ua and does not take "audio" for a host.
const std::string PRIMARY_PAGE =
    "<html><body><h4 class=\"text-uppercase\"><b>Сл<span class=\"nagolos\">о</span>во</b>"
    "<audio src=\"//audio/slovo.mp3\"></audio></h4></body></html>";

TEST_F(ExtractTool, PrintsThePrimaryResultAsOneJsonLine) {
    const Outcome r = run({"primary", write("p.html", PRIMARY_PAGE)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"plain\":\"слово\",\"accent_index\":2,\"accented\":\"сло\u0301во\","
              "\"audio_url\":\"https://slovnyk.ua/audio/slovo.mp3\",\"other_accented\":[]}\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(ExtractTool, PrintsTheFallbackResult) {
    // The headword carries its own U+0301. The stressed forms in <b> after it are inflections, so
    // they must not turn up in other_accented.
    const Outcome r =
        run({"fallback", write("f.html",
                               "<h1>слово</h1><p><span class=\"hword\">сло\u0301во</span>"
                               ", -а, <b>сло\u0301ва сло\u0301ву</b></p>")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"plain\":\"слово\",\"accent_index\":2,\"accented\":\"сло\u0301во\","
              "\"audio_url\":null,\"other_accented\":[]}\n");
}

TEST_F(ExtractTool, PrintsTheOtherStressesOfThePage) {
    // Two headwords differ only in stress: the first, stressed on letter 1, becomes the main
    // result and the second goes to other_accented. Both come out in lower case and without their
    // superscript numbers.
    const Outcome r = run({"primary", write("z.html",
                                            "<p><b>З<span class=\"nagolos\">А</span>МОК<sup>1</sup>"
                                            "</b></p><p><b>ЗАМ<span class=\"nagolos\">О</span>К"
                                            "<sup>2</sup></b></p>")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"plain\":\"замок\",\"accent_index\":1,\"accented\":\"за\u0301мок\","
              "\"audio_url\":null,\"other_accented\":[\"замо\u0301к\"]}\n");
}

TEST_F(ExtractTool, PrintsNullWhenTheSourceFindsNothing) {
    const std::string page = write("none.html", "<html><body><p>нема</p></body></html>");
    // Finding nothing is a valid answer, so the status stays 0 and only the output says so.
    for (const char* source : {"primary", "fallback"}) {
        const Outcome r = run({source, page});
        EXPECT_EQ(r.status, 0) << source;
        EXPECT_EQ(r.out, "null\n") << source;
    }
    // The fallback page's headword is the primary page's nothing, and the other way round.
    EXPECT_EQ(run({"fallback", write("p.html", PRIMARY_PAGE)}).out, "null\n");
}

TEST_F(ExtractTool, DecodesByTheNamedCharsetOrElseByThePagesOwn) {
    // "сл<nagolos>о</>во" in windows-1251.
    const std::string body = "<b>\xF1\xEB<span class=nagolos>\xEE</span>\xE2\xEE</b>";
    const std::string expected =
        "{\"plain\":\"слово\",\"accent_index\":2,\"accented\":\"сло\u0301во\","
        "\"audio_url\":null,\"other_accented\":[]}\n";
    const std::string plain = write("cp1251.html", body);
    // The two calls cover both spellings of the option, with a space and with "=", and both places
    // for it, after the file and before it.
    EXPECT_EQ(run({"primary", plain, "--charset", "windows-1251"}).out, expected);
    EXPECT_EQ(run({"primary", "--charset=windows-1251", plain}).out, expected);

    // Without --charset, as a response that declares none: the <meta> decides.
    const std::string meta = write("meta.html", "<meta charset=\"windows-1251\">" + body);
    EXPECT_EQ(run({"primary", meta}).out, expected);

    // The response's charset wins over the page's own, as in the program.
    const Outcome wrong = run({"primary", meta, "--charset", "koi8-u"});
    EXPECT_EQ(wrong.status, 0);
    // Koi8-u gives the same bytes other letters (F1 is Я there, not с), so an unchanged result
    // would mean that the <meta> had won.
    EXPECT_NE(wrong.out, expected);
}

TEST_F(ExtractTool, GoesOnWithAnUnsupportedCharsetAsTheProgramWould) {
    // An unknown charset is only a warning: the page, which is UTF-8, is still read with the right
    // stress, and standard error names the charset that was passed over.
    const Outcome r = run({"primary", write("p.html", PRIMARY_PAGE), "--charset", "no-such-thing"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"accent_index\":2"), std::string::npos);
    EXPECT_NE(r.err.find("no-such-thing"), std::string::npos);
}

TEST_F(ExtractTool, RejectsBadArgumentsAndFilesWithStatusTwo) {
    // A page that works elsewhere, so in the cases that use it only the arguments can be the cause
    // of the failure.
    const std::string page = write("p.html", PRIMARY_PAGE);
    const std::string missing = (dir_ / "missing.html").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;  // part of what stderr must say
    };
    // Each case but the usage ones expects the message to name the offending argument. The last
    // passes a directory, a path that exists but cannot be read as a page.
    const std::vector<Case> cases = {
        {{}, "usage"},
        {{"primary"}, "usage"},
        {{"secondary", page}, "secondary"},
        {{"primary", page, "extra"}, "extra"},
        {{"primary", page, "--charset"}, "--charset"},
        {{"primary", page, "--charset="}, "--charset"},
        {{"primary", page, "--verbose"}, "--verbose"},
        {{"primary", missing}, missing},
        {{"primary", dir_.string()}, dir_.string()},
    };
    for (const auto& c : cases) {
        // Joins the arguments into a label, since all cases share the same assertions and a
        // failure would not otherwise tell which one it was.
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        const Outcome r = run(c.args);
        // Exactly 2, so a crash or a tool that did not start, both reported as -1, cannot pass for
        // a proper refusal.
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
    }
}

}  // namespace
}  // namespace lirvanto::tools
