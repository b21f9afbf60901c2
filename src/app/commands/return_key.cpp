// Return and keypad Enter run the lookup for the whole window; in the history they look
// the selected row up again. Esc cancels a running lookup.
#include "app/commands/return_key.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

#include "app/commands/handler_guard.h"

namespace lirvanto {

WindowKeys::WindowKeys(QObject* owner, QWidget* root, QWidget* history, Actions actions)
    : QObject(owner), root_(root), history_(history), actions_(std::move(actions)) {}

// Watching the application's events, ahead of any widget, is what makes one press one
// lookup: the key is consumed here, so the word field never also emits returnPressed and
// no button ever also takes it as a click. Dialogs are windows of their own and keep
// their keys.
bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (!shown_ && event->type() == QEvent::Expose && root_->windowHandle() &&
        watched == root_->windowHandle() && root_->windowHandle()->isExposed()) {
        shown_ = true;
        actions_.first_shown();
    }
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != root_) return QObject::eventFilter(watched, event);
    return handle_key(widget, static_cast<QKeyEvent*>(event)) ||
           QObject::eventFilter(watched, event);
}

bool WindowKeys::handle_key(QWidget* widget, QKeyEvent* key) {
    const bool in_history = widget == history_ || widget->parentWidget() == history_;
    if (key->key() == Qt::Key_Escape) {
        run_handler("escape", [&] { actions_.escape(in_history); });
        return true;
    }
    if (in_history && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        actions_.leave_history(key->key() == Qt::Key_Backtab);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // One press, one lookup: holding the key down would replace one lookup after another.
    if (key->isAutoRepeat()) return true;
    if (in_history)
        run_handler("fetch_word", actions_.look_up_history_row);
    else
        run_handler("fetch_word", [this, key] { actions_.look_up(key); });
    return true;
}

}  // namespace lirvanto
