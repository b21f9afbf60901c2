// The clipboard toggle, its poll chain, paste and copy, on the offscreen platform's
// in-process clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/app_fixture.h"
#include "app/window/button_colours.h"

// Readable failures: QString as UTF-8.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lirvanto::test {
namespace {

// The clipboard is one object for the whole process, so what one test puts there would be seen by
// the next; the fixture below clears it on both sides.
QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// Clipboard data that counts how often the program asks it for its formats (each read
// asks exactly once, so this counts reads without timing them), and can take its time
// to answer, as an owner far away or one that never answers does.
class CountingMimeData : public QMimeData {
  public:
    // The count is kept outside the object because the clipboard takes ownership of the data and
    // deletes it when it is replaced, and tests read the count after that.
    explicit CountingMimeData(int* format_queries, int answer_ms = 0)
        : format_queries_(format_queries), answer_ms_(answer_ms) {}
    // The sleep blocks the thread that asks, so the reader itself sees a slow answer. The base
    // class then gives the real formats, so text set on the object can still be read.
    QStringList formats() const override {
        ++*format_queries_;
        if (answer_ms_ > 0) QThread::msleep(static_cast<unsigned long>(answer_ms_));
        return QMimeData::formats();
    }

  private:
    int* format_queries_;
    int answer_ms_;
};

class ClipboardTest : public AppTest {
  protected:
    // Clears first, so that nothing left by an earlier test is there when the app is set up.
    void SetUp() override {
        clipboard().clear();
        AppTest::SetUp();
    }
    // Undoes the set-up in reverse order; the clear also frees any data object a test handed to
    // the clipboard.
    void TearDown() override {
        AppTest::TearDown();
        clipboard().clear();
    }

    // The app's one poll timer (it owns it); null while none was made.
    QTimer* poll_timer() const {
        QTimer* found = nullptr;
        for (QTimer* t : app->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
            // Being single-shot is what tells the poll timer from any other timer that is a direct
            // child of the app. Another single-shot child would trip the check below, even if it
            // had nothing to do with polling.
            if (t->isSingleShot()) {
                EXPECT_EQ(found, nullptr) << "more than one poll timer";
                found = t;
            }
        }
        return found;
    }

    // Runs the pending poll now, as its timer would.
    void fire_poll() {
        QTimer* timer = poll_timer();
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isActive()) << "no poll pending";
        // Stopping first makes the timer's state tell what the poll did: if it is active
        // afterwards, the poll itself has armed it again. It also keeps the old timeout from
        // causing a second poll.
        timer->stop();
        app->_poll_clipboard();
    }

    // The toggle's colour on screen, away from its text, optionally with the pointer on it.
    QColor toggle_colour(bool hovered) {
        QPushButton* b = app->btn_clip_toggle;
        // The style takes its hover look from this attribute, so setting it stands in for a
        // pointer that the test does not have to move.
        b->setAttribute(Qt::WA_UnderMouse, hovered);
        // A fixed size keeps the sampled pixel, 6 from the left and halfway down, on the
        // background and clear of the centred text.
        b->resize(160, 30);
        const QImage image = b->grab().toImage();
        b->setAttribute(Qt::WA_UnderMouse, false);
        return image.pixelColor(6, image.height() / 2);
    }

    QString entry_text() const { return app->entry->text(); }
};

const QColor LIGHTGREEN(144, 238, 144);

TEST_F(ClipboardTest, ToggleShowsItsStateAndRestoresTheDefaultColours) {
    // Taken before the first toggle, as the look to come back to. It must differ from the green,
    // or the checks for the ON state would prove nothing.
    const QColor native = toggle_colour(false);
    ASSERT_NE(native, LIGHTGREEN);

    // The second round catches anything that the first one left behind on the button.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        app->toggle_clipboard_monitor();
        EXPECT_TRUE(app->clip_monitor_on);
        EXPECT_EQ(app->btn_clip_toggle->text(), "Clipboard: ON");
        EXPECT_EQ(toggle_colour(false), LIGHTGREEN);
        EXPECT_EQ(toggle_colour(true), LIGHTGREEN);

        app->toggle_clipboard_monitor();
        EXPECT_FALSE(app->clip_monitor_on);
        EXPECT_EQ(app->btn_clip_toggle->text(), "Clipboard: OFF");
        EXPECT_EQ(button_colours(app->btn_clip_toggle).background, app->clip_btn_default_bg);
        EXPECT_EQ(app->btn_clip_toggle->styleSheet(), "") << "the native look, not a copy of it";
        EXPECT_EQ(toggle_colour(false), native);
        // Under the pointer only the sheet can be checked: once a ":hover" rule has been
        // painted, Qt's Fusion style stops lightening that button under the pointer, even
        // with its sheet gone.
    }
}

