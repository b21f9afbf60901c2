// Return and keypad Enter run the lookup for the whole window; in the history they look
// the selected row up again. Esc cancels a running lookup.
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QWidget>
#include <QWindow>

#include "app/commands/handler_guard.h"
#include "app/lirvanto_app.h"

// Watching the application's events, ahead of any widget, is what makes one press one
// lookup: the key is consumed here, so the word field never also emits returnPressed and
// no button ever also takes it as a click. Dialogs are windows of their own and keep
// their keys.
bool LirvantoApp::eventFilter(QObject* watched, QEvent* event) {
    // The history reads the log once the window is on the screen, so that reading it
    // never holds the window up.
    if (!history_log_requested_ && event->type() == QEvent::Expose && root->windowHandle() &&
        watched == root->windowHandle() && root->windowHandle()->isExposed())
        _start_reading_history_log();
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool cancel = key->key() == Qt::Key_Escape && _lookup_running();
    if (!cancel && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != root) return QObject::eventFilter(watched, event);
    if (cancel) {
        _cancel_lookup();
        return true;
    }
    // In the history, the key looks the selected row's word up again.
    if (widget == history_list || widget->parentWidget() == history_list) {
        if (!key->isAutoRepeat())
            lirvanto::run_handler("fetch_word",
                                  [this] { _look_up_history_row(history_list->currentRow()); });
        return true;
    }
    // One press, one lookup: holding the key down would replace one lookup after another.
    if (!key->isAutoRepeat()) lirvanto::run_handler("fetch_word", [this, key] { fetch_word(key); });
    return true;
}
