/*
 * Turns the ways a speech attempt can fail into a SpeechError, whose Japanese descriptions share
 * one opening phrase. The functions keep no state: callers collect standard error through
 * append_bounded and pass it to describe_end once the run is over.
 */
#include "speech/espeak/speech_error.h"

namespace lirvanto::espeak {

namespace {

QString prefixed(const char* reason) {
    return QStringLiteral("読み上げできませんでした: ") + QString::fromUtf8(reason);
}

// espeak-ng's own message when the Ukrainian voice (espeak-ng-data) is not installed.
bool says_voice_missing(const QByteArray& standard_error) {
    return standard_error.contains("voice does not exist");
}

}  // namespace

SpeechError describe_missing_program() {
    return {prefixed("espeak-ng が見つかりません"), QString()};
}

SpeechError unspeakable_error(Unspeakable reason) {
    const std::string_view text = lirvanto::describe_unspeakable(reason);
    return {QStringLiteral("読み上げできませんでした: ") +
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
            QString()};
}

SpeechError describe_start_failure(const QString& program, const QString& reason) {
    return {prefixed("espeak-ng を起動できませんでした"), program + QStringLiteral(": ") + reason};
}

SpeechError describe_end(QProcess::ExitStatus status, int exit_code, bool timed_out,
                         const QByteArray& standard_error) {
    const QString details = QString::fromUtf8(standard_error).trimmed();
    // Tested first because a killed process can also report CrashExit, which would hide the
    // timeout.
    if (timed_out) {
        return {prefixed("espeak-ng が 10 秒たっても終わらないため止めました"), details};
    }
    if (status == QProcess::CrashExit) return {prefixed("espeak-ng が異常終了しました"), details};
    // Must come before the general exit code message, which would otherwise cover this case.
    if (says_voice_missing(standard_error)) {
        return {prefixed("espeak-ng にウクライナ語の音声がありません（espeak-ng-data を入れて"
                         "ください）"),
                details};
    }
    // A normal exit with code 0 also ends up here, so the caller decides whether the run failed.
    return {prefixed("espeak-ng がエラーで終了しました（終了コード ") + QString::number(exit_code) +
                QStringLiteral("）"),
            details};
}

void append_bounded(QByteArray& kept, const QByteArray& more) {
    // With 16,000 bytes kept, room is 384, so a 1,000-byte piece adds only its first 384.
    const qsizetype room = MAX_DETAILS_BYTES - kept.size();
    if (room > 0) kept.append(more.left(room));
}

}  // namespace lirvanto::espeak
