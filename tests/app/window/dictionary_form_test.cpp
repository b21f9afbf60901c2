// The dictionary-form band: shown, with the view's word muted, when the page's headword is
// another form than the word looked up; hidden when they agree, cleared by a failed
// lookup, moving nothing.
#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <map>

#include "app/app_fixture.h"
#include "app/window/display.h"

namespace lirvanto::test {
namespace {

// The stressed-word view's red letter, or -1.
int red_letter(QTextEdit* view) {
    QTextCursor cursor(view->document());
    for (int i = 0; i < view->toPlainText().size(); ++i) {
        cursor.setPosition(i + 1);
        if (cursor.charFormat().foreground().color() == QColor(255, 0, 0)) return i;
    }
    return -1;
}

class DictionaryFormTest : public AppTest {
  protected:
    FakeSites sites;
};

// руки (hands) is found under its headword рука.
const std::string RUKY_PAGE =
    "<html><body><b>РУК<span class=\"nagolos\">А</span></b>, -и, <i>ж.</i></body></html>";

// Where every widget but the two lines stands (and the history's scroll bar, which shows
// once the rows fill the list).
std::map<QWidget*, QRect> geometries_but(QWidget* root, QWidget* line, QWidget* other_line) {
    root->layout()->activate();
    QCoreApplication::processEvents();
    std::map<QWidget*, QRect> places;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w != line && w != other_line &&
            !qobject_cast<QAbstractScrollArea*>(w->parentWidget()) &&
            !(w->parentWidget() &&
              qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget())))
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
    const QString ruky_line =
        "рука\u0301 は辞書形です。入力された「руки」のアクセントとは異なる場合があります。";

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
        EXPECT_EQ(is_view_muted(app->txt), !step.shown.isEmpty());
        EXPECT_EQ(red_letter(app->txt), step.shown.isEmpty() ? 2 : 3) << "the red letter kept";
        EXPECT_EQ(geometries_but(root.get(), line, app->other_accented_label), before)
            << "another widget moved";
    }
    // Right under the view, above the accented field's heading.
    const int view_bottom = app->txt->mapTo(root.get(), QPoint(0, app->txt->height())).y();
    EXPECT_GE(line->mapTo(root.get(), QPoint(0, 0)).y(), view_bottom);
    EXPECT_LE(line->mapTo(root.get(), QPoint(0, line->height())).y(),
              app->entry_accented->mapTo(root.get(), QPoint(0, 0)).y());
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
    EXPECT_FALSE(is_view_muted(app->txt));

    // The log still has the word as typed and the page's form.
    EXPECT_NE(log_bytes().find("\r\nруки,рука\u0301,3\r\n"), std::string::npos);
}

TEST_F(DictionaryFormTest, IsInTheMainFontOnAPaleAmberBandAndSelectable) {
    QLabel* line = app->dictionary_form_label;
    EXPECT_EQ(QFontInfo(line->font()).family(), QFontInfo(app->entry_accented->font()).family());
    EXPECT_EQ(line->font().pointSize(), 16);
    const QColor band = line->palette().color(QPalette::Window);
    EXPECT_GT(band.red(), 240);
    EXPECT_GT(band.red(), band.blue() + 40) << "amber, not grey";
    EXPECT_TRUE(line->autoFillBackground());
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_TRUE(line->textInteractionFlags() & Qt::TextSelectableByMouse);
}

}  // namespace
}  // namespace lirvanto::test
