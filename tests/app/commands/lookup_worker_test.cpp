// A lookup runs off the UI thread: the window goes on while a slow site takes its time,
// Esc and a newer lookup end it, and only the newest outcome is shown and logged.
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <iostream>

#include "app/app_fixture.h"

namespace lirvanto::test {
namespace {

// The tests press keys, click buttons or call the app in a real window while FakeSites answers
// after a set delay, so each lookup can be examined halfway. A running lookup is recognised by its
// status text and the wait cursor, a finished one by the result widgets and the exact bytes of the
// log. Rows reach the log apart from the lookup itself, so tests that prove a row is missing or
// late call flush_result_log() before reading the file. The delays and the time limits belong
// together: changing one can make a check pass without proving anything.
const std::string BOM = "\xEF\xBB\xBF";
const std::string HEADER = "Input,Accented(U+0301),AccentIndex\r\n";
const std::string MAMA_PAGE =
    "<html><body><h4 class=\"text-uppercase\"><b>м<span class=\"nagolos\">а</span>ма</b>"
    "</h4></body></html>";
const QString ASKING_PRIMARY = "slovnyk.ua に問い合わせ中…（Esc で中止）";
const QString ASKING_FALLBACK = "slovnyk.me に問い合わせ中…（Esc で中止）";

// An empty optional means no override at all, which a bare shape could not tell from an override
// with the ordinary arrow.
std::optional<Qt::CursorShape> override_cursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor) return std::nullopt;
    return cursor->shape();
}

// Every widget's place in the window.
std::vector<QRect> geometries(QWidget* root) {
    // Positions are taken relative to root, so a moved parent shows up in its children too.
    // Comparing the whole vectors also catches a widget added or removed.
    std::vector<QRect> out;
    for (QWidget* w : root->findChildren<QWidget*>())
        out.push_back(QRect(w->mapTo(root, QPoint(0, 0)), w->size()));
    return out;
}

class LookupWorkerTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sites.set_primary("слово", SLOVO_PAGE);
        sites.set_primary("мама", MAMA_PAGE);
        show_window();
    }

    // Return in the word field; returns at once, as the lookup runs on.
    void press_return() {
        // The key goes to the window, which hands it to the focused widget, so the word field
        // needs the focus first.
        app->entry->setFocus();
        press_key(root->windowHandle(), Qt::Key_Return);
    }
    void press_escape() {
        // Nothing here waits for the lookup to end, so the caller can time that itself.
        qt_handleKeyEvent(root->windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                          QStringLiteral("\x1b"), false, 1);
        qt_handleKeyEvent(root->windowHandle(), QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier,
                          QStringLiteral("\x1b"), false, 1);
    }
    // A slow lookup of мама, running once its request reached the primary site.
    void start_slow_mama(int delay_ms) {
        sites.set_delay("мама", delay_ms);
        // Counted before the key press; a request arriving before the baseline was taken would
        // never be noticed. Waiting for it matters to the Esc test, which otherwise might cancel a
        // lookup that had not asked anything yet.
        const std::size_t before = sites.request_count();
        app->word_var.set("мама");
        press_return();
        ASSERT_TRUE(app->_lookup_running());
        ASSERT_TRUE(wait_for([&] { return sites.request_count() > before; }));
    }
    void expect_slovo_shown() {
        EXPECT_EQ(app->txt->toPlainText(), "слово");
        EXPECT_EQ(app->accented_var.get(), "сло\u0301во");
        EXPECT_EQ(app->audio_url, SLOVO_AUDIO);
    }

    FakeSites sites;
};