TEST_F(ClipboardTest, FirstPollComesOneIntervalAfterTurningOn) {
    clipboard().setText(QString::fromUtf8("слово"));
    // Started before the toggle, so the measured time covers the whole interval. A timer 5% early
    // would fire after 760 of the 800 ms, which leaves the limit of 700 some room.
    QElapsedTimer clock;
    clock.start();
    app->toggle_clipboard_monitor();
    EXPECT_EQ(entry_text(), "");  // not at once
    ASSERT_NE(poll_timer(), nullptr);
    EXPECT_EQ(poll_timer()->interval(), 800);

    ASSERT_TRUE(wait_for([&] { return !entry_text().isEmpty(); }));
    // Only a lower bound: a loaded machine may be late, never early (coarse timers
    // may run up to 5% early).
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_EQ(entry_text(), QString::fromUtf8("слово"));
    EXPECT_TRUE(poll_timer()->isActive()) << "the chain goes on";
}

TEST_F(ClipboardTest, SameTextIsActedOnOnceAndAUserEditIsKeptUntilItChanges) {
    // Only the first word of the first line is wanted, without its quotation marks: «Слово» gives
    // Слово, and the second line plays no part.
    clipboard().setText(QString::fromUtf8("«Слово» — це\nдалі"));
    app->toggle_clipboard_monitor();
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("Слово"));
    // The whole text is remembered, not the word taken from it, since that is what later polls
    // compare with.
    EXPECT_EQ(app->_last_clip_text, QString::fromUtf8("«Слово» — це\nдалі"));

    app->entry->setText(QString::fromUtf8("моє"));
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("моє"));
    // This is a real change of the clipboard with equal content, so it shows that the text
    // decides, not the change.
    clipboard().setText(QString::fromUtf8("«Слово» — це\nдалі"));  // set again, same text
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("моє"));

    clipboard().setText(QString::fromUtf8("нове слово"));
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("нове"));
}

TEST_F(ClipboardTest, FieldAlreadyHoldingTheWordIsLeftUntouched) {
    // The spaces and the no-break space around the word show whether the field was written:
    // putting the same word in again would have removed them.
    app->entry->setText(QString::fromUtf8("  слово\u00A0"));
    clipboard().setText(QString::fromUtf8("слово"));
    app->toggle_clipboard_monitor();
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("  слово\u00A0"));
}

TEST_F(ClipboardTest, TextsWithoutAWordAreIgnoredAndPollingGoesOn) {
    app->entry->setText("typed");
    app->toggle_clipboard_monitor();

    fire_poll();  // empty clipboard
    // The first line is empty, so there is no word, although the second line has one.
    clipboard().setText(QString::fromUtf8("\nслово"));
    fire_poll();
    auto* image_only = new QMimeData;
    // The length is given because the bytes contain zeros, at which a plain C string would end: 8
    // bytes, 2 zeros and 4 letters make 14.
    image_only->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n\0\0junk", 14));
    clipboard().setMimeData(image_only);
    fire_poll();
    // Bytes that are not UTF-8, and UTF-16 with unpaired surrogates.
    auto* junk = new QMimeData;
    junk->setData("text/plain", QByteArray("\xff\xfe\x00\xd8\xc0\x80", 6));
    clipboard().setMimeData(junk);
    fire_poll();
    // The halves stand in the wrong order, low before high, so they do not form a pair. The poll
    // must pass over them and still find the word after the space.
    clipboard().setText(QString(QChar(0xDC00)) + QChar(0xD800) + QString::fromUtf8(" так"));
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("так"));
    EXPECT_TRUE(poll_timer()->isActive());
}

