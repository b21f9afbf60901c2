#pragma once

#include <QProcess>
#include <QString>

#include "speech/ukrainian_phonemes.h"

namespace lirvanto::espeak {

// How long one utterance or one WAV file may take before espeak-ng is killed.
inline constexpr int TIME_LIMIT_MS = 10'000;

// The most of espeak-ng's standard error that is kept for the dialog's details.
inline constexpr qsizetype MAX_DETAILS_BYTES = 16 * 1024;

// A word that could not be spoken or written: the error dialog's Japanese description,
// and espeak-ng's own words (its standard error) for the dialog's details.
struct SpeechError {
    QString description;
    QString details;
};

// What went wrong with a run of espeak-ng, from how it ended. `timed_out` means it was
// killed after TIME_LIMIT_MS. `standard_error` is what it wrote there.
SpeechError describe_missing_program();
SpeechError unspeakable_error(Unspeakable reason);
SpeechError describe_start_failure(const QString& program, const QString& reason);
SpeechError describe_end(QProcess::ExitStatus status, int exit_code, bool timed_out,
                         const QByteArray& standard_error);

// Keeps at most MAX_DETAILS_BYTES of a program's standard error, so that one that writes
// without end cannot fill the memory.
void append_bounded(QByteArray& kept, const QByteArray& more);

}  // namespace lirvanto::espeak
