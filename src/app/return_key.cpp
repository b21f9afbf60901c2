// Return and keypad Enter run the lookup for the whole window; Esc cancels a running one.
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "app/handler_guard.h"
#include "app/lirvanto_app.h"

// Watching the application's events, ahead of any widget, is what makes one press one
// lookup: the key is consumed here, so the word field never also emits returnPressed and
// no button ever also takes it as a click. Dialogs are windows of their own and keep
// their keys.
bool LirvantoApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && _lookup_running()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != root) return QObject::eventFilter(watched, event);
        _cancel_lookup();
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != root) return QObject::eventFilter(watched, event);
    // One press, one lookup: holding the key down would replace one lookup after another.
    if (!key->isAutoRepeat()) lirvanto::run_handler("fetch_word", [this, key] { fetch_word(key); });
    return true;
}