TEST_F(ClipboardTest, TurningOnForgetsTheLastTextAndTurningOffEndsTheChain) {
    clipboard().setText(QString::fromUtf8("слово"));
    app->toggle_clipboard_monitor();
    fire_poll();
    // A value that is not on the clipboard shows whether a later poll has written to the field.
    app->entry->setText(QString::fromUtf8("інше"));

    app->toggle_clipboard_monitor();  // off: the pending poll is not cancelled...
    ASSERT_TRUE(poll_timer()->isActive());
    fire_poll();  // ...but finds monitoring off, changes nothing and schedules nothing
    EXPECT_EQ(entry_text(), QString::fromUtf8("інше"));
    EXPECT_FALSE(poll_timer()->isActive());

    app->toggle_clipboard_monitor();  // on again: the same text counts as new
    // The forgetting is done by the toggle itself, before any poll has run.
    EXPECT_EQ(app->_last_clip_text, std::nullopt);
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("слово"));
}

TEST_F(ClipboardTest, QuickOffAndOnKeepsOnePollChain) {
    int polls = 0;
    auto* data = new CountingMimeData(&polls);
    // An owner that answers at once and has text is not silenced, so each poll asks it and the
    // count equals the number of polls.
    data->setText("x");
    clipboard().setMimeData(data);
    // Set before turning on, so that the first wait already uses the short interval.
    app->clipboard_poll_ms = 100;

    QElapsedTimer clock;
    clock.start();
    app->toggle_clipboard_monitor();
    // Turning off leaves the pending poll in place, so turning on again must take over that timer
    // and not start another beside it.
    app->toggle_clipboard_monitor();
    app->toggle_clipboard_monitor();
    pump(1000);
    const auto elapsed = clock.elapsed();
    // One chain polls at most once per (slightly shortened) interval; two would poll
    // about twice as often. A slow machine can only make the count smaller.
    EXPECT_GE(polls, 1);
    // With 1000 ms gone the limit is 1000 / 90 + 1 = 12. One chain makes about 10 polls in that
    // time, two would make about 20.
    EXPECT_LE(polls, elapsed / 90 + 1) << "after " << elapsed << " ms";
    app->toggle_clipboard_monitor();
}

TEST_F(ClipboardTest, SilentOwnerIsAskedAgainOnlyWhenTheClipboardChangesOrOnTurningOn) {
    // The limit lies below the 40 ms that the owner takes, so its read counts as slow without
    // making the test long.
    app->clipboard_slow_read_ms = 20;
    int asked = 0;
    clipboard().setMimeData(new CountingMimeData(&asked, 40));  // slow, and no text
    app->toggle_clipboard_monitor();
    fire_poll();
    EXPECT_EQ(asked, 1);
    fire_poll();
    fire_poll();
    EXPECT_EQ(asked, 1) << "the polls left the silent owner alone";
    EXPECT_TRUE(poll_timer()->isActive()) << "and went on";

    // The paste button asks at each press.
    const auto dialog = run_answering_dialog([&] { app->paste_from_clipboard(); });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text, QString::fromUtf8("クリップボードから取得できません。"));
    EXPECT_EQ(asked, 2);
    // The failed paste does not lift the silence for the polls; the count stays at 2.
    fire_poll();
    EXPECT_EQ(asked, 2);

    app->toggle_clipboard_monitor();
    app->toggle_clipboard_monitor();
    // Of these two polls only the first asks. The owner is as slow as before, so it is silenced
    // again at once and the count ends at 3.
    fire_poll();
    fire_poll();
    EXPECT_EQ(asked, 3) << "turning on asks once more";

    int asked_next = 0;
    // New data on the clipboard ends the silence by itself, with no toggle. The new owner then
    // earns its own by being slow and empty too.
    clipboard().setMimeData(new CountingMimeData(&asked_next, 40));
    fire_poll();
    fire_poll();
    EXPECT_EQ(asked_next, 1) << "a new owner is asked once";
    clipboard().setText(QString::fromUtf8("слово"));
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("слово"));
    app->toggle_clipboard_monitor();
}

