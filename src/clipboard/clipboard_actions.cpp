// Placeholder until the clipboard features are built.
#include "app/lirvanto_app.h"

void LirvantoApp::toggle_clipboard_monitor() {}
void LirvantoApp::_poll_clipboard() {}
void LirvantoApp::paste_from_clipboard() {}
void LirvantoApp::copy_accented_to_clipboard() {}
