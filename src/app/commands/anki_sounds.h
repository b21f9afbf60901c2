#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "app/commands/anki_export.h"

namespace lirvanto {

// The speech that gives the deck its audio, or none with `no_audio_reason` set (in
// Japanese, for the summary).
SoundMaker export_sound_maker(std::string& no_audio_reason);

// Recordings this run downloaded, by the accented form they were downloaded for.
using RecordingFiles = std::map<std::string, std::filesystem::path>;

// `speech`'s sounds (when there is speech), after the note's downloaded recording where
// there is one that is still on disk; no maker when there is neither.
SoundMaker with_recordings(SoundMaker speech, RecordingFiles recordings);

}  // namespace lirvanto
