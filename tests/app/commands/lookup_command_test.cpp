// The lookup command against faked sites: keys, the button, the dialogs and the display.
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "app/app_fixture.h"

namespace lirvanto::test {
namespace {

// Runs a word through the whole lookup and checks each end of it: the requests that reach the fake
// sites, what the window shows, and the bytes of the log. A test gives the sites a page, puts text
// into `word_var`, starts the lookup by key, button or `lookup()`, and compares once it has
// finished. Only "слово" has a page in every test; a word with no page at either site fails and
// opens an error dialog, so such lookups run inside `run_answering_dialog`.
class LookupCommandTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sites.set_primary("слово", SLOVO_PAGE);
    }

    // Return (or keypad Enter) pressed while `focus` has the keyboard focus.
    void press(QWidget* focus, int key) {
        // A closed dialog may have left no window active.
        root->activateWindow();
        // A failed ASSERT returns from this helper only, so the calling test goes on after it.
        ASSERT_TRUE(wait_for([&] { return QApplication::activeWindow() == root.get(); }));
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        // Qt marks the keypad's Enter with KeypadModifier, so the made-up key event carries it
        // too.
        press_key(root->windowHandle(), key,
                  key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The outcome arrives through the event loop, so nothing can be checked until the lookup
        // has finished.
        finish_lookup();
    }

    void expect_slovo_shown() {
        EXPECT_EQ(app->txt->toPlainText(), "слово");
        EXPECT_EQ(app->accented_var.get(), "сло\u0301во");
        EXPECT_EQ(app->audio_url, SLOVO_AUDIO);
        EXPECT_TRUE(app->btn_audio->isEnabled());
    }

    // GoogleTest builds a new fixture for each test, so the request counts below start from zero.
    FakeSites sites;
};

// The log is compared byte for byte, so its UTF-8 byte order mark is spelled out here.
const std::string BOM = "\xEF\xBB\xBF";
const std::string HEADER = "Input,Accented(U+0301),AccentIndex\r\n";

TEST_F(LookupCommandTest, ReturnAndKeypadEnterRunOneLookupFromEveryKindOfWidget) {
    show_window();
    app->word_var.set("слово");
    // Six widgets times two keys make twelve lookups. Buttons and text fields may handle Return
    // themselves, which is why each kind is tried.
    QWidget* targets[] = {
        app->entry, button("取得"),     app->btn_clip_toggle, button("コピー（アクセント付き）"),
        app->txt,   app->entry_accented};
    std::size_t lookups = 0;
    for (QWidget* target : targets) {
        for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(target->accessibleName().isEmpty()
                             ? target->metaObject()->className()
                             : target->accessibleName().toStdString());
            SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
            // Blanks the stressed-word view, so that the word found there afterwards comes from
            // this press and not from the one before.
            app->_set_colored(U"", std::nullopt);
            press(target, key);
            ++lookups;
            // A key acted on by both the widget and the window would give two requests and put the
            // count ahead of `lookups`.
            EXPECT_EQ(sites.request_count(), lookups) << "exactly one request per press";
            expect_slovo_shown();
        }
    }
    // The buttons took the key for the lookup only: the clipboard toggle stayed off.
    EXPECT_FALSE(app->clip_monitor_on);
    std::string rows;
    // The same word is logged again for each lookup. The last column counts letters from zero
    // without the stress mark: с is 0, л is 1, the stressed о is 2.
    for (std::size_t i = 0; i < lookups; ++i) rows += "слово,сло\u0301во,2\r\n";
    EXPECT_EQ(log_bytes(), BOM + HEADER + rows);
}

TEST_F(LookupCommandTest, FetchButtonRunsOneLookup) {
    show_window();
    app->word_var.set("слово");
    button("取得")->click();
    finish_lookup();
    EXPECT_EQ(sites.request_count(), 1u);
    expect_slovo_shown();
}