TEST_F(LookupWorkerTest, TheWindowGoesOnWhileTheSitesAreAskedAndSaysWhichOne) {
    // Taken while the status line is empty, then compared during and after the lookup: text
    // appearing there must not push other widgets about.
    const std::vector<QRect> idle_layout = geometries(root.get());
    EXPECT_EQ(app->status_line->text(), "");
    EXPECT_EQ(app->status_line->font().pointSize(), 12);
    EXPECT_EQ(app->status_line->focusPolicy(), Qt::NoFocus);
    EXPECT_GT(app->status_line->height(), 0) << "its height is reserved while empty";
    // QRect::bottom() is top + height - 1, so a 20 pixel line at 580 in a window 600 high ends at
    // 599.
    EXPECT_EQ(app->status_line->geometry().bottom(), root->height() - 1) << "the bottom edge";

    // No stress on the primary page, so the fallback is asked: each site takes its time.
    sites.set_delay("мама", 700);
    // Replaces the stressed page from SetUp for this test only.
    sites.set_primary("мама", "<html><body><p>Нічого</p></body></html>");
    sites.set_fallback("мама",
                       "<html><body><div class=\"entry\"><b>ма\u0301ма</b></div></body></html>");
    app->word_var.set("мама");
    QElapsedTimer clock;
    clock.start();
    press_return();
    // The limit is below the 700 ms delay, so a press that waited for even one site would fail.
    EXPECT_LT(clock.elapsed(), 500) << "the key press returns at once";
    EXPECT_EQ(app->status_line->text(), ASKING_PRIMARY);
    EXPECT_EQ(override_cursor(), Qt::WaitCursor);

    // The event loop runs: timers fire, typing edits the field.
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    // 300 ms is again less than the site's delay, so the timer has to fire while the primary
    // answer is still pending.
    ASSERT_TRUE(wait_for([&] { return fired; }, 300));
    qt_handleKeyEvent(root->windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", false,
                      1);
    EXPECT_EQ(app->word_var.get(), "мамаa");
    // The clipboard monitor goes on polling.
    app->clipboard_poll_ms = 20;
    // Switched on before the clipboard changes, so that кіт is news to the monitor, and off again
    // afterwards.
    app->toggle_clipboard_monitor();
    QGuiApplication::clipboard()->setText("кіт");
    EXPECT_TRUE(wait_for([&] { return app->word_var.get() == "кіт"; }, 1000));
    app->toggle_clipboard_monitor();

    // The field reads кіт by now, yet the lookup of мама continues. This status is a passing one
    // and must be caught before the fallback answers, as the source line then takes its place.
    ASSERT_TRUE(wait_for([&] { return app->status_line->text() == ASKING_FALLBACK; }));
    EXPECT_TRUE(app->_lookup_running());
    EXPECT_EQ(geometries(root.get()), idle_layout) << "no widget moved";

    finish_lookup();
    EXPECT_EQ(app->status_line->text(), "出典：slovnyk.me") << "the site that answered";
    EXPECT_EQ(override_cursor(), std::nullopt);
    EXPECT_EQ(app->accented_var.get(), "ма\u0301ма");
    EXPECT_EQ(geometries(root.get()), idle_layout);
    // The row holds the word as it was when the lookup started.
    EXPECT_EQ(log_bytes(), BOM + HEADER + "мама,ма\u0301ма,1\r\n");
}

TEST_F(LookupWorkerTest, EscEndsTheLookupAtOnceAndLeavesNoTrace) {
    app->word_var.set("слово");
    lookup();
    // The finished lookup of слово gives the cancelled one something to spoil: both these bytes
    // and the shown result must survive it.
    const std::string logged = log_bytes();

    start_slow_mama(1500);
    // Already includes the primary's request for мама, so any increase would be a further one.
    const std::size_t requests = sites.request_count();
    testing::internal::CaptureStdout();
    QElapsedTimer clock;
    clock.start();
    press_escape();
    ASSERT_TRUE(wait_for([&] { return !app->_lookup_running(); }, 100));
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_EQ(app->status_line->text(), "");
    EXPECT_EQ(override_cursor(), std::nullopt);

    // Long after the site would have answered: no dialog, no fallback, nothing logged.
    const auto dialog = run_answering_dialog([&] { pump(2500); });
    // The capture works on the file descriptor, so text still buffered in std::cout must be pushed
    // out before it is read.
    std::cout.flush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(out.find("HTTP error"), std::string::npos) << out;
    EXPECT_EQ(sites.request_count(), requests) << "the fallback was not asked";
    // A row still queued would reach the file here, so equal bytes mean that none was written.
    ASSERT_TRUE(flush_result_log());
    EXPECT_EQ(log_bytes(), logged);
    expect_slovo_shown();

    // The next lookup runs as usual.
    app->word_var.set("слово");
    lookup();
    EXPECT_EQ(log_bytes(), logged + "слово,сло\u0301во,2\r\n");
}

