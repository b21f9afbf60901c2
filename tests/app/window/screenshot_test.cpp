// Pictures of the window for the documentation, made only when LIRVANTO_SCREENSHOT_DIR
// names a folder: light and dark, the dictionary-form band and the history, at scale 1
// and 2.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "app/app_fixture.h"
#include "app/palettes.h"

namespace lirvanto::test {
namespace {

const std::string RUKY_PAGE =
    "<html><body><b>РУК<span class=\"nagolos\">А</span></b>, -и, <i>ж.</i></body></html>";

class ScreenshotTest : public AppTest {
  protected:
    void SetUp() override {
        dir_ = qEnvironmentVariable("LIRVANTO_SCREENSHOT_DIR");
        if (dir_.isEmpty()) GTEST_SKIP() << "LIRVANTO_SCREENSHOT_DIR is not set";
        AppTest::SetUp();
        sites.set_primary("слово", SLOVO_PAGE);
        sites.set_primary("руки", RUKY_PAGE);
        sites.set_primary("замок",
                          "<html><body><b>з<span class=\"nagolos\">а</span>мок</b></body></html>");
    }

    void TearDown() override {
        if (!dir_.isEmpty()) AppTest::TearDown();
    }

    void save(const QString& name, qreal scale) {
        QCoreApplication::processEvents();
        QPixmap picture(root->size() * scale);
        picture.setDevicePixelRatio(scale);
        root->render(&picture);
        ASSERT_TRUE(picture.save(QDir(dir_).filePath(name)));
    }

    FakeSites sites;

  private:
    QString dir_;
};

TEST_F(ScreenshotTest, LightAndDarkWithTheDictionaryFormAndTheHistory) {
    show_window();
    save("history-empty.png", 1);
    app->word_var.set("слово");
    lookup();
    save("screenshot.png", 1);
    // A lookup under way: the old result muted, the status line naming the site.
    sites.set_delay("замок", 1500);
    app->word_var.set("замок");
    app->fetch_word();
    pump(200);
    save("lookup-running.png", 1);
    finish_lookup();
    for (const char* word : {"руки"}) {
        app->word_var.set(QString::fromUtf8(word));
        lookup();
    }
    save("history.png", 1);
    for (const bool dark : {false, true}) {
        const PaletteScope palette(dark ? dark_palette() : light_palette());
        for (const int scale : {1, 2})
            save(QStringLiteral("window-%1-x%2.png").arg(dark ? "dark" : "light").arg(scale),
                 scale);
    }
}

}  // namespace
}  // namespace lirvanto::test
