// The status line's messages: which site is asked, which gave the result, a copy, a
// download; and the old result drawn muted while a lookup runs.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "app/app_fixture.h"
#include "app/window/history_list.h"
#include "app/window/display.h"

namespace lirvanto::test {
namespace {

const std::string MAMA_FALLBACK =
    "<html><body><div class=\"entry\"><b>ма\u0301ма</b></div></body></html>";

class StatusLineTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sites.set_primary("слово", SLOVO_PAGE);
        sites.set_fallback("мама", MAMA_FALLBACK);
    }
    QString status() const { return app->status_line->text(); }

    FakeSites sites;
};

TEST_F(StatusLineTest, NamesTheSiteThatAnsweredUntilTheNextLookupAndMutesTheOldResult) {
    show_window();
    app->word_var.set("слово");
    lookup();
    EXPECT_EQ(status(), "出典：slovnyk.ua");
    EXPECT_FALSE(is_view_muted(app->txt));

    sites.set_delay("мама", 400);
    app->word_var.set("мама");
    app->fetch_word();
    EXPECT_EQ(status(), "slovnyk.ua に問い合わせ中…（Esc で中止）");
    EXPECT_TRUE(is_view_muted(app->txt)) << "the old result is drawn muted";
    EXPECT_EQ(app->txt->toPlainText(), "слово");
    finish_lookup();
    EXPECT_EQ(status(), "出典：slovnyk.me");
    EXPECT_FALSE(is_view_muted(app->txt));

    // A cancelled lookup leaves the result as it was drawn, and names no site.
    app->word_var.set("мама");
    app->fetch_word();
    EXPECT_TRUE(is_view_muted(app->txt));
    app->_cancel_lookup();
    EXPECT_FALSE(is_view_muted(app->txt));
    EXPECT_EQ(status(), "");

    // A history row is no site's answer.
    app->history_list->setCurrentRow(1);
    EXPECT_EQ(app->txt->toPlainText(), "слово");
    EXPECT_EQ(status(), "");
}

TEST_F(StatusLineTest, ConfirmsACopyForThreeSeconds) {
    app->word_var.set("слово");
    lookup();
    app->copy_accented_to_clipboard();
    EXPECT_EQ(status(), "コピーしました：сло\u0301во");
    pump(2500);
    EXPECT_EQ(status(), "コピーしました：сло\u0301во");
    EXPECT_TRUE(wait_for([&] { return status() == "出典：slovnyk.ua"; }, 1500));
}

TEST_F(StatusLineTest, SaysARecordingDownloadsUntilItEnds) {
    app->word_var.set("слово");
    lookup();
    // The fake site has no recording: the download ends in the error dialog.
    const auto dialog = run_answering_dialog([&] {
        app->play_audio();
        EXPECT_EQ(status(), "録音をダウンロード中…");
        // The dialog is answered inside this wait.
        ASSERT_TRUE(wait_for([&] { return status() == "出典：slovnyk.ua"; }));
    });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text, "音声を再生できませんでした: 録音が見つかりませんでした。");
}

// Esc leaves the word field ready for the next word, as the end of a lookup does: the
// word typed after it replaces the last instead of being appended to it.
TEST_F(StatusLineTest, EscSelectsTheWordFieldsText) {
    show_window();
    app->word_var.set("повільно");
    app->entry->setFocus();
    app->entry->deselect();
    press_key(root->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(app->entry->selectedText(), "повільно");
    EXPECT_EQ(QApplication::focusWidget(), app->entry);
}

}  // namespace
}  // namespace lirvanto::test