TEST_F(LookupWorkerTest, ANewLookupReplacesTheRunningOne) {
    const struct {
        const char* how;
        std::function<void()> start;
    } triggers[] = {
        {"Return", [&] { press_return(); }},
        {"keypad Enter",
         [&] {
             // The keypad sends Key_Enter, not Key_Return, and the focus is in another field than
             // the word's, so this covers a separate route to the same lookup.
             app->entry_accented->setFocus();
             press_key(root->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"the fetch button", [&] { button("取得")->click(); }},
        {"the paste button",
         [&] {
             QGuiApplication::clipboard()->setText("слово");
             app->paste_from_clipboard();
         }},
    };
    std::string rows;
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.how);
        start_slow_mama(1000);
        app->word_var.set("слово");
        trigger.start();
        finish_lookup();
        // The log is kept between rounds: each adds one row for слово and none for мама, so the
        // last round expects four rows. The 1200 ms pump outlasts the 1000 ms delay, which gives
        // the replaced answer time to arrive before the checks.
        rows += "слово,сло\u0301во,2\r\n";
        // The replaced lookup's answer comes and goes unseen.
        pump(1200);
        ASSERT_TRUE(flush_result_log());
        expect_slovo_shown();
        EXPECT_FALSE(app->_lookup_running());
        EXPECT_EQ(log_bytes(), BOM + HEADER + rows);
    }
}

TEST_F(LookupWorkerTest, AWarningInsteadOfALookupLeavesTheRunningOneAlone) {
    const struct {
        const char* how;
        std::function<void()> start;
    } attempts[] = {
        {"an empty word",
         [&] {
             app->word_var.set("  ");
             app->fetch_word();
         }},
        {"a paste without a word",
         [&] {
             // The no-break space counts as blank here, so this text holds no word either.
             QGuiApplication::clipboard()->setText(QString::fromUtf8(" \u00A0 "));
             app->paste_from_clipboard();
         }},
    };
    std::string rows;
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.how);
        start_slow_mama(600);
        const auto dialog = run_answering_dialog(attempt.start);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title, "警告");
        // The dialog must be answered within the 600 ms delay, or the lookup would be over before
        // these two checks.
        EXPECT_TRUE(app->_lookup_running());
        EXPECT_EQ(app->status_line->text(), ASKING_PRIMARY);
        finish_lookup();
        // The first attempt blanks the word field, yet the row still says мама: the running lookup
        // keeps the word it started with.
        rows += "мама,ма\u0301ма,1\r\n";
        EXPECT_EQ(app->accented_var.get(), "ма\u0301ма");
        EXPECT_EQ(log_bytes(), BOM + HEADER + rows);
    }
}

TEST_F(LookupWorkerTest, TheLogsLockWaitNeverHoldsUpTheWindowAndRowsKeepTheirOrder) {
    write_bytes(log_path(), BOM + HEADER);
    // A flock belongs to the open file, not the process, so this one blocks the app's own open of
    // the log although both are in one process. O_CLOEXEC keeps a child program from inheriting
    // the lock and holding it past the close below.
    const int holder = open(log_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    for (const char* word : {"слово", "мама", "слово"}) {
        app->word_var.set(word);
        QElapsedTimer clock;
        clock.start();
        app->fetch_word();
        ASSERT_TRUE(wait_for([&] { return !app->_lookup_running(); }));
        // Shorter than the time an append waits for a held lock, which results_log_test.cpp puts
        // at 1.9 seconds or more, so a lookup sitting through that wait would fail.
        EXPECT_LT(clock.elapsed(), 1500) << "the lookup did not wait for the log";
    }
    EXPECT_EQ(log_bytes(), BOM + HEADER) << "the rows wait for the lock";
    // Closing the only descriptor releases the lock. The rows then go in by the order of their
    // lookups, and the repeated слово keeps a row of its own.
    close(holder);
    ASSERT_TRUE(flush_result_log());
    EXPECT_EQ(log_bytes(), BOM + HEADER + "слово,сло\u0301во,2\r\nмама,ма\u0301ма,1\r\n" +
                               "слово,сло\u0301во,2\r\n");
}

}  // namespace
}  // namespace lirvanto::test
