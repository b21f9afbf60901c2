#include "app/commands/anki_sounds.h"

namespace lirvanto {

SoundMaker export_sound_maker(std::string& no_audio_reason) {
    no_audio_reason = "この版には音声合成がありません";
    return {};
}

}  // namespace lirvanto
