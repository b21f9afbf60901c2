#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "speech/espeak/speech_error.h"

namespace lirvanto::espeak {

// Writes `mnemonics` as said by the Ukrainian voice to the WAV file `path`
// (`espeak-ng -v uk -w path "[[…]]"`) and waits for it, killing it after TIME_LIMIT_MS.
// nullopt when the file was written; on failure no file is left at `path`. Blocking: for
// a worker thread, never the UI thread.
std::optional<SpeechError> write_wav(const QString& program, const std::string& mnemonics,
                                     const QString& path);

// The same for a headword and its stress index; a word that cannot be said is a failure
// too, and nothing is run for it.
std::optional<SpeechError> write_word_wav(const QString& program, std::u32string_view plain,
                                          std::optional<int> accent_index, const QString& path);

}  // namespace lirvanto::espeak
