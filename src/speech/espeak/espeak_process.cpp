/*
 * Prepares a QProcess for espeak-ng but does not start it, leaving the caller to connect signals
 * or wait.
 */
#include "speech/espeak/espeak_process.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace lirvanto::espeak {

void configure_process(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setProgram(program);
    process.setArguments(arguments);
    // Standard error is not redirected, so it stays readable through the QProcess.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#endif
}

}  // namespace lirvanto::espeak
