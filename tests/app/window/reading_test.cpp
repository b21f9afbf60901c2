// What a learner reads beyond the colours: the stressed letter named for a screen reader,
// a tooltip on every button, the view's focus mark, the window at its least size, and
// room above the accented field's letters.
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "app/app_fixture.h"
#include "app/window/history_list.h"

namespace lirvanto::test {
namespace {

class ReadingTest : public AppTest {
  protected:
    FakeSites sites;
};

TEST_F(ReadingTest, TheViewNamesTheStressedLetterForAScreenReader) {
    sites.set_primary("слово", SLOVO_PAGE);
    app->word_var.set("слово");
    lookup();
    EXPECT_EQ(app->txt->accessibleDescription(), "アクセント：3 文字目の о");
    app->_set_colored(U"слово", std::nullopt);
    EXPECT_EQ(app->txt->accessibleDescription(), "");
    app->_set_colored(U"\U0001D400бв", 1);  // counted in code points
    EXPECT_EQ(app->txt->accessibleDescription(), "アクセント：2 文字目の б");
}

TEST_F(ReadingTest, EveryButtonHasAJapaneseTooltip) {
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_TRUE(b->toolTip().endsWith(u'。'));
        EXPECT_FALSE(b->accessibleName().isEmpty() && b->text().isEmpty());
    }
}

TEST_F(ReadingTest, TheViewShowsAFrameWhileItHasTheFocus) {
    show_window();
    app->_set_colored(U"слово", 2);
    app->entry->setFocus();
    QCoreApplication::processEvents();
    const QImage without = app->txt->grab().toImage();
    app->txt->setFocus();
    QCoreApplication::processEvents();
    const QImage with = app->txt->grab().toImage();
    const QColor highlight = app->txt->palette().color(QPalette::Highlight);
    // The longest run of the highlight along one of the top rows.
    int framed = 0;
    for (int y = 0; y < 6; ++y) {
        int row = 0;
        for (int x = 0; x < with.width(); ++x)
            if (QColor(with.pixel(x, y)) == highlight) ++row;
        framed = std::max(framed, row);
    }
    EXPECT_GT(framed, with.width() / 2) << "the top edge drawn in the highlight colour";
    EXPECT_NE(with, without);
}

// At the least size the window manager allows, no widget touches the window's sides or
// overlaps another.
TEST_F(ReadingTest, AtItsLeastSizeNothingTouchesTheSidesOrOverlaps) {
    show_window();
    root->resize(root->minimumSizeHint().expandedTo(root->minimumSize()));
    root->layout()->activate();
    QCoreApplication::processEvents();
    std::vector<std::pair<QWidget*, QRect>> placed;
    const QList<QWidget*> widgets{app->entry,
                                  app->btn_fetch,
                                  app->btn_clip_toggle,
                                  app->btn_paste,
                                  app->btn_copy,
                                  app->btn_audio,
                                  app->txt,
                                  app->dictionary_form_label,
                                  app->entry_accented,
                                  app->other_accented_label,
                                  app->history_list,
                                  app->status_line};
    for (QWidget* w : widgets)
        placed.emplace_back(w, QRect(w->mapTo(root.get(), QPoint(0, 0)), w->size()));
    for (const auto& [w, place] : placed) {
        SCOPED_TRACE(w->metaObject()->className() + (" " + w->accessibleName().toStdString()));
        EXPECT_GE(place.left(), 1);
        EXPECT_LE(place.right(), root->width() - 2);
        EXPECT_GE(place.top(), 0);
        EXPECT_LE(place.bottom(), root->height() - 1);
        for (const auto& [other, other_place] : placed)
            if (other != w) {
                EXPECT_FALSE(place.intersects(other_place)) << "overlaps";
            }
    }
}

// An acute over a capital Ї is the highest ink the field shows: it keeps clear of the
// frame's top edge.
TEST_F(ReadingTest, TheAccentedFieldHasRoomAboveItsLetters) {
    show_window();
    app->accented_var.set("Ї\u0301Ї\u0301Ї\u0301");
    app->entry->setFocus();
    QCoreApplication::processEvents();
    const QImage image = app->entry_accented->grab().toImage();
    const QColor base = app->entry_accented->palette().color(QPalette::Base);
    int top_ink = image.height();
    for (int y = 0; y < image.height() && top_ink == image.height(); ++y)
        for (int x = image.width() / 8; x < image.width() / 3; ++x)
            if (QColor(image.pixel(x, y)).lightness() < base.lightness() - 120) {
                top_ink = y;
                break;
            }
    // The frame is the first rows; the ink starts well below them.
    EXPECT_GE(top_ink, 5) << "the acute's top row";
}

}  // namespace
}  // namespace lirvanto::test
