// The speak button, Ctrl+P, the other stresses' links and the history's menu item: what
// they hand to espeak-ng (a fake one on PATH that records its arguments), when they are
// enabled, and how a failure is shown.
#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/commands/show_result.h"
#include "app/window/history_list.h"
#include "speech/espeak/fake_espeak.h"
#include "support/scoped_path.h"

namespace lirvanto::test {
namespace {

using espeak_test::FakeEspeak;
using espeak_test::process_alive;

// Each test puts a fake espeak-ng on PATH, or leaves PATH empty, shows the window and waits for
// its search for the program to finish. A word is then shown by a lookup, by show_result or from
// the stored history, and spoken through one of the app's controls. The fake's recorded arguments
// and process ids tell what was said and whether it still runs, and speech is asynchronous, so the
// tests wait for those records. An unavailable button explains itself by a reason added to this
// tooltip on a new line.
const QString READY_TIP = QStringLiteral("単語をアクセントの位置どおりに読み上げます（Ctrl+P）。");

// Two homonyms of the primary site: за́мок (castle), then замо́к (lock).
const std::string ZAMOK_PAGE =
    "<html><body><div class=\"toggle-content\"><p><b>З<span class=\"nagolos\">А</span>МОК"
    "<sup>1</sup></b>, -мку, <i>ч.</i> Палац.</p></div><div class=\"toggle-content\"><p><b>"
    "ЗАМ<span class=\"nagolos\">О</span>К<sup>2</sup></b>, -мка, <i>ч.</i> Пристрій.</p></div>"
    "</body></html>";

// Holds copies of the texts, since the box may be gone once it is answered.
struct ErrorBox {
    QString title;
    QString text;
    QString details;
};

// Answers the first message box that opens within `timeout_ms`. It looks from a timer, so
// it also sees a box that runs its own event loop inside a signal of the speaker.
std::optional<ErrorBox> wait_for_box(int timeout_ms = 5000) {
    std::optional<ErrorBox> seen;
    // Lives on this stack frame, so the connection ends with the function and its references to
    // seen stay valid.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Other modal widgets are left alone, and so is any second box after the first is
        // recorded.
        if (!box || seen) return;
        // Read before done(), which closes the box and ends its event loop.
        seen = ErrorBox{box->windowTitle(), box->text(), box->detailedText()};
        box->done(QMessageBox::Ok);
    });
    watcher.start();
    // On a timeout seen is still empty, and that is what the caller gets.
    wait_for([&] { return seen.has_value(); }, timeout_ms);
    return seen;
}

class SpeechTest : public AppTest {
  protected:
    // The window shown with `fake` first on PATH, once the search has answered.
    void show_with(const std::string& path) {
        // PATH has to be set before the window is shown, as the search starts then. The object
        // stays in the fixture because programs are started later in the test too.
        path_ = std::make_unique<test::ScopedPath>(path);
        show_window();
        ASSERT_TRUE(wait_for([&] { return app->espeak_searched; }));
    }
    void show_with_fake(const FakeEspeak& fake) {
        // The fake comes first and so wins over an installed espeak-ng; the system directories let
        // its script find commands such as sleep.
        show_with(fake.dir().string() + ":/usr/bin:/bin");
    }

    void look_up(const std::string& word) {
        app->word_var.set(QString::fromStdString(word));
        lookup();
    }

    // Checks that every run was called as "-v uk <text>" and collects the texts. These are EXPECTs
    // because an ASSERT cannot be used in a function that returns a value. A run with another
    // number of arguments is reported and left out.
    static std::vector<std::string> phonemes(const FakeEspeak& fake) {
        std::vector<std::string> said;
        for (const auto& args : fake.runs()) {
            EXPECT_EQ(args.size(), 3u);
            if (args.size() == 3) {
                EXPECT_EQ(args[0], "-v");
                EXPECT_EQ(args[1], "uk");
                said.push_back(args[2]);
            }
        }
        return said;
    }

    FakeSites sites;
    std::unique_ptr<test::ScopedPath> path_;
};

