// The line of the word's other stresses below the accented field: shown with the forms,
// hidden without them, cleared by a failed lookup, and never moving anything else.
#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRect>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <map>

#include "app/app_fixture.h"
#include "app/window/qt_text.h"

namespace lirvanto::test {
namespace {

using OtherAccentedTest = AppTest;

// Two homonyms of the primary site: за́мок (castle), then замо́к (lock).
const std::string ZAMOK_PAGE =
    "<html><body><div class=\"toggle-content\"><p><b>З<span class=\"nagolos\">А</span>МОК"
    "<sup>1</sup></b>, -мку, <i>ч.</i> Палац.</p></div><div class=\"toggle-content\"><p><b>"
    "ЗАМ<span class=\"nagolos\">О</span>К<sup>2</sup></b>, -мка, <i>ч.</i> Пристрій.</p></div>"
    "</body></html>";

// The line as it reads: its forms are links.
QString shown_text(QLabel* label) {
    // Parsing the label's HTML and taking its plain text drops the link markup, so tests compare
    // only what a reader sees. An empty label gives an empty string.
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

// Where every other widget of the window stands, after the layout has settled.
std::map<QWidget*, QRect> other_geometries(QWidget* root, QWidget* label) {
    // Activating the layout applies pending changes at once, and the event loop then delivers the
    // resizes and moves that follow. Without both, the map could hold stale places and hide a
    // shift.
    root->layout()->activate();
    QCoreApplication::processEvents();
    std::map<QWidget*, QRect> places;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Places are mapped to the root so that widgets in nested parents compare in one
        // coordinate system. The label is left out because it alone may appear, vanish or grow. A
        // widget added or removed would also make two maps unequal.
        if (w != label) places[w] = QRect(w->mapTo(root, QPoint(0, 0)), w->size());
    }
    return places;
}

TEST_F(OtherAccentedTest, ShowsTheFormsBelowTheAccentedFieldAndMovesNothingElse) {
    show_window();
    QLabel* label = app->other_accented_label;
    // This baseline is taken while the line is still hidden, and each case below is compared with
    // it, not with the case before.
    const auto without = other_geometries(root.get(), label);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(shown_text(label), "");

    const std::u32string long_form = std::u32string(70, U'а') + U"\u0301";
    struct Case {
        std::vector<std::u32string> forms;
        QString text;
    };
    // The cases run in order on one label, so each starts from the state the previous one left:
    // the overlong line is followed by an empty one, then a short form, then empty again.
    const Case cases[] = {
        {{U"замо\u0301к"}, "別のアクセント：замо\u0301к"},
        {{U"замо\u0301к", U"за\u0301мок"}, "別のアクセント：замо\u0301к、за\u0301мок"},
        // Wider than the window: the window keeps its size all the same.
        {{long_form, long_form, long_form, long_form},
         "別のアクセント：" + QStringList(4, to_qstring(long_form)).join("、")},
        {{}, ""},
        {{U"ру\u0301ка"}, "別のアクセント：ру\u0301ка"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        app->_set_other_accented(c.forms);
        // This call also settles the layout, so the sizes and positions read below it are current.
        // It has to stay ahead of them.
        EXPECT_EQ(other_geometries(root.get(), label), without) << "another widget moved";
        EXPECT_EQ(root->size(), QSize(880, 580));
        EXPECT_EQ(shown_text(label), c.text);
        EXPECT_EQ(label->isVisible(), !c.forms.empty());
        if (c.forms.empty()) continue;
        const QRect field(app->entry_accented->mapTo(root.get(), QPoint(0, 0)),
                          app->entry_accented->size());
        const QRect line(label->mapTo(root.get(), QPoint(0, 0)), label->size());
        // QRect's bottom is top + height - 1: a field at y 100 with height 40 ends at 139, and a
        // line directly under it starts at 140.
        EXPECT_GE(line.top(), field.bottom()) << "below the accented field";
        EXPECT_LE(line.bottom(), root->height());
        EXPECT_NEAR(line.center().x(), root->width() / 2, 2);
        EXPECT_GT(line.height(), 0);
    }
}

TEST_F(OtherAccentedTest, IsInTheAccentedFieldsFaceAtTheSmallSizeSelectableAndNamed) {
    QLabel* label = app->other_accented_label;
    EXPECT_EQ(label->font().families(), app->entry_accented->font().families());
    // The families compared above are only what was requested; QFontInfo tells which face the
    // system really chose.
    EXPECT_EQ(QFontInfo(label->font()).family(), QFontInfo(app->entry_accented->font()).family());
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_EQ(label->textFormat(), Qt::RichText);

    app->_set_other_accented({U"замо\u0301к"});
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // Offsets count displayed characters, not markup. The prefix 別のアクセント： takes positions 0 to 7,
    // so the form starts at 8, and its length is 6 because the combining acute counts as a
    // character of its own.
    label->setSelection(8, 6);
    EXPECT_EQ(label->selectedText(), "замо\u0301к");

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), "別のアクセント");
    EXPECT_EQ(iface->text(QAccessible::Description), "замо\u0301к");
}

class OtherAccentedLookupTest : public AppTest {
  protected:
    FakeSites sites;
};

TEST_F(OtherAccentedLookupTest, ALookupShowsTheFormsAndAFailedOrPlainOneClearsThem) {
    show_window();
    sites.set_primary("замок", ZAMOK_PAGE);
    sites.set_primary("слово", SLOVO_PAGE);
    QLabel* label = app->other_accented_label;
    // The accented field takes the page's first homonym and the line takes the second, so both are
    // checked together.
    const auto expect_zamok_shown = [&] {
        EXPECT_EQ(app->accented_var.get(), "за\u0301мок");
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(shown_text(label), "別のアクセント：замо\u0301к");
    };

    app->word_var.set("замок");
    lookup();
    expect_zamok_shown();

    app->word_var.set("ніщо");
    // No page was set for this word, so the lookup fails. The second callback runs while the
    // dialog is open and expects the previous result still in place; the line is cleared by the
    // time the call returns.
    const auto dialog = run_answering_dialog([&] { lookup(); }, expect_zamok_shown);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(shown_text(label), "");

    // The line must be showing again before the plain word is looked up, or finding it hidden
    // afterwards would prove nothing.
    app->word_var.set("замок");
    lookup();
    expect_zamok_shown();
    app->word_var.set("слово");
    lookup();
    EXPECT_EQ(app->accented_var.get(), "сло\u0301во");
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(shown_text(label), "");

    // The log is as it was: the word, its accented form and its index.
    EXPECT_EQ(log_bytes(),
              "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n"
              "замок,за\u0301мок,1\r\nзамок,за\u0301мок,1\r\nслово,сло\u0301во,2\r\n");
}

}  // namespace
}  // namespace lirvanto::test
