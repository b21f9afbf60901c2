/*
 * Plays the current recording on a worker and shows its failures in a message box on the UI
 * thread.
 */
#include "app/commands/audio_actions.h"

#include <QMessageBox>
#include <QString>

#include "app/window/window_texts.h"
#include "audio/error_sink.h"
#include "audio/worker.h"

namespace lirvanto {

AudioActions::AudioActions(QObject* ui, WindowWidgets& widgets, AppState& state)
    : ui_(ui), w_(widgets), s_(state) {}

AudioActions::~AudioActions() {
    // Workers share the sink and may outlast this object, whose pointer the callback holds.
    if (errors_) errors_->close();
}

void AudioActions::play_audio() {
    if (!s_.audio_url || s_.audio_url->empty()) {
        QMessageBox::warning(w_.root, texts::warning_title(),
                             QStringLiteral("この単語の発音データは見つかりませんでした。"));
        return;
    }
    // Made at the first playback, then shared by all later ones.
    if (!errors_) {
        // Runs on the UI thread, as a queued call on `ui`.
        errors_ = std::make_shared<audio::ErrorSink>(ui_, [this](const QString& description) {
            QMessageBox::critical(w_.root, texts::error_title(),
                                  QStringLiteral("音声を再生できませんでした: ") + description);
        });
    }
    audio::start_worker(*s_.audio_url, errors_);
}

}  // namespace lirvanto
