#include "audio/error_sink.h"

#include <QMetaObject>

#include <utility>

namespace lirvanto::audio {

ErrorSink::ErrorSink(QObject* context, Show show)
    : context_(context),
      show_([show = std::move(show)](const QString& description, const QString&) {
          show(description);
      }) {}

ErrorSink::ErrorSink(QObject* context, ShowWithDetail show)
    : context_(context), show_(std::move(show)) {}

void ErrorSink::post(const QString& description, const QString& detail) {
    // The lock keeps close() and with it the context's destruction from overtaking the
    // post. A call still queued when the context dies is dropped by Qt with it.
    std::lock_guard lock(mutex_);
    if (!context_) return;
    QMetaObject::invokeMethod(
        context_, [show = show_, description, detail] { show(description, detail); },
        Qt::QueuedConnection);
}

void ErrorSink::close() {
    std::lock_guard lock(mutex_);
    context_ = nullptr;
}

}  // namespace lirvanto::audio
