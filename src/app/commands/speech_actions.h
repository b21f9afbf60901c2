#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>

#include "app/commands/app_state.h"
#include "app/window/window_widgets.h"
#include "lookup/sources/lookup_result.h"

namespace lirvanto {

namespace espeak {
class Speaker;
}

// Saying words with espeak-ng: the shown word (the speak button and Ctrl+P), one of its
// other stresses, or a history row. One word at a time; a failure is shown as the error
// dialog with espeak-ng's own words in its details. Nothing of it runs before the window
// is on the screen: the program is looked for then, off the UI thread, and the speaker
// is made at the first word.
class SpeechActions {
  public:
    SpeechActions(WindowWidgets& widgets, AppState& state);
    ~SpeechActions();
    SpeechActions(const SpeechActions&) = delete;
    SpeechActions& operator=(const SpeechActions&) = delete;

    // Looks for espeak-ng on a thread of its own, once; the answer reaches set_program()
    // on the UI thread.
    void find_program();
    void set_program(std::optional<QString> program);

    void speak_shown();
    void speak_other_accented(std::size_t index);
    void speak(const LookupResult& result);
    bool can_speak(const LookupResult& result) const;
    // Stops the word being said, if any: a new lookup, or the window closing.
    void stop();

  private:
    void speak_mnemonics(const std::string& mnemonics);
    void show_failure(const QString& description, const QString& details);

    WindowWidgets& w_;
    AppState& s_;
    // The search's answer comes back as a queued call on this.
    QObject context_;
    std::thread search_;
    std::unique_ptr<espeak::Speaker> speaker_;
};

}  // namespace lirvanto
