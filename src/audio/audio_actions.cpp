// Placeholder until pronunciation playback is built.
#include "app/lirvanto_app.h"

void LirvantoApp::play_audio() {}