TEST_F(LookupCommandTest, OnlyTheTrimmedWordIsLookedUpAndLoggedWhileTheFieldKeepsItsText) {
    // The capital is sent as typed, so this spelling needs its own page beside the one from
    // `SetUp`.
    sites.set_primary("Слово", SLOVO_PAGE);
    app->word_var.set(" \u00A0Слово\t ");
    lookup();
    ASSERT_EQ(sites.request_count(), 1u);
    // %D0%A1 is the capital С. Nothing stands before or after the word, so the space, the no-break
    // space and the tab were all trimmed.
    EXPECT_EQ(sites.requests()[0].target, "/index.php?swrd=%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE");
    EXPECT_EQ(app->word_var.get(), " \u00A0Слово\t ");
    expect_slovo_shown();
    EXPECT_EQ(log_bytes(), BOM + HEADER + "Слово,сло\u0301во,2\r\n");
}

TEST_F(LookupCommandTest, StressMarksAreNotSentToEitherSiteButStayInTheLog) {
    // Only the fallback knows the word, so one lookup asks both sites and shows both request
    // targets.
    sites.set_fallback("Мама",
                       "<html><body><div class=\"entry\"><b>ма\u0301ма</b></div></body></html>");
    app->word_var.set(" Ма\u0301ма\u0300 ");
    lookup();
    ASSERT_EQ(sites.request_count(), 2u);
    EXPECT_EQ(sites.requests()[0].target, "/index.php?swrd=%D0%9C%D0%B0%D0%BC%D0%B0");
    EXPECT_EQ(sites.requests()[1].target, "/dict/newsum/%D0%9C%D0%B0%D0%BC%D0%B0");
    EXPECT_EQ(app->word_var.get(), " Ма\u0301ма\u0300 ");
    EXPECT_EQ(app->accented_var.get(), "ма\u0301ма");
    // Trimming removes the outer spaces but not the two typed stress marks.
    EXPECT_EQ(log_bytes(), BOM + HEADER + "Ма\u0301ма\u0300,ма\u0301ма,1\r\n");
}

TEST_F(LookupCommandTest, SitesAreAskedWithU0027WhileTheLogKeepsTheWordAsTypedCleaned) {
    // Both sites write the apostrophe as U+0027, and are asked so; the log keeps the
    // typed ’ and ʼ, and the page's own forms.
    sites.set_primary("п'ять",
                      "<html><body><b>п'<span class=\"nagolos\">я</span>ть</b></body></html>");
    sites.set_fallback("м'ясо",
                       "<html><body><div class=\"entry\"><b>м'я\u0301со</b></div></body></html>");
    // The length of 10 is given because the text holds a NUL, where a search for the end would
    // stop short of the ESC and the last space.
    app->word_var.set(QString::fromUtf16(u"\u202E п’ять\0\x1B ", 10));
    lookup();
    EXPECT_EQ(app->accented_var.get(), "п'я\u0301ть");
    app->word_var.set("\tмʼя\u0301со\u2069");
    lookup();
    EXPECT_EQ(app->accented_var.get(), "м'я\u0301со");

    std::vector<std::string> targets;
    for (const RecordedRequest& request : sites.requests()) targets.push_back(request.target);
    // The first word is answered by the primary; the second fails there and goes on to the
    // fallback. The apostrophe is %27 in the query but stands unescaped in the path.
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/index.php?swrd=%D0%BF%27%D1%8F%D1%82%D1%8C",
                           "/index.php?swrd=%D0%BC%27%D1%8F%D1%81%D0%BE",
                           "/dict/newsum/%D0%BC'%D1%8F%D1%81%D0%BE",
                       }));
    // The direction marks, NUL and ESC are gone from the input column. The apostrophe counts as a
    // letter place: п is 0, ' is 1, я is 2.
    EXPECT_EQ(log_bytes(),
              BOM + HEADER + "п’ять,п'я\u0301ть,2\r\n" + "мʼя\u0301со,м'я\u0301со,2\r\n");
}

