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
#include "app/window/history_list.h"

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

TEST_F(HistoryTest, SelectingARowShowsItAgainWithItsWordInTheFieldWithoutARequest) {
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
        QString input, view, accented, dictionary_form;
        int red;
        bool audio;
    };
    const Shown cases[] = {
        {1, "руки", "рука", "рука\u0301",
         "рука\u0301 は辞書形です。入力された「руки」のアクセントとは異なる場合があります。", 3,
         false},
        {0, "слово", "слово", "сло\u0301во", "", 2, true},
        // From the log: no recording; an empty AccentIndex gives no red letter; Мама is
        // мама, case does not count.
        {2, "буть", "бути", "бути",
         "бути は辞書形です。入力された「буть」のアクセントとは異なる場合があります。", -1, false},
        {3, "Мама", "мама", "ма\u0301ма", "", 1, false},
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
        // The next word typed replaces the row's.
        EXPECT_EQ(app->word_var.get(), c.input);
        EXPECT_EQ(app->entry->selectedText(), c.input);
    }
    EXPECT_EQ(sites.request_count(), requests);
    EXPECT_EQ(log_bytes(), log);
}

TEST_F(HistoryTest, ReturnInTheListLooksTheRowUpAgainMovesItUpAndLogsOneRow) {
    show_window();
    look_up("руки");
    look_up("слово");
    EXPECT_EQ(app->history_list->currentRow(), 0) << "the newest lookup's row is current";
    // Ctrl+H reaches the list from the word field.
    app->entry->setFocus();
    press_key(root->windowHandle(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), app->history_list);
    const std::size_t requests = sites.request_count();
    const std::string log = log_bytes();

    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        app->history_list->setCurrentRow(rows().indexOf("рука\u0301（руки）"));
        const std::size_t before = sites.request_count();
        const std::string log_before = log_bytes();
        press_key(root->windowHandle(), key,
                  key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        finish_lookup();
        EXPECT_EQ(sites.request_count(), before + 1);
        EXPECT_EQ(log_bytes(), log_before + "руки,рука\u0301,3\r\n");
        EXPECT_EQ(app->word_var.get(), "руки");
        // Moved to the top, not added again; the keyboard stays in the list.
        EXPECT_EQ(rows(), QStringList({"рука\u0301（руки）", "сло\u0301во"}));
        EXPECT_EQ(app->history_list->currentRow(), 0);
        EXPECT_EQ(QApplication::focusWidget(), app->history_list);
        EXPECT_EQ(
            app->dictionary_form_label->text(),
            "рука\u0301 は辞書形です。入力された「руки」のアクセントとは異なる場合があります。");
    }
    // The log still gets every lookup.
    EXPECT_EQ(sites.request_count(), requests + 2);
    EXPECT_EQ(log_bytes(), log + "руки,рука\u0301,3\r\nруки,рука\u0301,3\r\n");
}

