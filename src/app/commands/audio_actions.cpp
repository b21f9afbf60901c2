#include "app/commands/audio_actions.h"

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "app/window/dialogs.h"
#include "app/window/status_line.h"
#include "app/window/window_texts.h"
#include "audio/error_sink.h"
#include "audio/worker.h"

namespace lirvanto {

namespace {

// How often the window looks whether the downloads have ended.
constexpr int DOWNLOAD_WATCH_MS = 100;

}  // namespace

AudioActions::AudioActions(QObject* ui, WindowWidgets& widgets, AppState& state)
    : ui_(ui), w_(widgets), s_(state) {}

AudioActions::~AudioActions() {
    if (errors_) errors_->close();
}

void AudioActions::play_audio() {
    if (!s_.audio_url || s_.audio_url->empty()) {
        QMessageBox::warning(w_.root, texts::warning_title(),
                             QStringLiteral("この単語の発音データは見つかりませんでした。"));
        return;
    }
    if (!errors_) {
        // Runs on the UI thread, as a queued call on `ui`.
        errors_ = std::make_shared<audio::ErrorSink>(ui_, [this](const QString& description,
                                                                 const QString& detail) {
            show_message(w_.root, QMessageBox::Critical, texts::error_title(),
                         QStringLiteral("音声を再生できませんでした: ") + description, {}, detail);
        });
    }
    audio::start_worker(*s_.audio_url, errors_);
    show_download();
}

// The status line says so while any recording downloads, so that a slow one does not
// look like a press that did nothing.
void AudioActions::show_download() {
    w_.status->set_downloading(true);
    if (!download_watch_) {
        download_watch_ = new QTimer(ui_);
        download_watch_->setInterval(DOWNLOAD_WATCH_MS);
        QObject::connect(download_watch_, &QTimer::timeout, ui_, [this] {
            if (audio::active_workers() > 0) return;
            download_watch_->stop();
            w_.status->set_downloading(false);
        });
    }
    download_watch_->start();
}

}  // namespace lirvanto
