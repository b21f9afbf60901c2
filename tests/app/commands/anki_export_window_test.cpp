// The Anki export from the window: Ctrl+E and the history's menu open the save dialog,
// the export runs behind a progress dialog that can cancel it, and the end is told in a
// dialog.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QStandardPaths>

#include "app/app_fixture.h"
#include "app/window/history_list.h"
#include "app/commands/anki_export_dialog.h"

namespace lirvanto::test {
namespace {

// Three rows cover both outcomes of an export. The first two carry a U+0301 mark and an index; the
// third has no mark and an empty index, so it is the one counted as skipped. The index is the
// zero-based place of the stressed letter: in "сло́во" it is 2, since с is 0, л is 1 and о is 2.
const std::string LOG =
    "\xEF\xBB\xBFInput,Accented(U+0301),AccentIndex\r\n"
    "слово,сло\u0301во,2\r\nруки,рука\u0301,3\r\nbad,bad,\r\n";

class AnkiExportWindowTest : public AppTest {
  protected:
    AnkiExportCommand* command() const { return root->findChild<AnkiExportCommand*>(); }

    // Runs `action` and closes the save dialog it opens; gives the file it offered.
    std::optional<QString> offered_file(const std::function<void()>& action) {
        // No value means that no dialog ever came up, while an empty string means one that offered
        // no file, so callers can tell the two apart.
        std::optional<QString> offered;
        QTimer watcher;
        watcher.setInterval(10);
        // The action must not return before its dialog has closed, because the watcher lives only
        // as long as this call. It has to be running before the action starts, since the dialog
        // then holds up the line after it.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            const QStringList files = dialog->selectedFiles();
            offered = files.isEmpty() ? QString() : files.front();
            // Rejecting answers the dialog without choosing a file, so no export starts from here.
            dialog->reject();
        });
        watcher.start();
        action();
        return offered;
    }
};

TEST_F(AnkiExportWindowTest, CtrlEAndTheHistoryMenuOfferTheDatedFileInDocuments) {
    show_window();
    // The documents folder, or the home folder where there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = QDir(documents).exists() ? documents : QDir::homePath();
    const QString expected = QDir(folder).filePath(default_anki_file_name(QDate::currentDate()));
    // A fixed date with a one-digit month and day shows that both are padded to two digits.
    EXPECT_EQ(default_anki_file_name(QDate(2026, 3, 7)), "lirvanto-2026-03-07.apkg");

    // From the word field, which would take Ctrl+E for the end of its line.
    app->entry->setFocus();
    // The key press proves something only if the field really has the focus by then, and focus may
    // arrive some events later.
    ASSERT_TRUE(wait_for([&] { return app->entry->hasFocus(); }));
    const auto from_key =
        offered_file([&] { press_key(root->windowHandle(), Qt::Key_E, Qt::ControlModifier); });
    ASSERT_TRUE(from_key.has_value());
    EXPECT_EQ(QFileInfo(*from_key).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());

    // From the history's menu, even with no row under the pointer.
    std::vector<QString> items;
    QTimer menu_watcher;
    menu_watcher.setInterval(10);
    QObject::connect(&menu_watcher, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The timer keeps ticking while the save dialog is open, so a filled list marks the menu
        // as already handled and keeps the action from being triggered twice.
        if (!menu || !items.empty()) return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) items.push_back(action->text());
        for (QAction* action : menu->actions()) {
            if (action->text() == anki_export_action_text()) {
                // Making the entry active and sending Return triggers it as a user at the keyboard
                // would, with no need for its position on screen.
                menu->setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            }
        }
    });
    menu_watcher.start();
    const auto from_menu =
        offered_file([&] { emit app->history_list->customContextMenuRequested(QPoint(5, 5)); });
    EXPECT_EQ(items, std::vector<QString>{"Anki 用に書き出す…"});
    EXPECT_TRUE(from_menu.has_value());
    // Both dialogs were rejected, so merely offering a name must not have created the file.
    EXPECT_FALSE(std::filesystem::exists(QFileInfo(expected).absoluteFilePath().toStdString()));
}

TEST_F(AnkiExportWindowTest, SaysWhatWasWrittenOrWhyNothingWas) {
    write_bytes(log_path(), LOG);
    show_window();
    // An empty maker stands for a machine without speech. The export still runs, and the reason
    // given here comes back in brackets in the closing dialog.
    command()->set_sound_maker({}, "テスト");
    const std::filesystem::path target = std::filesystem::current_path() / "deck.apkg";
    const auto done = run_answering_dialog([&] {
        command()->start(target);
        ASSERT_TRUE(wait_for([&] { return !command()->running(); }, 30000));
        // This leaves time for a closing dialog that appears only after running() has turned
        // false.
        pump(50);
    });
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->title, "Anki 用に書き出す…");
    EXPECT_TRUE(done->text.contains("ノート: 2 語、読み飛ばした行: 1 行"))
        << done->text.toStdString();
    EXPECT_TRUE(done->text.contains("音声: なし（テスト）")) << done->text.toStdString();
    EXPECT_TRUE(std::filesystem::exists(target));
    // The export only reads the log: its byte order mark, line ends and skipped row must all be as
    // they were.
    EXPECT_EQ(log_bytes(), LOG);

    const auto failed = run_answering_dialog([&] {
        // The folder "missing" was never made, so the deck cannot be written there. Using the same
        // command again also shows that it can be started anew after a finished run.
        command()->start(std::filesystem::current_path() / "missing" / "deck.apkg");
        ASSERT_TRUE(wait_for([&] { return !command()->running(); }, 30000));
        pump(50);
    });
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->title, "エラー");
    EXPECT_EQ(failed->icon, QMessageBox::Critical);
    EXPECT_TRUE(failed->text.contains("に書き込めませんでした")) << failed->text.toStdString();
}

TEST_F(AnkiExportWindowTest, CancelInTheProgressDialogLeavesNoFile) {
    write_bytes(log_path(), LOG);
    show_window();
    // Holds the sound maker inside its first note until the test lets go. It is atomic because the
    // maker waits on it while this thread goes on handling the window.
    std::atomic<bool> release{false};
    command()->set_sound_maker(
        [&](const anki::AnkiNote& note) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::vector<anki::Sound>{{{}, "RIFF" + note.word, "wav"}};
        },
        "");
    const std::filesystem::path target = std::filesystem::current_path() / "deck.apkg";
    bool told = false;
    QObject::connect(command(), &AnkiExportCommand::finished, [&] { told = true; });
    command()->start(target);
    QProgressDialog* progress = nullptr;
    // The progress dialog may appear late or with another label first, so wait until it speaks of
    // sounds. From then on the held maker keeps the count at 0 of 2.
    ASSERT_TRUE(wait_for([&] {
        progress = root->findChild<QProgressDialog*>();
        return progress && progress->isVisible() && progress->labelText().contains("音声");
    }));
    EXPECT_TRUE(progress->labelText().contains("0 / 2 語")) << progress->labelText().toStdString();
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "キャンセル");
    // Cancel must come before the release. The other way round, the two short notes could be done
    // and the deck written before the click. Without the release the maker would never return.
    cancel->click();
    release = true;
    ASSERT_TRUE(wait_for([&] { return !command()->running(); }, 30000));
    pump(50);
    // A cancelled run ends quietly: no finished signal and no dialog.
    EXPECT_FALSE(told);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        names.push_back(entry.path().filename().string());
    // Only the log is left, so neither the deck nor a half-written helper file stays behind.
    EXPECT_EQ(names, std::vector<std::string>{"results_slovnyk.csv"});
}

}  // namespace
}  // namespace lirvanto::test