// Arrows move through the list with the keyboard staying there; Tab and Esc go back to
// the word field, which holds the row's word, selected.
TEST_F(HistoryTest, TheKeyboardStaysInTheListUntilTabOrEsc) {
    show_window();
    look_up("руки");
    look_up("слово");
    for (int leave : {Qt::Key_Escape, Qt::Key_Tab}) {
        SCOPED_TRACE(leave);
        app->entry->setFocus();
        press_key(root->windowHandle(), Qt::Key_H, Qt::ControlModifier);
        app->history_list->setCurrentRow(0);
        press_key(root->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(app->history_list->currentRow(), 1);
        EXPECT_EQ(QApplication::focusWidget(), app->history_list);
        EXPECT_EQ(app->word_var.get(), "руки");
        EXPECT_EQ(app->accented_var.get(), "рука\u0301");
        press_key(root->windowHandle(), leave);
        EXPECT_EQ(QApplication::focusWidget(), app->entry);
        EXPECT_EQ(app->entry->selectedText(), "руки");
    }
}

// A word already listed from the log moves up when it is looked up again, and a word the
// log holds twice is listed once, as its newest row.
TEST_F(HistoryTest, EachWordHasOneRowTheNewestLookupOfIt) {
    write_bytes(log_path(), BOM + HEADER + "слово,сло\u0301во,2\r\nмама,ма\u0301ма,1\r\n" +
                                "Слово,сло\u0301во,2\r\n");
    show_window();
    ASSERT_TRUE(wait_for([&] { return app->history_list->count() == 2; }));
    pump(100);
    EXPECT_EQ(rows(), QStringList({"сло\u0301во", "ма\u0301ма"}));
    sites.set_primary("мама",
                      "<html><body><b>м<span class=\"nagolos\">а</span>ма</b></body></html>");
    look_up("мама");
    EXPECT_EQ(rows(), QStringList({"ма\u0301ма", "сло\u0301во"}));
    EXPECT_EQ(app->history_list->currentRow(), 0);
}

TEST_F(HistoryTest, HasAHeadingThatNamesItsKeyAndSaysWhenItIsEmpty) {
    show_window();
    QLabel* heading = nullptr;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == "履歴（Ctrl+H）") heading = label;
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->font().pointSize(), 12);
    EXPECT_LT(heading->mapTo(root.get(), QPoint(0, heading->height())).y(),
              app->history_list->mapTo(root.get(), QPoint(0, 0)).y() + 1)
        << "above the list";

    // The placeholder is drawn in the empty list, and goes with the first row.
    const auto ink_rows = [&] {
        const QImage image = app->history_list->viewport()->grab().toImage();
        const QRgb base = image.pixel(image.width() - 2, image.height() - 2);
        int rows_with_ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != base) {
                    ++rows_with_ink;
                    break;
                }
        return rows_with_ink;
    };
    auto* list = static_cast<HistoryList*>(app->history_list);
    EXPECT_EQ(list->placeholder_text(), "まだ調べた単語はありません");
    EXPECT_GT(ink_rows(), 8) << "the placeholder drawn";
    const int empty_ink = ink_rows();
    look_up("слово");
    list->clearSelection();
    list->setCurrentRow(-1);
    EXPECT_LT(ink_rows(), empty_ink + 30);
    EXPECT_EQ(rows(), QStringList({"сло\u0301во"}));
}

TEST_F(HistoryTest, AClickADoubleClickAndTheMenuGiveTheWordFieldTheRowAndTheKeyboard) {
    show_window();
    look_up("руки");
    look_up("слово");
    QListWidget* list = app->history_list;
    const QRect ruky = list->visualItemRect(list->item(1));

    // A click shows the row and leaves the keyboard with the word field, which holds the
    // row's word, selected; a double-click looks the row up again.
    app->entry_accented->setFocus();
    click_widget(list->viewport(), ruky.center());
    EXPECT_EQ(QApplication::focusWidget(), app->entry);
    EXPECT_EQ(app->accented_var.get(), "рука\u0301") << "the clicked row shown";
    EXPECT_EQ(app->entry->selectedText(), "руки");
    const std::size_t requests = sites.request_count();
    click_widget(list->viewport(), ruky.center(), true);
    finish_lookup();
    EXPECT_EQ(sites.request_count(), requests + 1);
    EXPECT_EQ(app->word_var.get(), "руки");
    EXPECT_EQ(QApplication::focusWidget(), app->entry);
    EXPECT_EQ(rows(), QStringList({"рука\u0301（руки）", "сло\u0301во"}));

    // The menu of the row below the pointer.
    QStringList entries;
    const auto choose = [&](const QString& wanted) {
        entries.clear();
        answer_next_menu([&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == wanted) menu->setActiveAction(action);
            }
            press_key(menu->windowHandle(), Qt::Key_Return);
        });
        emit list->customContextMenuRequested(list->visualItemRect(list->item(1)).center());
    };
    list->setFocus();
    choose("コピー（アクセント付き）");
    // Below a separator, the export of the whole log.
    EXPECT_EQ(entries, QStringList({"もう一度調べる", "コピー（アクセント付き）", "読み上げ", "",
                                    "Anki 用に書き出す…"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "сло\u0301во");
    EXPECT_EQ(sites.request_count(), requests + 1);
    choose("もう一度調べる");
    finish_lookup();
    EXPECT_EQ(sites.request_count(), requests + 2);
    EXPECT_EQ(rows(), QStringList({"сло\u0301во", "рука\u0301（руки）"}));
    // The menu's closing may leave no window active for a moment on a slow build; the
    // window's own focus is the word field either way.
    EXPECT_TRUE(wait_for([&] {
        return QApplication::focusWidget() == app->entry ||
               (!QApplication::activeWindow() && root->focusWidget() == app->entry);
    }));
    EXPECT_TRUE(log_bytes().ends_with(
        "слово,сло\u0301во,2\r\nруки,рука\u0301,3\r\nслово,сло\u0301во,2\r\n"));
}

}  // namespace
}  // namespace lirvanto::test
