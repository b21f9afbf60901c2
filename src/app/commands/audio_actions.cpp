#include <QMessageBox>
#include <QString>

#include <memory>

#include "app/lirvanto_app.h"
#include "audio/error_sink.h"
#include "audio/worker.h"

void LirvantoApp::play_audio() {
    if (!audio_url || audio_url->empty()) {
        QMessageBox::warning(root, QStringLiteral("警告"),
                             QStringLiteral("この単語の発音データは見つかりませんでした。"));
        return;
    }
    if (!audio_errors_) {
        // Runs on the UI thread, as a queued call on this object.
        audio_errors_ =
            std::make_shared<lirvanto::audio::ErrorSink>(this, [this](const QString& description) {
                QMessageBox::critical(root, QStringLiteral("エラー"),
                                      QStringLiteral("音声を再生できませんでした: ") + description);
            });
    }
    lirvanto::audio::start_worker(*audio_url, audio_errors_);
}
