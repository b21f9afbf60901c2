// Qt's own texts in the window: the fields' context menus and the dialogs' buttons.
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>
#include <QTranslator>

#include <algorithm>

#include "app/app_fixture.h"
#include "app/startup/qt_translations.h"

namespace lirvanto::test {
namespace {

// The texts of the menu a right click on `widget` opens, without their shortcuts.
QStringList context_menu(QWidget* widget) {
    const QPoint at = widget->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    // sendEvent returns once the handler has run; the menu it popped up is then still open and is
    // the active popup.
    QCoreApplication::sendEvent(widget, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded and an empty list returned.
        ADD_FAILURE() << "no menu opened";
        return {};
    }
    QStringList texts;
    // Qt puts the shortcut after a tab: "&Undo", a tab and "Ctrl+Z" give "&Undo".
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);
    // Closed after the texts are copied, so that the next call does not find this menu as the
    // active popup.
    menu->close();
    return texts;
}

// Kana and the common kanji lie above U+3000, Latin and Cyrillic below it. One such character is
// enough: "コピー(&C)" passes, "&Undo" does not.
bool has_japanese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

class QtTranslationsTest : public AppTest {
  protected:
    // The translator is installed application-wide, so it is taken out before it is deleted and
    // before the base class tears down. It stays null when a test installed none.
    void TearDown() override {
        if (translator_) {
            QCoreApplication::removeTranslator(translator_);
            delete translator_;
        }
        AppTest::TearDown();
    }
    QTranslator* translator_ = nullptr;
};

TEST_F(QtTranslationsTest, ContextMenusAndDialogButtonsAreJapanese) {
    translator_ = install_qt_japanese();
    ASSERT_TRUE(translator_) << "qtbase_ja in " << qt_translations_directory().toStdString();
    show_window();
    app->word_var.set("слово");
    app->accented_var.set("сло\u0301во");
    app->_set_colored(U"слово", 2);

    // Each list names some of the menu's entries, not the whole menu. For the text view the event
    // goes to the viewport, the widget that receives the mouse in a scroll area.
    const std::pair<QWidget*, QStringList> menus[] = {
        {app->entry, {"元に戻す(&U)", "貼り付け(&P)", "すべてを選択"}},
        {app->entry_accented, {"切り取り(&T)", "コピー(&C)", "削除"}},
        {app->txt->viewport(), {"コピー(&C)", "すべてを選択"}}};
    for (const auto& [widget, some] : menus) {
        const QStringList texts = context_menu(widget);
        SCOPED_TRACE(texts.join(" | ").toStdString());
        ASSERT_FALSE(texts.isEmpty());
        // Catches an entry left in English even when it is not in the list of expected texts.
        for (const QString& text : texts) EXPECT_TRUE(has_japanese(text));
        for (const QString& text : some) EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    }

    // The box is not shown: its standard buttons get their texts when they are created, with the
    // translator already installed.
    QMessageBox box(QMessageBox::Warning, "警告", "", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "キャンセル");
}

// An empty directory stands in for a Qt without the Japanese file: the install returns null. The
// English menu also shows that no translator is left over from another test in the same run.
TEST_F(QtTranslationsTest, WithoutTheTranslationQtStaysEnglish) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    translator_ = install_qt_japanese(empty.path());
    EXPECT_EQ(translator_, nullptr);
    show_window();
    app->word_var.set("слово");
    EXPECT_TRUE(context_menu(app->entry).contains("&Undo"));
}

}  // namespace
}  // namespace lirvanto::test
