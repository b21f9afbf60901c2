/*
 * Finds the espeak-ng executable, trying PATH first and a short per-platform list of install
 * folders second.
 */
#include "speech/espeak/espeak_program.h"

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

namespace lirvanto::espeak {

QStringList usual_install_places() {
    QStringList places;
#if defined(Q_OS_WIN)
    // Two of these variables can hold the same folder; the duplicate only costs a second look. An
    // unset variable adds nothing.
    for (const char* root : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString folder = qEnvironmentVariable(root);
        if (!folder.isEmpty()) places << QDir(folder).filePath(QStringLiteral("eSpeak NG"));
    }
#elif defined(Q_OS_MACOS)
    places << QStringLiteral("/opt/homebrew/bin") << QStringLiteral("/usr/local/bin")
           << QStringLiteral("/opt/local/bin");
#endif
    return places;
}

std::optional<QString> find_espeak_program() {
    const QString name = QString::fromLatin1(PROGRAM_NAME);
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        const QStringList places = usual_install_places();
        // Given an empty list, findExecutable would search PATH again, hence the check.
        if (!places.isEmpty()) found = QStandardPaths::findExecutable(name, places);
    }
    if (found.isEmpty()) return std::nullopt;
    return found;
}

}  // namespace lirvanto::espeak
