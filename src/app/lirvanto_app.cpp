// Placeholder until the window is built.
#include "app/lirvanto_app.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "audio/error_sink.h"

LirvantoApp::LirvantoApp(QWidget* root_window) : QObject(root_window), root(root_window) {
    auto* layout = new QVBoxLayout(root);
    entry = new QLineEdit(root);
    btn_clip_toggle = new QPushButton("Clipboard: OFF", root);
    btn_audio = new QPushButton(root);
    txt = new QTextEdit(root);
    entry_accented = new QLineEdit(root);
    for (QWidget* w : {static_cast<QWidget*>(entry), static_cast<QWidget*>(btn_clip_toggle),
                       static_cast<QWidget*>(btn_audio), static_cast<QWidget*>(txt),
                       static_cast<QWidget*>(entry_accented)})
        layout->addWidget(w);
    word_var.bind(entry);
    accented_var.bind(entry_accented);
    clipboard_poll_timer_ = new QTimer(this);
}

LirvantoApp::~LirvantoApp() {
    if (audio_errors_) audio_errors_->close();
}

void LirvantoApp::_set_colored(const std::u32string&, std::optional<int>) {}
void LirvantoApp::_set_audio(const std::optional<std::string>& url) { audio_url = url; }
void LirvantoApp::fetch_word(QKeyEvent*) {}
void LirvantoApp::save_result(const QString&, const std::u32string&, std::optional<int>) {}
