#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>

namespace lirvanto::audio {

// The one way back from a pronunciation worker to the window. A worker posts a failure
// from its own thread; the message is shown later on the UI thread, through a queued call
// on `context`. The window closes the sink before it goes away, and a worker that
// finishes after that finds nobody to call.
class ErrorSink {
  public:
    using Show = std::function<void(const QString& description)>;
    // With the technical detail behind the description, for the dialog's details.
    using ShowWithDetail = std::function<void(const QString& description, const QString& detail)>;

    ErrorSink(QObject* context, Show show);
    ErrorSink(QObject* context, ShowWithDetail show);
    ErrorSink(const ErrorSink&) = delete;
    ErrorSink& operator=(const ErrorSink&) = delete;

    // Any thread. Does nothing once the sink is closed.
    void post(const QString& description, const QString& detail = {});

    // UI thread, before `context` is destroyed.
    void close();

  private:
    std::mutex mutex_;
    QObject* context_;  // guarded by mutex_: posting needs it alive
    ShowWithDetail show_;
};

}  // namespace lirvanto::audio
