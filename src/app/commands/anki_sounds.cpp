#include "app/commands/anki_sounds.h"

namespace lirvanto {

SoundMaker export_sound_maker(std::string& no_audio_reason) {
    no_audio_reason = "この版には音声合成がありません";
    return {};
}

SoundMaker with_recordings(SoundMaker speech, RecordingFiles recordings) {
    if (recordings.empty()) return speech;
    return [speech = std::move(speech),
            recordings = std::move(recordings)](const anki::AnkiNote& note) {
        std::vector<anki::Sound> sounds;
        const auto recording = recordings.find(note.word);
        std::error_code error;
        // The temporary folder may have been cleared since.
        if (recording != recordings.end() &&
            std::filesystem::is_regular_file(recording->second, error))
            sounds.push_back({recording->second, {}, "mp3"});
        if (speech) {
            std::vector<anki::Sound> spoken = speech(note);
            sounds.insert(sounds.end(), spoken.begin(), spoken.end());
        }
        return sounds;
    };
}

}  // namespace lirvanto
