/*
 * Runs espeak-ng to write one word to a WAV file, blocking until it ends. A headword is first
 * turned into mnemonics, which write_wav passes to a process of its own; run_to_end watches over
 * that process. A clean exit is not enough: the file must also be long enough to hold sound, and a
 * failed run leaves none behind.
 */
#include "speech/espeak/wav_writer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>

#include "speech/espeak/espeak_process.h"
#include "speech/ukrainian_phonemes.h"

namespace lirvanto::espeak {

namespace {

// A RIFF header alone is 44 bytes: a file no longer than that holds no sound.
constexpr qint64 WAV_HEADER_BYTES = 44;

std::optional<SpeechError> run_to_end(QProcess& process) {
    process.start();
    if (!process.waitForStarted()) {
        return describe_start_failure(process.program(), process.errorString());
    }
    QByteArray standard_error;
    bool timed_out = false;
    QDeadlineTimer deadline(TIME_LIMIT_MS);
    // Waiting in short slices lets standard error be drained and the deadline checked while the
    // program runs.
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            timed_out = true;
            process.kill();
            // Waits for the killed process to end, so its last output and exit status can be read
            // below.
            process.waitForFinished();
            break;
        }
        // With 40 ms left the wait is 40 ms, not 100, so the deadline is not overshot.
        process.waitForFinished(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
        append_bounded(standard_error, process.readAllStandardError());
    }
    // Picks up what arrived after the loop's last read.
    append_bounded(standard_error, process.readAllStandardError());
    if (timed_out || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return describe_end(process.exitStatus(), process.exitCode(), timed_out, standard_error);
    }
    return std::nullopt;
}

}  // namespace

std::optional<SpeechError> write_wav(const QString& program, const std::string& mnemonics,
                                     const QString& path) {
    QProcess process;
    configure_process(process, program,
                      QStringList{QStringLiteral("-v"), QStringLiteral("uk"), QStringLiteral("-w"),
                                  path, QString::fromStdString(espeak_phoneme_input(mnemonics))});
    std::optional<SpeechError> error = run_to_end(process);
    // A missing file has size 0 here, so it fails this check too.
    if (!error && QFileInfo(path).size() <= WAV_HEADER_BYTES) {
        error = SpeechError{QStringLiteral("読み上げできませんでした: WAV ファイルに音声が書かれ"
                                           "ませんでした"),
                            path};
    }
    // This also runs when the program never started, so a file already at the path is removed then
    // too.
    if (error) QFile::remove(path);
    return error;
}

std::optional<SpeechError> write_word_wav(const QString& program, std::u32string_view plain,
                                          std::optional<int> accent_index, const QString& path) {
    const SpokenForm spoken = ukrainian_phonemes(plain, accent_index);
    if (!spoken.speakable()) return unspeakable_error(*spoken.unspeakable);
    return write_wav(program, spoken.mnemonics, path);
}

}  // namespace lirvanto::espeak
