#pragma once

#include <string_view>

namespace lirvanto::audio {

// Whether a downloaded body is recognisably a recording: an ID3 tag, two consecutive MPEG
// audio frames, or the Ogg, RIFF/WAVE, FLAC or MP4/M4A signature. The player is chosen by
// the desktop, which may sniff the content rather than trust the ".mp3" name, so anything
// else (an error page, a script) must never reach it.
bool looks_like_audio(std::string_view body);

}  // namespace lirvanto::audio
