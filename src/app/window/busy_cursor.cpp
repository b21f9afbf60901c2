/*
 * Pairs one override cursor with one restore.
 */
#include "app/window/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lirvanto {

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { end(); }

void BusyCursor::end() {
    // Qt stacks override cursors: a second restore, from the destructor after end(), could pop
    // another's.
    if (!shown_) return;
    shown_ = false;
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace lirvanto