TEST_F(ClipboardTest, OnlyASlowReadThatGaveNothingSilencesTheOwner) {
    app->clipboard_slow_read_ms = 20;
    // Both conditions are needed for silence, slowness and nothing gained, so each of the last two
    // rows leaves one of them out.
    const struct {
        const char* name;
        int answer_ms;
        std::optional<QString> text;
        bool silenced;
    } owners[] = {
        {"slow, no text", 40, std::nullopt, true},
        {"slow, empty text", 40, QString(), true},
        {"slow, with text", 40, QString::fromUtf8("слово"), false},
        {"quick, no text", 0, std::nullopt, false},
    };
    // Turned on once for all rows, so it is the new data, not a toggle, that frees each row from
    // the silence of the one before.
    app->toggle_clipboard_monitor();
    for (const auto& owner : owners) {
        SCOPED_TRACE(owner.name);
        int asked = 0;
        auto* data = new CountingMimeData(&asked, owner.answer_ms);
        if (owner.text) data->setText(*owner.text);
        clipboard().setMimeData(data);
        fire_poll();
        fire_poll();
        // The first poll always asks. The second asks only if the owner was not silenced, which
        // gives 1 or 2, even where the same text would be read again.
        EXPECT_EQ(asked, owner.silenced ? 1 : 2);
    }
    app->toggle_clipboard_monitor();
}

TEST_F(ClipboardTest, PasteWithoutTextOnTheClipboardIsAnError) {
    // The fixture has just cleared the clipboard, so there is nothing to paste.
    const auto empty = run_answering_dialog([&] { app->paste_from_clipboard(); });
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title, QString::fromUtf8("エラー"));
    EXPECT_EQ(empty->text, QString::fromUtf8("クリップボードから取得できません。"));
    EXPECT_EQ(empty->icon, QMessageBox::Critical);

    // An image, or text that is not plain text, is no text either.
    for (const char* format : {"image/png", "text/html", "text/plainish", "application/x-text"}) {
        auto* other = new QMimeData;
        // The bytes are a good word each time, so only the name of the format can be the cause of
        // the refusal. "text/plainish" would get through a check that looks only at how the name
        // begins.
        other->setData(QString::fromLatin1(format), QByteArray("слово"));
        clipboard().setMimeData(other);
        const auto dialog = run_answering_dialog([&] { app->paste_from_clipboard(); });
        ASSERT_TRUE(dialog) << format;
        EXPECT_EQ(dialog->text, QString::fromUtf8("クリップボードから取得できません。"));
    }
    EXPECT_EQ(entry_text(), "");
}

TEST_F(ClipboardTest, PasteWithoutAWordWarns) {
    app->entry->setText("typed");
    // Here there is text, so the answer is a warning and not an error. The cases are an empty
    // first line, nothing but blanks, and a Latin word in front, after which the Cyrillic one is
    // not taken instead.
    for (const char* text : {"\nслово", " \u00A0 ", "It's слово"}) {
        clipboard().setText(QString::fromUtf8(text));
        const auto dialog = run_answering_dialog([&] { app->paste_from_clipboard(); });
        ASSERT_TRUE(dialog) << text;
        EXPECT_EQ(dialog->title, QString::fromUtf8("警告"));
        EXPECT_EQ(dialog->text, QString::fromUtf8("クリップボードに有効な単語がありません。"));
        EXPECT_EQ(dialog->icon, QMessageBox::Warning);
        // The field is filled only once a word has been found, so what the user typed is still
        // there.
        EXPECT_EQ(entry_text(), "typed");
    }
}

TEST_F(ClipboardTest, CopyPutsTheTrimmedAccentedTextOnTheClipboard) {
    // Trimming takes the no-break space and the tab at the ends but leaves the inside alone: the
    // combining mark, the comma and the user's own addition are all copied.
    app->entry_accented->setText(QString::fromUtf8("\u00A0 сло\u0301во, edited \t"));
    const auto dialog = run_answering_dialog([&] { app->copy_accented_to_clipboard(); });
    // A copy that worked shows no dialog.
    EXPECT_FALSE(dialog);
    EXPECT_EQ(clipboard().text(), QString::fromUtf8("сло\u0301во, edited"));
}