TEST_F(SpeechTest, IsEnabledForAShownWordWithAStressWhenEspeakIsThere) {
    sites.set_primary("слово", SLOVO_PAGE);
    FakeEspeak fake("exit 0");
    QPushButton* speak = app->btn_speak;
    EXPECT_FALSE(speak->isEnabled()) << "nothing is looked for before the window is shown";
    show_with_fake(fake);
    EXPECT_EQ(app->espeak_program, fake.program());
    EXPECT_FALSE(speak->isEnabled());
    EXPECT_EQ(speak->toolTip(), READY_TIP) << "nothing shown is no fault";

    look_up("слово");
    EXPECT_TRUE(speak->isEnabled());
    EXPECT_EQ(speak->toolTip(), READY_TIP);

    struct Case {
        LookupResult result;
        QString reason;
    };
    // The first word has no stress index. The second has one but is in Latin letters, so a stress
    // alone does not enable the button.
    const Case cases[] = {
        {{U"бути", std::nullopt, U"бути", std::nullopt}, "アクセントの位置が分からない単語です"},
        {{U"wifi", 1, U"wi\u0301fi", std::nullopt},
         "ウクライナ語のアルファベット以外の文字を含む単語です"},
    };
    for (const Case& c : cases) {
        // Goes straight to the display, as no site is needed to test the button's rules.
        show_result(*app, *app, QStringLiteral("x"), c.result);
        EXPECT_FALSE(speak->isEnabled());
        EXPECT_EQ(speak->toolTip(), READY_TIP + "\n" + c.reason);
    }
    clear_result(*app, *app);
    EXPECT_FALSE(speak->isEnabled());
    // Showing results and enabling the button must not start the program by themselves.
    EXPECT_TRUE(fake.runs().empty());
}

TEST_F(SpeechTest, WithoutEspeakOnPathTheButtonSaysWhatIsNeededAndTheRestWorks) {
    sites.set_primary("слово", SLOVO_PAGE);
    // With an empty PATH even an installed espeak-ng is not found.
    show_with("");
    EXPECT_EQ(app->espeak_program, std::nullopt);
    look_up("слово");
    EXPECT_EQ(app->accented_var.get(), "сло\u0301во");
    // The site's recording does not depend on espeak-ng, so its button stays usable.
    EXPECT_TRUE(app->btn_audio->isEnabled());
    EXPECT_FALSE(app->btn_speak->isEnabled());
    EXPECT_EQ(app->btn_speak->toolTip(), READY_TIP + "\n読み上げには espeak-ng が必要です。");
    app->speak_word();  // Ctrl+P does nothing either
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SpeechTest, CtrlPSaysTheWordFromAnywhereAndLeavesTheFocusWhereItWas) {
    sites.set_primary("слово", SLOVO_PAGE);
    FakeEspeak fake("exit 0");
    show_with_fake(fake);
    look_up("слово");
    std::size_t presses = 0;
    for (QWidget* focus :
         {static_cast<QWidget*>(app->entry_accented), static_cast<QWidget*>(app->history_list),
          static_cast<QWidget*>(app->txt)}) {
        focus->setFocus();
        press_key(root->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), focus);
        // Each press is said before the next one could stop it.
        ++presses;
        ASSERT_TRUE(wait_for([&] { return fake.runs().size() == presses; }));
    }
    EXPECT_EQ(phonemes(fake), std::vector<std::string>(3, "[[sl'ovo]]"));
}

TEST_F(SpeechTest, TheButtonIsOutsideTheTabChainAndAClickGivesTheFocusToTheWordField) {
    sites.set_primary("слово", SLOVO_PAGE);
    FakeEspeak fake("exit 0");
    show_with_fake(fake);
    look_up("слово");
    EXPECT_EQ(app->btn_speak->focusPolicy(), Qt::NoFocus);
    app->entry->setFocus();
    for (int i = 0; i < 12; ++i) {
        press_key(root->windowHandle(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), app->btn_speak);
    }
    // The focus is moved off the word field first. The button takes no focus itself, so finding it
    // in the word field afterwards shows that the click put it there.
    app->entry_accented->setFocus();
    click_widget(app->btn_speak, app->btn_speak->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), app->entry);
    ASSERT_TRUE(wait_for([&] { return fake.runs().size() == 1; }));
    EXPECT_EQ(phonemes(fake), std::vector<std::string>{"[[sl'ovo]]"});
}

