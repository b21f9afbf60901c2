// The window as construction leaves it: texts, states, fonts, layout, names, focus.
#include <QAccessible>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "app/app_fixture.h"
#include "app/window/history_list.h"
#include "app/window/button_colours.h"
#include "app/window/fonts.h"

namespace lirvanto::test {
namespace {

using WindowTest = AppTest;

// Asks the accessibility interface, as a screen reader does, so a name Qt derives from a label's
// or button's text counts too, not just one set explicitly. A widget without an interface gives an
// empty string.
QString accessible_name(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

TEST_F(WindowTest, StartsEmptyWithItsTextsAndTheAudioButtonDisabled) {
    EXPECT_EQ(root->windowTitle(), "Ukrainian Lirvanto (slovnyk.ua)");
    EXPECT_EQ(root->size(), QSize(880, 580));

    // findChildren returns children in a fixed order, and the whole list is compared, so an added,
    // removed or reordered label fails here. Other tests in this file pick labels by index and
    // rely on the same order.
    QStringList labels;
    for (QLabel* label : root->findChildren<QLabel*>()) labels << label->text();
    // The dictionary form, the word's other stresses and the status line are empty until a
    // lookup fills them.
    EXPECT_EQ(labels, QStringList({"単語", "カラー表示（ナゴロス）", "", "アクセント記号付き", "",
                                   "履歴（Ctrl+H）", ""}));
    // isVisibleTo tells whether the label would show if the window did. isVisible would be false
    // for any widget of a window not yet on screen and so would prove nothing.
    EXPECT_FALSE(app->dictionary_form_label->isVisibleTo(root.get()));
    EXPECT_FALSE(app->other_accented_label->isVisibleTo(root.get()));
    QStringList buttons;
    for (QPushButton* b : root->findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_EQ(buttons, QStringList({"取得", "Clipboard: OFF", "貼り付け（単語）",
                                    "コピー（アクセント付き）", "🔊 発音 (slovnyk.ua)",
                                    "🗣 読み上げ"}));

    EXPECT_FALSE(app->btn_audio->isEnabled());
    EXPECT_TRUE(app->btn_clip_toggle->isEnabled());
    EXPECT_EQ(app->word_var.get(), "");
    EXPECT_EQ(app->accented_var.get(), "");
    EXPECT_EQ(app->txt->toPlainText(), "");
    EXPECT_TRUE(app->txt->isReadOnly());
    EXPECT_FALSE(app->entry->isReadOnly());
    EXPECT_FALSE(app->entry_accented->isReadOnly());
    EXPECT_FALSE(app->audio_url);
    EXPECT_FALSE(app->clip_monitor_on);
    EXPECT_FALSE(app->_last_clip_text);
    EXPECT_EQ(app->clipboard_poll_ms, 800);
    EXPECT_FALSE(root->windowFlags() & Qt::WindowStaysOnTopHint);

    // The window is shown last because focusWidget reports a widget only once its window is
    // active.
    show_window();
    EXPECT_EQ(QApplication::focusWidget(), app->entry);
}

TEST_F(WindowTest, RecordsTheNativeColoursOfBothColouredButtons) {
    for (auto [button, bg, active] : {std::tuple{app->btn_clip_toggle, app->clip_btn_default_bg,
                                                 app->clip_btn_default_active_bg},
                                      std::tuple{app->btn_audio, app->audio_btn_default_bg,
                                                 app->audio_btn_default_active_bg}}) {
        SCOPED_TRACE(button->text().toStdString());
        // The recorded colour is a string, so the palette's colour is turned into its #rrggbb name
        // before comparing.
        EXPECT_EQ(bg, button->palette().color(QPalette::Button).name());
        ASSERT_TRUE(active);  // Qt expresses the pointer-over colour with ":hover"
        EXPECT_EQ(button_colours(button).background, bg);
        // An empty style sheet shows that the button still has its native look, so the colours
        // recorded above are not ones the program applied.
        EXPECT_EQ(button->styleSheet(), "");
    }
}

TEST_F(WindowTest, FontsAreTheNamedFamilyAtTheirSizes) {
    const char* family = IS_MAC ? "Helvetica" : "Arial";
    const std::pair<QWidget*, int> sizes[] = {{root->findChildren<QLabel*>()[0], 16},
                                              {app->entry, 16},
                                              {root->findChildren<QPushButton*>()[0], 14},
                                              {app->btn_clip_toggle, 12},
                                              {app->btn_audio, 12},
                                              {app->txt, 28},
                                              {app->entry_accented, 20}};
    for (const auto& [widget, points] : sizes) {
        SCOPED_TRACE(accessible_name(widget).toStdString());
        // families() lists the requested fonts in order of preference, and only the first is
        // checked. value(0) gives an empty string for an empty list, so the test fails instead of
        // crashing.
        EXPECT_EQ(widget->font().families().value(0), family);
        EXPECT_EQ(widget->font().pointSize(), points);
    }
#if defined(Q_OS_LINUX)
    // The face that draws U+0301 above its letter, not below the line.
    EXPECT_EQ(QFontInfo(app->entry_accented->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(app->txt->font()).family(), "Liberation Sans");
#endif
}

TEST_F(WindowTest, RowsStandInOrderCentredExceptTheFirst) {
    show_window();
    QLabel* word_label = root->findChildren<QLabel*>()[0];
    QPushButton* fetch = button("取得");
    // Both helpers map to the root, since y() and x() are relative to a widget's own parent and
    // the rows have different parents.
    const auto top = [&](QWidget* w) { return w->mapTo(root.get(), QPoint(0, 0)).y(); };
    const auto centre = [&](QWidget* w) { return w->mapTo(root.get(), w->rect().center()).x(); };

    EXPECT_LT(word_label->mapTo(root.get(), QPoint(0, 0)).x(), 20);
    EXPECT_LT(word_label->x(), app->entry->x());
    EXPECT_LT(app->entry->x(), fetch->x());
    EXPECT_EQ(app->btn_clip_toggle->parentWidget(), button("貼り付け（単語）")->parentWidget());
    // A shared parent is what makes the x() comparisons of these two meaningful.
    EXPECT_EQ(fetch->parentWidget(), app->entry->parentWidget());
    // One column read from top to bottom: each entry must start strictly lower than the one before
    // it, so two widgets on the same row would fail.
    const QWidget* column[] = {app->entry,         app->btn_clip_toggle,
                               app->btn_audio,     root->findChildren<QLabel*>()[1],
                               app->txt,           root->findChildren<QLabel*>()[2],
                               app->entry_accented};
    for (std::size_t i = 1; i < std::size(column); ++i)
        EXPECT_LT(top(const_cast<QWidget*>(column[i - 1])), top(const_cast<QWidget*>(column[i])));
    // The speak button stands right of the pronunciation button, the two centred together.
    EXPECT_EQ(app->btn_speak->parentWidget(), app->btn_audio->parentWidget());
    EXPECT_EQ(top(app->btn_speak), top(app->btn_audio));
    EXPECT_GT(app->btn_speak->x(), app->btn_audio->x() + app->btn_audio->width());
    // The parent of the pronunciation button holds the speak button too, so its centre stands for
    // the pair; neither button is centred by itself.
    for (QWidget* w : {app->btn_audio->parentWidget(), static_cast<QWidget*>(app->txt),
                       static_cast<QWidget*>(app->entry_accented)})
        EXPECT_NEAR(centre(w), root->width() / 2, 2);

    // The view is one line high; the fields are as wide as their characters.
    const QFontMetrics display(app->txt->font());
    // The viewport leaves out the frame, so this measures room for text alone: with a line height
    // of 40, it may be 40 to 79 pixels high.
    EXPECT_GE(app->txt->viewport()->height(), display.height());
    EXPECT_LT(app->txt->viewport()->height(), 2 * display.height());
    const QFontMetrics main(app->entry->font());
    // The width is measured in zeros of the field's own font, from 28 up to but not including 30.
    // If a zero were 10 pixels wide, 280 to 299 would pass.
    EXPECT_GE(app->entry->width(), main.horizontalAdvance(QString(28, '0')));
    EXPECT_LT(app->entry->width(), main.horizontalAdvance(QString(30, '0')));
    EXPECT_EQ(root->size(), QSize(880, 580));
}

// How far the button's text stays from its border on each side: its ink is what differs
// from the same button drawn without the text, and the outline is one pixel wide.
QMargins text_clearance(QPushButton* b) {
    // The button is drawn with its text, then without it, and the text is put back before
    // returning, so callers find it unchanged. The loops read both images at the same points, so
    // the two must be equally large.
    const QImage with = b->grab().toImage();
    const QString text = b->text();
    b->setText(QString());
    const QImage without = b->grab().toImage();
    b->setText(text);
    QRect ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    // ADD_FAILURE records the failure without leaving the function, which an ASSERT could not do
    // here because the function returns a value. The zero margins then fail the caller's limit as
    // well.
    if (ink.isEmpty()) {
        ADD_FAILURE() << "no text drawn on " << text.toStdString();
        return {};
    }
    // right() and bottom() are the last inked pixels, hence the 2: one for the outline, one for
    // counting from zero. On a button 100 wide with ink from 10 to 89, the left gives 10 - 1 = 9
    // and the right 100 - 2 - 89 = 9.
    return {ink.left() - 1, ink.top() - 1, with.width() - 2 - ink.right(),
            with.height() - 2 - ink.bottom()};
}

TEST_F(WindowTest, ButtonsOfARowShareOneHeightAndKeepTheirTextsClearOfTheBorder) {
    show_window();
    const QList<QPushButton*> row2 = {app->btn_clip_toggle, button("貼り付け（単語）"),
                                      button("コピー（アクセント付き）")};
    // Run once for each look of the buttons; the state's name goes into the trace, so a failure
    // tells which look it belongs to.
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        for (QPushButton* b : row2)
            EXPECT_EQ(b->height(), row2[0]->height()) << b->text().toStdString();
        for (QPushButton* b : root->findChildren<QPushButton*>()) {
            SCOPED_TRACE(b->text().toStdString());
            const QMargins clear = text_clearance(b);
            for (int side : {clear.left(), clear.top(), clear.right(), clear.bottom()})
                EXPECT_GE(side, 6)
                    << "left, top, right, bottom: " << clear.left() << ", " << clear.top() << ", "
                    << clear.right() << ", " << clear.bottom();
        }
    };
    check("as started");
    // Taken before the recording is set, so that a button resized by its other text would show up
    // below.
    const QSize audio_size = app->btn_audio->size();
    // Light green, with their other texts.
    app->toggle_clipboard_monitor();
    app->_set_audio(SLOVO_AUDIO);
    // Fatal on purpose: had the toggle not taken effect, the second check would only measure the
    // first state again.
    ASSERT_EQ(app->btn_clip_toggle->text(), "Clipboard: ON");
    check("switched on");
    EXPECT_EQ(app->btn_audio->size(), audio_size) << "one size for both texts";
    EXPECT_EQ(root->size(), QSize(880, 580));
}

TEST_F(WindowTest, EveryWidgetHasItsAccessibleNameAndTabFollowsTheRows) {
    EXPECT_EQ(accessible_name(app->entry), "単語");
    EXPECT_EQ(accessible_name(app->txt), "カラー表示（ナゴロス）");
    EXPECT_EQ(accessible_name(app->entry_accented), "アクセント記号付き");
    EXPECT_EQ(accessible_name(app->other_accented_label), "別のアクセント");
    EXPECT_EQ(accessible_name(app->dictionary_form_label), "辞書形");
    EXPECT_EQ(accessible_name(app->history_list), "履歴");
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // These two have fixed names while their texts are still empty, so name and text differ.
        // The other labels are named by what they show, and an empty one has an empty name.
        if (label == app->other_accented_label || label == app->dictionary_form_label) continue;
        EXPECT_EQ(accessible_name(label), label->text());
    }
    for (QPushButton* b : root->findChildren<QPushButton*>())
        EXPECT_EQ(accessible_name(b), b->text());
    app->_set_audio(SLOVO_AUDIO);
    EXPECT_EQ(accessible_name(app->btn_audio), "🔊 発音（利用可）");

    const QList<QWidget*> rows = tab_order();
    QList<QWidget*> chain;
    // The focus chain is a ring that also runs through widgets outside the tab rows, so only
    // members of the expected list are kept. The walk ends back at the entry, and the cap of 50
    // stops it if kept widgets repeat without reaching the entry.
    for (QWidget* w = app->entry->nextInFocusChain(); chain.size() < 50 && w != app->entry;
         w = w->nextInFocusChain())
        if (rows.contains(w)) chain << w;
    // The walk starts after the entry and never collects it, so it is put in front here.
    EXPECT_EQ(QList<QWidget*>({app->entry}) + chain, rows);
}

TEST_F(WindowTest, MessageBoxesUseTheWindowsFamilyAtTheMainSize) {
    show_window();
    std::vector<QFont> fonts;
    const auto dialog =
        run_answering_dialog([&] { app->fetch_word(); },
                             [&] {
                                 // With the word field empty, fetching opens a message box. Its
                                 // fonts are copied here, while it is open and can be found as the
                                 // active modal widget.
                                 QWidget* box = QApplication::activeModalWidget();
                                 fonts.push_back(box->font());
                                 for (QLabel* label : box->findChildren<QLabel*>())
                                     if (label->text() == "単語を入力してください。")
                                         fonts.push_back(label->font());
                             });
    ASSERT_TRUE(dialog);
    // The count guards the loop below: if the message text were not found, only the box's font
    // would be stored and the text's font would go unchecked.
    ASSERT_EQ(fonts.size(), 2u) << "the box and its text";
    for (const QFont& font : fonts) {
        EXPECT_EQ(font.families().value(0), IS_MAC ? "Helvetica" : "Arial");
        EXPECT_EQ(font.pointSize(), 16);
    }
}

}  // namespace
}  // namespace lirvanto::test
