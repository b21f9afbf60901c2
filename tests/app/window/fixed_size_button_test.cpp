// The fixed-size buttons paint their labels from the layouts kept when they were sized:
// pixel for pixel what the style draws for the same button, in each state they show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStyle>

#include "app/window/fixed_size_button.h"
#include "app/window/fonts.h"
#include "app/window/layout.h"
#include "app/window/speech_texts.h"
#include "app/window/window_texts.h"

namespace lirvanto::test {
namespace {

struct Label {
    const char* name;
    FontSpec font;
    QStringList texts;
};

// The window's buttons and every text each one shows.
std::vector<Label> window_labels() {
    return {{"fetch", BUTTON_FONT, {texts::fetch_button()}},
            {"clipboard", SMALL_FONT, {texts::clipboard_off(), texts::clipboard_on()}},
            {"paste", SMALL_FONT, {texts::paste_button()}},
            {"copy", SMALL_FONT, {texts::copy_button()}},
            {"audio", SMALL_FONT, {texts::audio_button("slovnyk.ua"), texts::audio_available()}},
            {"speak", SMALL_FONT, {texts::speak_button()}}};
}

// The same button as the style alone draws it.
QImage drawn_by_style(const FixedSizeButton& button) {
    QPushButton twin(button.text());
    twin.setFont(button.font());
    twin.setFixedSize(button.size());
    twin.setEnabled(button.isEnabled());
    twin.setDown(button.isDown());
    return twin.grab().toImage();
}

TEST(FixedSizeButtonTest, PaintsEachTextAsTheStyleDoesInEveryState) {
    if (QApplication::style()->name() != QLatin1String("fusion"))
        GTEST_SKIP() << "the kept labels are drawn only under Fusion";
    for (const Label& label : window_labels()) {
        SCOPED_TRACE(label.name);
        FixedSizeButton* button = make_button(label.texts[0], label.font);
        const std::unique_ptr<FixedSizeButton> owner(button);
        size_button_row({{button, label.texts}});
        for (const QString& text : label.texts) {
            button->setText(text);
            for (const auto& [enabled, down] :
                 {std::pair{true, false}, {true, true}, {false, false}}) {
                SCOPED_TRACE(text.toStdString() + (enabled ? "" : ", disabled") +
                             (down ? ", pressed" : ""));
                button->setEnabled(enabled);
                button->setDown(down);
                // Twice: the first paint of a text not shown at the sizing lays it out.
                for (int paint = 0; paint < 2; ++paint)
                    EXPECT_EQ(button->grab().toImage(), drawn_by_style(*button))
                        << "paint " << paint;
            }
        }
    }
}

TEST(FixedSizeButtonTest, ATextItWasNotSizedForIsDrawnByTheStyle) {
    FixedSizeButton* button = make_button(texts::paste_button(), SMALL_FONT);
    const std::unique_ptr<FixedSizeButton> owner(button);
    size_button_row({{button, {texts::paste_button()}}});
    button->setText(QStringLiteral("&Other 別"));
    EXPECT_EQ(button->grab().toImage(), drawn_by_style(*button));
    // A new font drops the kept layouts; the next paint lays the text out in it.
    button->setText(texts::paste_button());
    button->setFont(make_font(BUTTON_FONT));
    EXPECT_EQ(button->grab().toImage(), drawn_by_style(*button));
}

}  // namespace
}  // namespace lirvanto::test
