#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QListWidget;
class QWidget;

namespace lirvanto {

// Return and keypad Enter for the whole of `root`, whichever widget has the focus: in
// `history` they look its current row up again, elsewhere they run the lookup. Esc
// cancels a running lookup. Also tells when `root` is first on the screen. Install it on
// the application, ahead of every widget.
class WindowKeys : public QObject {
  public:
    struct Actions {
        std::function<void(QKeyEvent*)> look_up;
        std::function<void()> look_up_history_row;
        std::function<bool()> lookup_running;
        std::function<void()> cancel_lookup;
        std::function<void()> first_shown;
    };

    // `owner`: what the actions act on; the filter goes with it.
    WindowKeys(QObject* owner, QWidget* root, QListWidget* history, Actions actions);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handle_key(QWidget* widget, QKeyEvent* key);

    QWidget* root_;
    QListWidget* history_;
    Actions actions_;
    bool shown_ = false;
};

}  // namespace lirvanto