TEST_F(ClipboardTest, CopyOfBlankTextWarnsAndLeavesTheClipboardAlone) {
    clipboard().setText("before");
    // The no-break space and the ideographic space U+3000 count as blank, so nothing is left after
    // trimming.
    app->entry_accented->setText(QString::fromUtf8(" \u00A0\u3000"));
    const auto dialog = run_answering_dialog([&] { app->copy_accented_to_clipboard(); });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, QString::fromUtf8("警告"));
    EXPECT_EQ(dialog->text, QString::fromUtf8("コピーするアクセント付きテキストがありません。"));
    EXPECT_EQ(dialog->icon, QMessageBox::Warning);
    // The check for blank text comes before any write, so the earlier content is kept.
    EXPECT_EQ(clipboard().text(), "before");
}

TEST_F(ClipboardTest, CopyDoesNotRunQueuedEvents) {
    app->entry_accented->setText(QString::fromUtf8("сло\u0301во"));
    bool queued_ran = false;
    // A queued call runs only when events are handled, so the flag shows whether the copy did
    // that. If it did, a pending poll could run in the middle of the copy.
    QMetaObject::invokeMethod(
        app.get(), [&] { queued_ran = true; }, Qt::QueuedConnection);
    app->copy_accented_to_clipboard();
    EXPECT_FALSE(queued_ran) << "the copy ran the event loop";
    EXPECT_EQ(clipboard().text(), QString::fromUtf8("сло\u0301во"));
    // Proves that the call was really waiting; without this the check above would also pass for a
    // call that was never queued.
    pump(1);
    EXPECT_TRUE(queued_ran);
}

TEST_F(ClipboardTest, MonitorLeavesTheProgramsOwnCopyAlone) {
    // The capital letter is the tell-tale: had the poll taken the copied text back, the field
    // would hold the word in small letters.
    app->entry->setText(QString::fromUtf8("Мама"));
    app->toggle_clipboard_monitor();
    app->entry_accented->setText(QString::fromUtf8("ма\u0301ма"));
    app->copy_accented_to_clipboard();
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("Мама"));

    clipboard().setText(QString::fromUtf8("тато"));  // copied elsewhere: acted on
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("тато"));
}

// The lookup's side: the two sites faked, the results log in the test's own directory.
class ClipboardLookupTest : public ClipboardTest {
  protected:
    void SetUp() override {
        ClipboardTest::SetUp();
        // Both spellings get the page, because the word is looked up with the capital it had on
        // the clipboard.
        sites.set_primary("Слово", SLOVO_PAGE);
        sites.set_primary("слово", SLOVO_PAGE);
    }
    FakeSites sites;
};

TEST_F(ClipboardLookupTest, PasteFillsTheFieldWithTheFirstWordAndLooksItUp) {
    clipboard().setText(QString::fromUtf8("«Слово» — це\nдалі"));
    const auto dialog = run_answering_dialog([&] {
        app->paste_from_clipboard();
        // The lookup is finished inside the watched call, so a dialog that it opens is caught as
        // well as one from the paste.
        finish_lookup();
    });
    EXPECT_FALSE(dialog) << dialog->text.toStdString();
    EXPECT_EQ(entry_text(), QString::fromUtf8("Слово"));
    // Stops the test here if nothing was sent, since the next line reads the first request.
    ASSERT_EQ(sites.request_count(), 1u);
    // The target is the percent-encoded UTF-8 of the word with its capital letter, so it went out
    // as pasted and not in small letters.
    EXPECT_EQ(sites.requests()[0].target, "/index.php?swrd=%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE");
    EXPECT_EQ(app->entry_accented->text(), QString::fromUtf8("сло\u0301во"));
    EXPECT_EQ(app->audio_url, SLOVO_AUDIO);
    EXPECT_TRUE(std::filesystem::exists(log_path()));
}

