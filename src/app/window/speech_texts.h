#pragma once

#include <QKeySequence>
#include <QString>

// The texts of speaking a word: the button, its tooltips and the history's menu item.
namespace lirvanto::texts {

// Ctrl+P ("P" for pronounce: the window has nothing to print); ⌘P on macOS.
inline QKeySequence speak_shortcut() { return QKeySequence(Qt::CTRL | Qt::Key_P); }

inline QString speak_button() { return QStringLiteral("🗣 読み上げ"); }
inline QString speak_tooltip() {
    return QStringLiteral("単語をアクセントの位置どおりに読み上げます（%1）。")
        .arg(speak_shortcut().toString(QKeySequence::NativeText));
}
inline QString speak_menu() { return QStringLiteral("読み上げ"); }
inline QString espeak_needed() { return QStringLiteral("読み上げには espeak-ng が必要です。"); }

}  // namespace lirvanto::texts
