// Contrast measured on the window as drawn, in a light, a dark and a mid-grey palette:
// the coloured buttons' text, the red letter and the muted word on the view, the band.
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTextEdit>

#include "app/app_fixture.h"
#include "app/palettes.h"
#include "app/window/contrast.h"

namespace lirvanto::test {
namespace {

const std::string RUKY_PAGE =
    "<html><body><b>РУК<span class=\"nagolos\">А</span></b>, -и, <i>ж.</i></body></html>";

// The palette of a dark theme whose field backgrounds are mid-grey: red reads badly there.
QPalette grey_palette() {
    QPalette p = dark_palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Base, QColor(0x80, 0x80, 0x80));
    return p;
}

struct Drawn {
    QColor background;  // the colour most pixels have
    QImage image;
};

Drawn draw(QWidget* widget) {
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QMap<QRgb, int> counts;
    // Inside the frame: the border is no background.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) ++counts[image.pixel(x, y)];
    QRgb most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(most)) most = it.key();
    return {QColor(most), image};
}

// The text's colour: of the pixels inside the frame that are not `except`, the one that
// stands out most from the background (a glyph's core, not its anti-aliased edge).
QColor text_colour(const Drawn& drawn, std::optional<QColor> except = std::nullopt) {
    QColor best = drawn.background;
    for (int y = 3; y < drawn.image.height() - 3; ++y)
        for (int x = 3; x < drawn.image.width() - 3; ++x) {
            const QColor c(drawn.image.pixel(x, y));
            if (except && contrast_ratio(c, *except) < 1.3) continue;
            if (contrast_ratio(c, drawn.background) > contrast_ratio(best, drawn.background))
                best = c;
        }
    return best;
}

bool has_pixel(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour) return true;
    return false;
}

class ContrastTest : public AppTest {
  protected:
    FakeSites sites;
};

TEST_F(ContrastTest, TheProgramsOwnColoursReachAAInEveryPalette) {
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"));
    sites.set_primary("слово", SLOVO_PAGE);
    sites.set_primary("руки", RUKY_PAGE);
    show_window();
    app->toggle_clipboard_monitor();
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"light", light_palette()}, {"dark", dark_palette()}, {"grey", grey_palette()}};
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.name);
        const PaletteScope scope(p.palette);
        // The word muted under the previous palette takes this one's background.
        const QColor base = p.palette.color(QPalette::Active, QPalette::Base);
        if (contrast_ratio(QColor(255, 0, 0), base) >= 3.0) {
            EXPECT_EQ(draw(app->txt).background, base);
        }
        app->word_var.set("слово");
        lookup();
        for (QPushButton* green : {app->btn_clip_toggle, app->btn_audio}) {
            SCOPED_TRACE(green->text().toStdString());
            const Drawn drawn = draw(green);
            EXPECT_EQ(drawn.background, QColor(144, 238, 144)) << "light green";
            EXPECT_GE(contrast_ratio(text_colour(drawn), drawn.background), 4.5);
        }
        const Drawn view = draw(app->txt);
        EXPECT_TRUE(has_pixel(view.image, QColor(255, 0, 0))) << "the red stays RGB 255, 0, 0";
        EXPECT_GE(contrast_ratio(QColor(255, 0, 0), view.background), 3.0)
            << view.background.name().toStdString();
        EXPECT_GE(contrast_ratio(text_colour(view, QColor(255, 0, 0)), view.background), 4.5);

        app->word_var.set("руки");
        lookup();
        const Drawn muted = draw(app->txt);
        const QColor muted_text = text_colour(muted, QColor(255, 0, 0));
        EXPECT_GE(contrast_ratio(muted_text, muted.background), 3.0) << "the muted word";
        EXPECT_LT(contrast_ratio(muted_text, muted.background),
                  contrast_ratio(text_colour(view, QColor(255, 0, 0)), view.background))
            << "muted is fainter";
        const Drawn band = draw(app->dictionary_form_label);
        EXPECT_GE(contrast_ratio(text_colour(band), band.background), 4.5);
    }
}

}  // namespace
}  // namespace lirvanto::test
