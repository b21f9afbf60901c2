// The history below the result: this run's lookups newest first, then the results log's
// rows; a row selected shows again without a request, and Return looks it up again.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

#include <sys/stat.h>

#include "app/app_fixture.h"

namespace lirvanto::test {
namespace {

const std::string BOM = "\xEF\xBB\xBF";
const std::string HEADER = "Input,Accented(U+0301),AccentIndex\r\n";
const std::string RUKY_PAGE =
    "<html><body><b>РУК<span class=\"nagolos\">А</span></b></body></html>";

class HistoryTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sites.set_primary("слово", SLOVO_PAGE);
        sites.set_primary("руки", RUKY_PAGE);
    }

    QStringList rows() const {
        QStringList texts;
        for (int i = 0; i < app->history_list->count(); ++i)
            texts << app->history_list->item(i)->text();
        return texts;
    }

    // The red letter of the stressed-word view, or -1.
    int red_letter() const {
        QTextCursor cursor(app->txt->document());
        for (int i = 0; i < app->txt->toPlainText().size(); ++i) {
            cursor.setPosition(i + 1);
            if (cursor.charFormat().foreground().color() == QColor(255, 0, 0)) return i;
        }
        return -1;
    }

    void look_up(const QString& word) {
        app->word_var.set(word);
        lookup();
    }

    FakeSites sites;
};

TEST_F(HistoryTest, HoldsThisRunsLookupsNewestFirstAboveTheLogsRows) {
    write_bytes(log_path(), BOM + HEADER +
                                "Мама,ма\u0301ма,1\r\nбуть,бути\u0301,\r\n"
                                "broken,row\r\nзамок,за\u0301мок,1\r\n");
    show_window();
    ASSERT_TRUE(wait_for([&] { return app->history_list->count() == 3; }));
    // The bad row is left out; a log row shows its input when it is another form.
    EXPECT_EQ(rows(), QStringList({"за\u0301мок", "бути\u0301（буть）", "ма\u0301ма"}));

    look_up("слово");
    look_up("руки");
    ASSERT_TRUE(run_answering_dialog([&] { look_up("ніщо"); }));  // a failure adds nothing
    EXPECT_EQ(rows(), QStringList({"рука\u0301（руки）", "сло\u0301во", "за\u0301мок",
                                   "бути\u0301（буть）", "ма\u0301ма"}));
    root->activateWindow();  // the closed dialog may have left no window active
    ASSERT_TRUE(wait_for([&] { return QApplication::activeWindow() == root.get(); }));
    EXPECT_EQ(QApplication::focusWidget(), app->entry) << "the history took no focus";
}

// The log is read once the window is shown; a lookup already written into it by then is
// this run's own row and is listed once.
TEST_F(HistoryTest, ALookupLoggedBeforeTheLogIsReadIsListedOnce) {
    write_bytes(log_path(), BOM + HEADER + "Мама,ма\u0301ма,1\r\n");
    look_up("слово");
    ASSERT_NE(log_bytes().find("слово,"), std::string::npos);
    show_window();
    ASSERT_TRUE(wait_for([&] { return app->history_list->count() >= 2; }));
    pump(200);
    EXPECT_EQ(rows(), QStringList({"сло\u0301во", "ма\u0301ма"}));
}

// A FIFO without a writer would hold a blocking reader, and the window's end with it.
TEST_F(HistoryTest, ALogThatIsNoRegularFileAddsNothingAndIsLeftAlone) {
    ASSERT_EQ(::mkfifo(log_path().c_str(), 0600), 0);
    show_window();
    pump(300);
    EXPECT_EQ(app->history_list->count(), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(log_path()));
}

