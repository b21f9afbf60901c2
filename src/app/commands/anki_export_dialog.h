#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/commands/anki_export.h"
#include "app/commands/anki_sounds.h"

class QProgressDialog;
class QWidget;

namespace lirvanto {

// The menu item, and the title of the export's dialogs.
QString anki_export_action_text();
// The name the save dialog offers: lirvanto-YYYY-MM-DD.apkg.
QString default_anki_file_name(const QDate& day);

// "Anki 用に書き出す…" in the window: asks where to, then writes the whole results log
// as an Anki deck off the UI thread, with a progress dialog that can cancel it, and says
// at the end what was written or, as "エラー", why nothing was. Ctrl+E anywhere in the
// window starts it too. Lives as long as `window`; closing the window cancels a running
// export and waits for it.
class AnkiExportCommand : public QObject {
    Q_OBJECT

  public:
    explicit AnkiExportCommand(QWidget* window);
    ~AnkiExportCommand() override;

    // Asks for the file in a save dialog, then starts.
    void ask_and_start();
    // Starts writing `target`; does nothing while an export runs.
    void start(const std::filesystem::path& target);
    bool running() const { return worker_.joinable(); }

    // Where the recordings this run downloaded are, asked for at each start.
    void set_recordings(std::function<RecordingFiles()> recordings);
    // For the tests: the sounds each export uses, instead of the speech's own.
    void set_sound_maker(SoundMaker maker, std::string no_audio_reason);

  signals:
    // The export has ended, and its dialog has been shown (not after a cancel).
    void finished(bool ok);

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void show_progress(const AnkiExportProgress& progress);
    void end(const AnkiExportResult& result);

    QWidget* window_;
    QProgressDialog* progress_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    std::function<RecordingFiles()> recordings_;
    std::optional<std::pair<SoundMaker, std::string>> sounds_for_tests_;
};

}  // namespace lirvanto