// Words as learners copy and type them: the sites are asked for the word they mark, the
// log keeps what was typed, and a stress sign makes no other word of it.
TEST_F(LookupCommandTest, WordsAsLearnersWriteThemAreAskedForTheWordTheyMark) {
    sites.set_primary("замок",
                      "<html><body><b>з<span class=\"nagolos\">а</span>мок</b></body></html>");
    const struct {
        const char* typed;
        const char* query;
    } cases[] = {
        {"за+мок", "замок"},      {"зАмок", "замок"}, {"за\u0300мок", "замок"},
        {"за\u00B4мок", "замок"}, {"cлово", "слово"}, {"ПРИВIТ", "ПРИВІТ"},
        {"hello", "hello"},
    };
    std::string logged = BOM + HEADER;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = sites.request_count();
        app->word_var.set(QString::fromUtf8(c.typed));
        // "ПРИВІТ" and "hello" have no page, so their lookups end in a dialog that must be
        // answered for the loop to go on.
        const std::optional<Dialog> failure = run_answering_dialog([&] { lookup(); });
        ASSERT_GT(sites.request_count(), before);
        // `before` is the index of this lookup's first request, the one to the primary. A failed
        // word adds a fallback request after it.
        const std::string target = sites.requests()[before].target;
        // With `true`, a plus is decoded as a space, so a typed plus sent on as it is would not
        // match the query.
        EXPECT_EQ(httplib::detail::decode_url(target.substr(target.find('=') + 1), true), c.query);
        if (std::string(c.query) == "замок") {
            EXPECT_FALSE(failure);
            EXPECT_TRUE(app->dictionary_form_label->text().isEmpty()) << "the same word";
            logged += std::string(c.typed) + ",за\u0301мок,1\r\n";
        } else if (std::string(c.query) == "слово") {
            logged += std::string(c.typed) + ",сло\u0301во,2\r\n";
        }
    }
    // Five rows in all, four for "замок" and one for "слово"; the two failed words add none.
    EXPECT_EQ(log_bytes(), logged);
}

TEST_F(LookupCommandTest, EmptyWordWarnsAndChangesNothing) {
    show_window();
    app->word_var.set("слово");
    // A first result is put on display, so that there is something the warnings could wrongly
    // clear.
    lookup();
    // Stress marks alone, or control characters alone, count as empty too. The last text starts
    // with a NUL, so its length of 5 is given.
    for (const QString& blank : {QString(), QString(" \t\u00A0\u3000 "), QString(" \u0301\u0300 "),
                                 QString::fromUtf16(u"\0\x1B\u202E \u2066", 5)}) {
        app->word_var.set(blank);
        const auto dialog = run_answering_dialog([&] { press(app->entry, Qt::Key_Return); });
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title, "警告");
        EXPECT_EQ(dialog->text, "単語を入力してください。");
        EXPECT_EQ(dialog->icon, QMessageBox::Warning);
        EXPECT_EQ(app->word_var.get(), blank);
    }
    EXPECT_EQ(sites.request_count(), 1u) << "no request for an empty word";
    expect_slovo_shown();
}

TEST_F(LookupCommandTest, FailedLookupKeepsTheResultWhileTheErrorIsOpenAndClearsAfter) {
    show_window();
    app->word_var.set("слово");
    lookup();
    const std::string logged = log_bytes();

    app->word_var.set("ніщо");
    // The second callback runs while the dialog is open and finds the old result still there; the
    // checks further down run after it is closed.
    const auto dialog = run_answering_dialog([&] { press(app->entry, Qt::Key_Return); },
                                             [&] { expect_slovo_shown(); });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "エラー");
    EXPECT_EQ(dialog->text, "slovnyk.ua / slovnyk.me からアクセント情報を取得できませんでした。");
    EXPECT_EQ(dialog->icon, QMessageBox::Critical);

    // One request for "слово" and two for the failed word.
    EXPECT_EQ(sites.request_count(), 3u) << "the primary, then the fallback";
    EXPECT_EQ(app->txt->toPlainText(), "");
    EXPECT_EQ(app->accented_var.get(), "");
    EXPECT_FALSE(app->audio_url);
    EXPECT_FALSE(app->btn_audio->isEnabled());
    EXPECT_EQ(app->btn_audio->text(), "🔊 発音 (slovnyk.ua)");
    EXPECT_EQ(app->word_var.get(), "ніщо");
    EXPECT_EQ(log_bytes(), logged) << "nothing logged";
}

