#pragma once

#include <string>

#include "app/commands/anki_export.h"

namespace lirvanto {

// The speech that gives the deck its audio, or none with `no_audio_reason` set (in
// Japanese, for the summary).
SoundMaker export_sound_maker(std::string& no_audio_reason);

}  // namespace lirvanto
