#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace lirvanto {

// Return and keypad Enter for the whole of `root`, whichever widget has the focus: in
// `history` they look its current row up again, elsewhere they run the lookup. Esc, and
// Tab in the history, leave what is under way for the word field. Also tells when `root`
// is first on the screen. Install it on the application, ahead of every widget.
class WindowKeys : public QObject {
  public:
    struct Actions {
        std::function<void(QKeyEvent*)> look_up;
        std::function<void()> look_up_history_row;
        // Esc: `in_history` when the history has the focus.
        std::function<void(bool in_history)> escape;
        // Tab or Shift+Tab in the history.
        std::function<void(bool backwards)> leave_history;
        std::function<void()> first_shown;
    };

    // `owner`: what the actions act on; the filter goes with it.
    WindowKeys(QObject* owner, QWidget* root, QWidget* history, Actions actions);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handle_key(QWidget* widget, QKeyEvent* key);

    QWidget* root_;
    QWidget* history_;
    Actions actions_;
    bool shown_ = false;
};

}  // namespace lirvanto
