#include "app/commands/anki_sounds.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <charconv>
#include <memory>
#include <optional>

#include "lookup/text/text.h"
#include "speech/espeak/espeak_program.h"
#include "speech/espeak/wav_writer.h"

namespace lirvanto {

namespace {

// The note's stress index, or none for one that is not a number.
std::optional<int> index_of(const std::string& text) {
    int index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return index;
}

// The WAV files of one export, in a temporary folder that goes with the last copy of
// the maker, once the package has been written.
struct SpokenFiles {
    QTemporaryDir dir{QDir::temp().filePath(QStringLiteral("lirvanto-anki-XXXXXX"))};
    std::atomic<unsigned> next{0};
};

}  // namespace

SoundMaker export_sound_maker(std::string& no_audio_reason) {
    const std::optional<QString> program = espeak::find_espeak_program();
    if (!program) {
        no_audio_reason = "読み上げには espeak-ng が必要です。";
        return {};
    }
    auto files = std::make_shared<SpokenFiles>();
    if (!files->dir.isValid()) {
        no_audio_reason = "音声の一時フォルダーを作れませんでした";
        return {};
    }
    // Called from several threads at once: each call runs its own espeak-ng.
    return [program = *program, files](const anki::AnkiNote& note) -> std::vector<anki::Sound> {
        const QString path =
            files->dir.filePath(QStringLiteral("word-%1.wav").arg(files->next.fetch_add(1)));
        if (espeak::write_word_wav(program, utf8_to_u32(note.plain), index_of(note.index), path))
            return {};
        return {{std::filesystem::path(path.toStdU16String()), {}, "wav"}};
    };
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
