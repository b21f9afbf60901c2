#pragma once

#include <memory>

#include "app/commands/app_state.h"
#include "app/window/window_widgets.h"

class QObject;

namespace lirvanto::audio {
class ErrorSink;
}

namespace lirvanto {

// The pronunciation button's command. Workers hand their failures back to the thread of
// `ui`, until this goes away.
class AudioActions {
  public:
    AudioActions(QObject* ui, WindowWidgets& widgets, AppState& state);
    ~AudioActions();
    AudioActions(const AudioActions&) = delete;
    AudioActions& operator=(const AudioActions&) = delete;

    void play_audio();

  private:
    QObject* ui_;
    WindowWidgets& w_;
    AppState& s_;
    std::shared_ptr<audio::ErrorSink> errors_;
};

}  // namespace lirvanto
