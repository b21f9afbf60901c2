#pragma once

#include <QString>

#include <optional>

#include "app/window/text_var.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace lirvanto {

class HistoryList;

class StatusLine;

// Every widget of the window that something changes after it is built, the colours the
// style gave the two coloured buttons, and the texts bound to the two fields. Filled by
// build_window(); the widgets belong to the window.
struct WindowWidgets {
    QWidget* root = nullptr;
    TextVar word_var;      // bound to entry
    TextVar accented_var;  // bound to entry_accented
    QLineEdit* entry = nullptr;
    QPushButton* btn_fetch = nullptr;
    QPushButton* btn_clip_toggle = nullptr;
    QString clip_btn_default_bg;
    std::optional<QString> clip_btn_default_active_bg;
    QPushButton* btn_paste = nullptr;
    QPushButton* btn_copy = nullptr;
    QPushButton* btn_audio = nullptr;
    QString audio_btn_default_bg;
    std::optional<QString> audio_btn_default_active_bg;
    // Says the shown word with espeak-ng, right of the pronunciation button.
    QPushButton* btn_speak = nullptr;
    QTextEdit* txt = nullptr;
    QLineEdit* entry_accented = nullptr;
    QLabel* other_accented_label = nullptr;
    QLabel* dictionary_form_label = nullptr;
    HistoryList* history_list = nullptr;
    // Along the bottom edge: what is under way, or which site gave the result.
    QLabel* status_line = nullptr;
    StatusLine* status = nullptr;  // what status_line says
};

}  // namespace lirvanto