TEST_F(SpeechTest, ANewPressOrANewLookupStopsTheWordStillBeingSaid) {
    sites.set_primary("слово", SLOVO_PAGE);
    // exec turns the script's shell into sleep, so the recorded pid is that of the process that
    // has to be stopped.
    FakeEspeak fake("exec sleep 30");
    show_with_fake(fake);
    look_up("слово");
    app->btn_speak->click();
    // The pid is 0 until the run is recorded. Pressing again before that could stop the first run
    // unseen.
    ASSERT_TRUE(wait_for([&] { return fake.pid(0) != 0; }));
    app->btn_speak->click();
    // The second run must have begun and the first be gone; the check after it makes sure that the
    // new press did not stop its own word as well.
    ASSERT_TRUE(wait_for([&] { return fake.pid(1) != 0 && !process_alive(fake.pid(0)); }));
    EXPECT_TRUE(process_alive(fake.pid(1)));
    look_up("слово");
    EXPECT_TRUE(wait_for([&] { return !process_alive(fake.pid(1)); }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a stopped word is no failure";
}

TEST_F(SpeechTest, AFailingEspeakShowsTheErrorWithItsOwnWordsInTheDetails) {
    sites.set_primary("слово", SLOVO_PAGE);
    // The message goes to stderr and the exit status is 1. The box turns this message into advice
    // in Japanese and keeps the original as details, without the line end that echo adds.
    FakeEspeak fake("echo 'Error: The specified espeak-ng voice does not exist.' >&2; exit 1");
    show_with_fake(fake);
    look_up("слово");
    app->btn_speak->click();
    const std::optional<ErrorBox> box = wait_for_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "エラー");
    EXPECT_EQ(
        box->text,
        "読み上げできませんでした: espeak-ng にウクライナ語の音声がありません（espeak-ng-data "
        "を入れてください）");
    EXPECT_EQ(box->details, "Error: The specified espeak-ng voice does not exist.");
    // A failed run does not count as a missing program, so the button is not switched off.
    EXPECT_TRUE(app->btn_speak->isEnabled()) << "a later press tries again";
}

TEST_F(SpeechTest, EachOtherStressIsALinkWithAPointerThatSaysIt) {
    sites.set_primary("замок", ZAMOK_PAGE);
    FakeEspeak fake("exit 0");
    show_with_fake(fake);
    look_up("замок");
    QLabel* line = app->other_accented_label;
    ASSERT_TRUE(line->isVisible());
    // Along the line's middle, the pointer turns into a hand over the form only.
    QWindow* window = root->windowHandle();
    std::optional<QPoint> over_link;
    // Looks every two pixels from the left and stops at the first hit, so over_link is near the
    // start of the link.
    for (int x = 0; x < line->width() && !over_link; x += 2) {
        const QPoint pos(x, line->height() / 2);
        // A move without a button, sent through the window as from a real mouse; the events are
        // then processed so that the label can change its pointer before it is read.
        qt_handleMouseEvent(window, line->mapTo(root.get(), pos), line->mapToGlobal(pos),
                            Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, 0);
        QCoreApplication::processEvents();
        if (line->cursor().shape() == Qt::PointingHandCursor) over_link = pos;
    }
    ASSERT_TRUE(over_link) << "no link on " << line->text().toStdString();
    // The link must begin after the introductory text, which is no link itself.
    EXPECT_GT(over_link->x(), line->fontMetrics().horizontalAdvance("別のアクセント："));
    click_widget(line, *over_link);
    ASSERT_TRUE(wait_for([&] { return fake.runs().size() == 1; }));
    EXPECT_EQ(phonemes(fake), std::vector<std::string>{"[[zam'ok]]"});
    app->speak_word();
    ASSERT_TRUE(wait_for([&] { return fake.runs().size() == 2; }));
    EXPECT_EQ(phonemes(fake).back(), "[[z'amok]]");
}

TEST_F(SpeechTest, TheHistorysMenuSaysARowWithAStress) {
    write_bytes(log_path(),
                "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n"
                "буть,бути,\r\nзамок,замо\u0301к,3\r\n");
    FakeEspeak fake("exit 0");
    show_with_fake(fake);
    HistoryList* list = app->history_list;
    ASSERT_TRUE(wait_for([&] { return list->count() == 2; }));
    // Opens the menu of a row and returns its entries. With a wanted entry it also chooses that
    // one by Return; with an empty string it only closes the menu by Escape.
    const auto menu_of = [&](int row, const QString& wanted) {
        QStringList entries;
        // Set up before the request below, as the menu is answered while that call is still
        // running.
        answer_next_menu([&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == wanted) menu->setActiveAction(action);
            }
            press_key(menu->windowHandle(), wanted.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
        emit list->customContextMenuRequested(list->row_rect(row).center());
        return entries;
    };
    // The newest row comes first, so row 0 is замок, the last line of the file. The empty string
    // in the list is the menu's separator.
    EXPECT_EQ(menu_of(0, "読み上げ"), QStringList({"もう一度調べる", "コピー（アクセント付き）",
                                                   "読み上げ", "", "Anki 用に書き出す…"}));
    ASSERT_TRUE(wait_for([&] { return fake.runs().size() == 1; }));
    EXPECT_EQ(phonemes(fake), std::vector<std::string>{"[[zam'ok]]"});
    EXPECT_EQ(menu_of(1, QString()),
              QStringList({"もう一度調べる", "コピー（アクセント付き）", "", "Anki 用に書き出す…"}))
        << "a row without a stress has nothing to say";
}

}  // namespace
}  // namespace lirvanto::test
