// The stressed-word view and the pronunciation button, as the lookup leaves them.
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "app/app_fixture.h"
#include "app/window/button_colours.h"
#include "app/window/qt_text.h"

namespace lirvanto::test {
namespace {

using DisplayTest = AppTest;

// The UTF-16 ranges of the view drawn in red.
std::vector<std::pair<int, int>> red_ranges(const QTextEdit* view) {
    // A fragment is a run of characters with one format, so a single red letter comes out as a
    // range of its own. Positions count from the start of the document in UTF-16 units, with the
    // end excluded.
    std::vector<std::pair<int, int>> ranges;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Text with no colour set has a NoBrush foreground, whose colour says nothing about
            // how it is drawn, so the style is tested first.
            const QBrush brush = fragment.charFormat().foreground();
            if (brush.style() != Qt::NoBrush && brush.color() == QColor(255, 0, 0))
                ranges.emplace_back(fragment.position(), fragment.position() + fragment.length());
        }
    }
    return ranges;
}

// The index counts code points of the UTF-32 word, while the ranges read back count UTF-16 units.
TEST_F(DisplayTest, SetColoredPaintsExactlyTheIndexedLetterRed) {
    const std::u32string long_word(60, U'а');
    struct Case {
        std::u32string plain;
        std::optional<int> index;
        std::vector<std::pair<int, int>> red;  // UTF-16 ranges
    };
    // An index equal to the length, a negative one and none at all must paint nothing. In the case
    // with U+1D400 in front and index 3, the letters before the stressed one take 2 + 1 + 1 units,
    // so the red range starts at 4.
    const Case cases[] = {
        {U"слово", 2, {{2, 3}}},
        {U"слово", 0, {{0, 1}}},
        {U"слово", 4, {{4, 5}}},
        {U"слово", 5, {}},
        {U"слово", -1, {}},
        {U"слово", std::nullopt, {}},
        {U"", 0, {}},
        {U"", std::nullopt, {}},
        // A letter outside the BMP takes two UTF-16 units: those before the stressed letter
        // shift it, and a stressed one is coloured whole.
        {U"\U0001D400слово", 3, {{4, 5}}},
        {U"с\U0001D400ово", 1, {{1, 3}}},
        {long_word, 50, {{50, 51}}},
    };
    // One window for all cases, so that a red letter left over from before would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.plain.size() << " letters, index "
                                          << (c.index ? std::to_string(*c.index) : "none"));
        app->_set_colored(c.plain, c.index);
        EXPECT_EQ(app->txt->toPlainText(), to_qstring(c.plain));
        EXPECT_EQ(red_ranges(app->txt), c.red);
        EXPECT_TRUE(app->txt->isReadOnly());
    }
}

TEST_F(DisplayTest, LongWordWrapsAndTheViewShowsItsBeginning) {
    show_window();
    app->_set_colored(std::u32string(60, U'а'), 0);
    const QTextDocument* doc = app->txt->document();
    // Without this the next check would prove nothing: a word that fits leaves the scroll bar at 0
    // anyway.
    EXPECT_GT(doc->size().height(), app->txt->viewport()->height()) << "the word wraps";
    EXPECT_EQ(app->txt->verticalScrollBar()->value(), 0);
}

TEST_F(DisplayTest, TheViewBreaksAnywhereSoItsOneLineIsFull) {
    show_window();
    // Word boundaries would leave "а " alone on the visible line.
    app->_set_colored(U"а " + std::u32string(80, U'б'), 0);
    const QTextLayout* layout = app->txt->document()->begin().layout();
    // With one line there would be no break to judge, and the width check below would fail for the
    // wrong reason.
    ASSERT_GT(layout->lineCount(), 1);
    const QTextLine first = layout->lineAt(0);
    // A break at the space would give a first line of 2 characters.
    EXPECT_GT(first.textLength(), 20);
    const QFontMetrics metrics(app->txt->font());
    // The line's own width plus one more "б" must exceed the room for text, which is the text
    // width less the margin on both sides.
    EXPECT_GT(first.naturalTextWidth() + metrics.horizontalAdvance(QChar(u'б')),
              app->txt->document()->textWidth() - 2 * app->txt->document()->documentMargin())
        << "no room left for one more letter";
}

