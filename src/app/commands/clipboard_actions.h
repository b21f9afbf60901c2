#pragma once

#include <functional>

#include "app/commands/app_state.h"
#include "app/window/window_widgets.h"

class QObject;
class QTimer;

namespace lirvanto {

// The monitor's one pending poll: restarted on each turn-on, so toggling quickly can
// never leave two poll chains running. Set up on the first start, together with the
// watch that ends a wait for a silent clipboard owner: a new owner may answer.
class ClipboardPoll {
  public:
    ClipboardPoll(QObject* owner, AppState& state, std::function<void()> poll);
    void start(int ms);

  private:
    QObject* owner_;
    AppState& s_;
    std::function<void()> poll_;
    QTimer* timer_ = nullptr;
};

void toggle_clipboard_monitor(WindowWidgets& w, AppState& s, ClipboardPoll& poll);
void poll_clipboard(WindowWidgets& w, AppState& s, ClipboardPoll& poll);
// Puts the clipboard's first word into the word field; true when there was one, and the
// caller looks it up. Otherwise the user has been told why not.
bool paste_from_clipboard(WindowWidgets& w, AppState& s);
void copy_accented_to_clipboard(WindowWidgets& w, AppState& s);

}  // namespace lirvanto
