// The dictionary-form line: shown when the page's headword is another form than the word
// looked up, hidden when they agree, cleared by a failed lookup, moving nothing.
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <map>

#include "app/app_fixture.h"

namespace lirvanto::test {
namespace {

class DictionaryFormTest : public AppTest {
  protected:
    FakeSites sites;
};

// руки (hands) is found under its headword рука.
const std::string RUKY_PAGE =
    "<html><body><b>РУК<span class=\"nagolos\">А</span></b>, -и, <i>ж.</i></body></html>";

// Where every widget but the two lines below the accented field stands.
std::map<QWidget*, QRect> geometries_but(QWidget* root, QWidget* line, QWidget* other_line) {
    root->layout()->activate();
    QCoreApplication::processEvents();
    std::map<QWidget*, QRect> places;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w != line && w != other_line)
            places[w] = QRect(w->mapTo(root, QPoint(0, 0)), w->size());
    return places;
}

TEST_F(DictionaryFormTest, ShownForAnotherFormHiddenForTheSameClearedByAFailure) {
    show_window();
    sites.set_primary("руки", RUKY_PAGE);
    sites.set_primary("слово", SLOVO_PAGE);
    sites.set_primary("Слово", SLOVO_PAGE);
    QLabel* line = app->dictionary_form_label;
    const auto before = geometries_but(root.get(), line, app->other_accented_label);
    const QString ruky_line = "辞書形：рука\u0301（入力: руки）";

    struct Step {
        QString typed;
        QString shown;  // empty: hidden
    };
    const Step steps[] = {
        {"руки", ruky_line},
        {"Слово", ""},  // case and the stress mark do not make another form
        {"сло\u0301во", ""},
        {" руки ", ruky_line},  // the word as looked up: trimmed
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        app->word_var.set(step.typed);
        lookup();
        EXPECT_EQ(line->text(), step.shown);
        EXPECT_EQ(line->isVisible(), !step.shown.isEmpty());
        EXPECT_EQ(geometries_but(root.get(), line, app->other_accented_label), before)
            << "another widget moved";
    }
    const QRect field(app->entry_accented->mapTo(root.get(), QPoint(0, 0)),
                      app->entry_accented->size());
    EXPECT_GE(line->mapTo(root.get(), QPoint(0, 0)).y(), field.bottom());
    app->_set_other_accented({U"ру\u0301ки"});
    for (QLabel* l : {line, app->other_accented_label})
        EXPECT_GE(l->height(), l->sizeHint().height()) << "a line drawn whole";
    EXPECT_EQ(geometries_but(root.get(), line, app->other_accented_label), before)
        << "another widget moved";
    app->_set_other_accented({});

    app->word_var.set("ніщо");
    const auto dialog =
        run_answering_dialog([&] { lookup(); }, [&] { EXPECT_EQ(line->text(), ruky_line); });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(line->text(), "");
    EXPECT_FALSE(line->isVisible());

    // The log still has the word as typed and the page's form.
    EXPECT_NE(log_bytes().find("\r\nруки,рука\u0301,3\r\n"), std::string::npos);
}

TEST_F(DictionaryFormTest, IsInTheAccentedFieldsFaceAtTheSmallSizeAndSelectable) {
    QLabel* line = app->dictionary_form_label;
    EXPECT_EQ(QFontInfo(line->font()).family(), QFontInfo(app->entry_accented->font()).family());
    EXPECT_EQ(line->font().pointSize(), 12);
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_TRUE(line->textInteractionFlags() & Qt::TextSelectableByMouse);
}

}  // namespace
}  // namespace lirvanto::test