TEST_F(ClipboardLookupTest, TextOfferedOnlyInAPlainTextVariantCounts) {
    // Every row must give the same word. The names vary in case, spacing and parameters, and the
    // last two rows carry bytes that give it only if the named charset is obeyed. In the third, 11
    // is the word's 10 bytes and a closing zero, which must not reach the field.
    const struct {
        const char* format;
        QByteArray bytes;
    } offers[] = {
        {"text/plain;charset=utf-8", QByteArray("слово")},
        {"text/plain; charset=UTF-8", QByteArray("слово")},
        {"TEXT/PLAIN;charset=utf-8", QByteArray("слово\0", 11)},  // a C string
        {"text/plain;format=flowed", QByteArray("слово")},        // no charset: UTF-8
        {"text/plain;charset=windows-1251", QByteArray::fromHex("f1ebeee2ee")},
        {"text/plain;charset=utf-16le", QByteArray::fromHex("41043b043e0432043e04")},
    };
    for (const auto& offer : offers) {
        SCOPED_TRACE(offer.format);
        app->toggle_clipboard_monitor();  // on, forgetting the last text
        // Put back before each half, so that a word left by the previous step cannot pass for a
        // result of this one.
        app->entry->setText("typed");
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(offer.format), offer.bytes);
        clipboard().setMimeData(data);
        fire_poll();
        EXPECT_EQ(entry_text(), QString::fromUtf8("слово")) << "the monitor";
        // Off before the paste, so that a poll cannot be what fills the field in the second half.
        app->toggle_clipboard_monitor();

        app->entry->setText("typed");
        const auto dialog = run_answering_dialog([&] {
            app->paste_from_clipboard();
            finish_lookup();
        });
        EXPECT_FALSE(dialog) << dialog->text.toStdString();
        EXPECT_EQ(entry_text(), QString::fromUtf8("слово")) << "the paste button";
        EXPECT_EQ(app->entry_accented->text(), QString::fromUtf8("сло\u0301во"));
    }
}

TEST_F(ClipboardLookupTest, StressedWordGoesIntoTheFieldBareAndIsLookedUp) {
    // The stress mark is dropped for the field, and the comma ends the word.
    clipboard().setText(QString::fromUtf8("сло\u0301во, інше"));
    app->toggle_clipboard_monitor();
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("слово"));
    app->toggle_clipboard_monitor();
    // The word above came from the monitor alone, so the single request counted further down
    // belongs to the paste.
    EXPECT_EQ(sites.request_count(), 0u);

    // The mark here is the grave U+0300, not the acute U+0301 used before; both must go, while the
    // capital stays.
    clipboard().setText(QString::fromUtf8("«Сло\u0300во» — це"));
    const auto dialog = run_answering_dialog([&] {
        app->paste_from_clipboard();
        finish_lookup();
    });
    EXPECT_FALSE(dialog) << dialog->text.toStdString();
    EXPECT_EQ(entry_text(), QString::fromUtf8("Слово"));
    ASSERT_EQ(sites.request_count(), 1u);
    EXPECT_EQ(sites.requests()[0].target, "/index.php?swrd=%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE");
    // The log's first column has the bare word as it stands in the field, the second the accented
    // form from the page. Its index is 2, as the mark follows the third letter and counting starts
    // at 0.
    EXPECT_EQ(log_bytes(),
              "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n"
              "Слово,сло\u0301во,2\r\n");
}

TEST_F(ClipboardLookupTest, MonitorFillsTheFieldButNeverLooksUp) {
    clipboard().setText(QString::fromUtf8("слово"));
    app->toggle_clipboard_monitor();
    fire_poll();
    EXPECT_EQ(entry_text(), QString::fromUtf8("слово"));
    // Gives a lookup time to start before the requests are counted. At 50 ms it is far shorter
    // than the poll interval, so no further poll comes in between.
    pump(50);
    EXPECT_EQ(sites.request_count(), 0u);
    EXPECT_EQ(app->entry_accented->text(), "");
    // The log is written by a lookup, so filling the field must not have created it.
    EXPECT_FALSE(std::filesystem::exists(log_path()));
    app->toggle_clipboard_monitor();
}

}  // namespace
}  // namespace lirvanto::test