TEST_F(DisplayTest, TheAccentedFieldShowsTheBeginningOfALongText) {
    show_window();
    const QString start = QStringLiteral("Шви\u0301дко");
    // The field drawn up to where the start's last letter begins to end.
    const int width = QFontMetrics(app->entry_accented->font()).horizontalAdvance(start);
    // Sets the field's text and returns the left strip of its picture. The height of 1000 is more
    // than the field needs; QImage::copy fills what lies outside the picture with transparent
    // pixels, alike in both strips.
    const auto drawn_start = [&](const QString& text) {
        app->accented_var.set(text);
        return app->entry_accented->grab().toImage().copy(0, 0, width, 1000);
    };
    const QImage alone = drawn_start(start);
    // Were the field scrolled to the end of the text, the strip would show "ж" letters instead of
    // the start.
    const QImage in_long = drawn_start(start + QString(80, u'ж'));
    EXPECT_EQ(in_long, alone) << "the long text is drawn from its first letter on";
    EXPECT_EQ(app->accented_var.get(), start + QString(80, u'ж'));
}

// The button's colour on screen, away from its text, optionally with the pointer on it.
QColor button_colour(QPushButton* b, bool hovered) {
    // Styles take the hover state from this attribute, so setting it by hand spares moving the
    // real pointer. It is cleared after the grab so that later drawings are not hovered.
    b->setAttribute(Qt::WA_UnderMouse, hovered);
    const QImage image = b->grab().toImage();
    b->setAttribute(Qt::WA_UnderMouse, false);
    // Near the left edge and at half height, inside the border and clear of the centred label.
    return image.pixelColor(4, image.height() / 2);
}

TEST_F(DisplayTest, SetAudioSwitchesTheButtonAndRestoresItsNativeLook) {
    const QColor LIGHTGREEN(144, 238, 144);
    QPushButton* b = app->btn_audio;
    // Both native colours are taken before the first _set_audio call, as the reference for the end
    // of the test.
    const QColor native = button_colour(b, false);
    const QColor native_hover = button_colour(b, true);
    // If the native button were already this green, the comparisons below could not tell the two
    // looks apart.
    ASSERT_NE(native, LIGHTGREEN);

    struct Case {
        std::optional<std::string> url;
        bool available;
    };
    // The order matters, since one button goes through the whole list: it is switched on, off and
    // on again, and also goes from one address to another and from one missing address to another.
    // An empty address disables the button as a missing one does, yet audio_url must keep the two
    // apart.
    const Case cases[] = {{SLOVO_AUDIO, true},   {std::nullopt, false},
                          {SLOVO_AUDIO, true},   {std::string(), false},
                          {std::nullopt, false}, {"https://slovnyk.ua/a.mp3", true},
                          {SLOVO_AUDIO, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? "\"" + *c.url + "\"" : "no address");
        app->_set_audio(c.url);
        EXPECT_EQ(app->audio_url, c.url);
        EXPECT_EQ(b->isEnabled(), c.available);
        if (c.available) {
            EXPECT_EQ(b->text(), "🔊 発音（利用可）");
            EXPECT_EQ(button_colour(b, false), LIGHTGREEN);
            // The green has to hold under the pointer too, where a native look could change the
            // colour.
            EXPECT_EQ(button_colour(b, true), LIGHTGREEN);
        } else {
            EXPECT_EQ(b->text(), "🔊 発音 (slovnyk.ua)");
            EXPECT_EQ(b->styleSheet(), "") << "the native look, not a copy of its colour";
            EXPECT_EQ(button_colours(b).background, app->audio_btn_default_bg);
        }
    }
    // The last case left the button green, so this is a real switch back. The pixels are then
    // compared with the first drawings, plain and hovered.
    app->_set_audio(std::nullopt);
    EXPECT_EQ(button_colour(b, false), native);
    EXPECT_EQ(button_colour(b, true), native_hover);
}

}  // namespace
}  // namespace lirvanto::test