TEST_F(LookupCommandTest, FallbackResultIsShownWithoutARecording) {
    // A recording is set beforehand, so that its absence afterwards is the lookup's doing.
    app->_set_audio(SLOVO_AUDIO);
    sites.set_fallback("мама",
                       "<html><body><div class=\"entry\"><b>ма\u0301ма</b></div></body></html>");
    app->word_var.set("мама");
    lookup();
    EXPECT_EQ(sites.request_count(), 2u);
    EXPECT_EQ(app->txt->toPlainText(), "мама");
    EXPECT_EQ(app->accented_var.get(), "ма\u0301ма");
    EXPECT_FALSE(app->audio_url);
    EXPECT_FALSE(app->btn_audio->isEnabled());
    EXPECT_EQ(log_bytes(), BOM + HEADER + "мама,ма\u0301ма,1\r\n");
}

// The cursor the whole application shows, if it overrides the widgets' own.
std::optional<Qt::CursorShape> override_cursor() {
    // Null means that no override is set, which is kept apart from an override with an ordinary
    // shape.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor) return std::nullopt;
    return cursor->shape();
}

TEST_F(LookupCommandTest, TheWaitCursorShowsWhileALookupRunsAndGoesHoweverItEnds) {
    show_window();
    // The display changes while the lookup runs, before the row is logged.
    std::vector<std::optional<Qt::CursorShape>> while_running;
    // The accented field's change serves as a probe: the slot runs within the change itself and
    // notes the cursor of that moment.
    QObject::connect(app->entry_accented, &QLineEdit::textChanged,
                     [&] { while_running.push_back(override_cursor()); });

    app->word_var.set("слово");
    lookup();
    // Exactly one entry: the field changed once, with the wait cursor on.
    EXPECT_EQ(while_running, std::vector<std::optional<Qt::CursorShape>>{Qt::WaitCursor});
    EXPECT_EQ(override_cursor(), std::nullopt) << "after a result";

    // The error dialog is answered with the ordinary pointer.
    app->word_var.set("ніщо");
    // Starts as the wait cursor, so the check below fails if the callback never ran.
    std::optional<Qt::CursorShape> at_the_dialog = Qt::WaitCursor;
    ASSERT_TRUE(
        run_answering_dialog([&] { lookup(); }, [&] { at_the_dialog = override_cursor(); }));
    EXPECT_EQ(at_the_dialog, std::nullopt);
    EXPECT_EQ(override_cursor(), std::nullopt) << "after a failure";

    // The log cannot be written: the failure leaves the lookup as an exception.
    std::filesystem::remove(log_path());
    // The earlier lookup left a log file, which has to go before a folder can take its name.
    std::filesystem::create_directory(log_path());
    app->word_var.set("слово");
    ::testing::internal::CaptureStderr();
    press(app->entry, Qt::Key_Return);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("results_slovnyk.csv"), std::string::npos) << err;
    EXPECT_EQ(override_cursor(), std::nullopt) << "after an exception";
}

TEST_F(LookupCommandTest, UnwritableLogIsReportedOnStandardErrorAndTheWindowGoesOn) {
    show_window();
    // A folder in the log's place cannot be opened for writing, not even by root.
    std::filesystem::create_directory(log_path());
    app->word_var.set("слово");
    // The key and the button are separate ways into the lookup, and the failure has to be reported
    // from both.
    for (const auto& run :
         std::initializer_list<std::function<void()>>{[&] { press(app->entry, Qt::Key_Return); },
                                                      [&] {
                                                          button("取得")->click();
                                                          finish_lookup();
                                                      }}) {
        app->_set_colored(U"", std::nullopt);
        ::testing::internal::CaptureStderr();
        run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("results_slovnyk.csv"), std::string::npos) << err;
        // One line break means one line of report for each failed write.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        expect_slovo_shown();  // what the lookup showed before the log failed stays
    }
    EXPECT_TRUE(root->isVisible());

    std::filesystem::remove(log_path());
    lookup();
    // The folder is gone, so the next lookup starts a new file with its header. Just one row
    // follows: the two that could not be written are not made up for later.
    EXPECT_EQ(log_bytes(), BOM + HEADER + "слово,сло\u0301во,2\r\n");
}

}  // namespace
}  // namespace lirvanto::test