TEST_F(HistoryTest, SelectingARowShowsItAgainWithoutARequestOrALogRow) {
    write_bytes(log_path(), BOM + HEADER + "Мама,ма\u0301ма,1\r\nбуть,бути,\r\n");
    show_window();
    ASSERT_TRUE(wait_for([&] { return app->history_list->count() == 2; }));
    look_up("руки");
    look_up("слово");
    const std::size_t requests = sites.request_count();
    const std::string log = log_bytes();
    app->history_list->setFocus();

    struct Shown {
        int row;
        QString view, accented, dictionary_form;
        int red;
        bool audio;
    };
    const Shown cases[] = {
        {1, "рука", "рука\u0301", "辞書形：рука\u0301（入力: руки）", 3, false},
        {0, "слово", "сло\u0301во", "", 2, true},
        // From the log: no recording; an empty AccentIndex gives no red letter; Мама is
        // мама, case does not count.
        {2, "бути", "бути", "辞書形：бути（入力: буть）", -1, false},
        {3, "мама", "ма\u0301ма", "", 1, false},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.row);
        app->history_list->setCurrentRow(c.row);
        EXPECT_EQ(app->txt->toPlainText(), c.view);
        EXPECT_EQ(red_letter(), c.red);
        EXPECT_EQ(app->accented_var.get(), c.accented);
        EXPECT_EQ(app->dictionary_form_label->text(), c.dictionary_form);
        EXPECT_EQ(app->dictionary_form_label->isVisible(), !c.dictionary_form.isEmpty());
        EXPECT_EQ(app->btn_audio->isEnabled(), c.audio);
        EXPECT_EQ(app->audio_url.has_value(), c.audio);
        if (c.audio) {
            EXPECT_EQ(app->audio_url, SLOVO_AUDIO);
        }
        EXPECT_EQ(QApplication::focusWidget(), app->history_list) << "selecting kept the focus";
    }
    EXPECT_EQ(sites.request_count(), requests);
    EXPECT_EQ(log_bytes(), log);
    EXPECT_EQ(app->word_var.get(), "слово") << "the word field is left alone";
}

TEST_F(HistoryTest, ReturnInTheListLooksTheRowUpAgainAndLogsOneRow) {
    show_window();
    look_up("руки");
    look_up("слово");
    // Ctrl+H reaches the list from the word field.
    app->entry->setFocus();
    press_key(root->windowHandle(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), app->history_list);
    app->history_list->setCurrentRow(1);
    const std::size_t requests = sites.request_count();
    const std::string log = log_bytes();

    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        // The first lookup of руки, which stays the last row.
        app->history_list->setCurrentRow(app->history_list->count() - 1);
        const std::size_t before = sites.request_count();
        const std::string log_before = log_bytes();
        press_key(root->windowHandle(), key,
                  key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        finish_lookup();
        EXPECT_EQ(sites.request_count(), before + 1);
        EXPECT_EQ(log_bytes(), log_before + "руки,рука\u0301,3\r\n");
        EXPECT_EQ(app->word_var.get(), "руки");
        EXPECT_EQ(app->history_list->item(0)->text(), "рука\u0301（руки）");
        EXPECT_EQ(app->dictionary_form_label->text(), "辞書形：рука\u0301（入力: руки）");
    }
    EXPECT_EQ(sites.request_count(), requests + 2);
    EXPECT_EQ(log_bytes(), log + "руки,рука\u0301,3\r\nруки,рука\u0301,3\r\n");
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(HistoryTest, ADoubleClickAndTheMenuLookUpAgainAndTheMenuCopies) {
    show_window();
    look_up("руки");
    look_up("слово");
    QListWidget* list = app->history_list;
    const QRect ruky = list->visualItemRect(list->item(1));

    // A click puts the keyboard in the list; a double-click looks the row up again.
    app->entry->setFocus();
    click_widget(list->viewport(), ruky.center());
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(app->accented_var.get(), "рука\u0301") << "the clicked row shown";
    const std::size_t requests = sites.request_count();
    click_widget(list->viewport(), ruky.center(), true);
    finish_lookup();
    EXPECT_EQ(sites.request_count(), requests + 1);
    EXPECT_EQ(app->word_var.get(), "руки");
    EXPECT_EQ(list->count(), 3);

    // The menu of the row below the pointer.
    QStringList entries;
    const auto choose = [&](const QString& wanted) {
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == wanted) menu->setActiveAction(action);
            }
            press_key(menu->windowHandle(), Qt::Key_Return);
        });
        emit list->customContextMenuRequested(list->visualItemRect(list->item(2)).center());
    };
    choose("コピー（アクセント付き）");
    // Below a separator, the export of the whole log.
    EXPECT_EQ(entries,
              QStringList({"もう一度調べる", "コピー（アクセント付き）", "", "Anki 用に書き出す…"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "рука\u0301");
    EXPECT_EQ(sites.request_count(), requests + 1);
    choose("もう一度調べる");
    finish_lookup();
    EXPECT_EQ(sites.request_count(), requests + 2);
    EXPECT_EQ(list->count(), 4);
    EXPECT_TRUE(
        log_bytes().ends_with("слово,сло\u0301во,2\r\nруки,рука\u0301,3\r\nруки,рука\u0301,3\r\n"));
}

}  // namespace
}  // namespace lirvanto::test
