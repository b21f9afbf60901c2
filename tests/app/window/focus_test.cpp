// Where the keyboard goes: a click leaves it with the word field, Tab reaches the rows in
// order, and a lookup selects the word it looked up without moving the focus.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "app/app_fixture.h"
#include "app/window/history_list.h"
#include "app/window/qt_text.h"
#include "audio/worker.h"

namespace lirvanto::test {
namespace {

class FocusTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sites.set_primary("слово", SLOVO_PAGE);
    }

    static void click(QWidget* widget) { click_widget(widget, widget->rect().center()); }

    // The widgets Tab visits from the word field, until it comes back to it.
    QList<QWidget*> tab_cycle() {
        app->entry->setFocus();
        QList<QWidget*> seen{QApplication::focusWidget()};
        for (int i = 0; i < 20; ++i) {
            press_key(root->windowHandle(), Qt::Key_Tab);
            if (QApplication::focusWidget() == app->entry) break;
            seen << QApplication::focusWidget();
        }
        return seen;
    }

    FakeSites sites;
};

TEST_F(FocusTest, AClickOnAnyButtonLeavesTheKeyboardWithTheWordField) {
    show_window();
    app->word_var.set("слово");
    QGuiApplication::clipboard()->setText("слово");
    QPushButton* buttons[] = {button("取得"), app->btn_clip_toggle, button("貼り付け（単語）"),
                              button("コピー（アクセント付き）"), app->btn_audio};
    std::size_t lookups = 0;
    for (QPushButton* b : buttons) {
        SCOPED_TRACE(b->text().toStdString());
        ASSERT_TRUE(b->isEnabled());
        // The focus was elsewhere: the click does not leave it there either.
        app->entry_accented->setFocus();
        // The pronunciation button comes last: its download's failure reaches the window
        // only through the event loop, which does not run again before the window goes.
        click(b);
        finish_lookup();
        EXPECT_EQ(QApplication::focusWidget(), app->entry);
        EXPECT_FALSE(b->hasFocus());
        if (b == button("取得") || b == button("貼り付け（単語）")) {
            EXPECT_EQ(sites.request_count(), ++lookups);
            EXPECT_EQ(app->entry->selectedText(), "слово");
        }
    }
    EXPECT_TRUE(app->clip_monitor_on) << "the toggle was clicked";
    // The download the pronunciation button started ends before the window goes, without
    // the event loop (which would show its failure): a worker still running when the test
    // program ends would race its teardown.
    for (int i = 0; i < 1000 && audio::active_workers() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(audio::active_workers(), 0);
}

TEST_F(FocusTest, TabAndSpaceOnAButtonLookUpAndKeepTheFocusThere) {
    show_window();
    app->word_var.set("слово");
    app->entry->setFocus();
    press_key(root->windowHandle(), Qt::Key_Tab);
    QPushButton* fetch = button("取得");
    ASSERT_EQ(QApplication::focusWidget(), fetch);
    press_key(root->windowHandle(), Qt::Key_Space);
    finish_lookup();
    EXPECT_EQ(sites.request_count(), 1u);
    EXPECT_EQ(app->accented_var.get(), "сло\u0301во");
    EXPECT_EQ(QApplication::focusWidget(), fetch);
    EXPECT_EQ(app->entry->selectedText(), "слово");
}

TEST_F(FocusTest, TabVisitsTheRowsInOrderWithEveryLineShown) {
    show_window();
    sites.set_primary("руки",
                      "<html><body><b>рук<span class=\"nagolos\">а</span></b>"
                      "<audio src=\"/audio/ruka.mp3\"></audio></body></html>");
    app->word_var.set("руки");
    lookup();
    app->_set_other_accented({U"ру\u0301ка"});
    ASSERT_TRUE(app->dictionary_form_label->isVisible());
    ASSERT_TRUE(app->other_accented_label->isVisible());
    ASSERT_TRUE(app->btn_audio->isEnabled());
    ASSERT_EQ(app->history_list->count(), 1);

    const QList<QWidget*> rows = tab_order();
    EXPECT_EQ(tab_cycle(), rows);
    // Without a recording the pronunciation button is left out.
    app->_set_audio(std::nullopt);
    QList<QWidget*> without_audio = rows;
    without_audio.removeAll(app->btn_audio);
    EXPECT_EQ(tab_cycle(), without_audio);
}

TEST_F(FocusTest, ALookupSelectsTheWordUnlessTheFieldWasEditedMeanwhile) {
    show_window();
    app->word_var.set("  слово ");
    lookup();
    EXPECT_EQ(app->word_var.get(), "  слово ") << "selected, not changed";
    EXPECT_EQ(app->entry->selectedText(), "  слово ");
    EXPECT_EQ(QApplication::focusWidget(), app->entry);

    // After a failure, once its dialog is closed.
    app->word_var.set("ніщо");
    ASSERT_TRUE(run_answering_dialog([&] { lookup(); }));
    EXPECT_EQ(app->entry->selectedText(), "ніщо");

    // Edited while the dialog was open: left as the user left it.
    app->word_var.set("ніщо");
    ASSERT_TRUE(run_answering_dialog([&] { lookup(); }, [&] { app->entry->setText("інше"); }));
    EXPECT_EQ(app->word_var.get(), "інше");
    EXPECT_FALSE(app->entry->hasSelectedText());
}

}  // namespace
}  // namespace lirvanto::test
