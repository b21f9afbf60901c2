#include "audio/player.h"

#include "audio/failure.h"

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#else
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#endif

namespace lirvanto::audio {

const char* player_program() {
#if defined(_WIN32)
    return nullptr;
#elif defined(__APPLE__)
    return "afplay";
#else
    return "xdg-open";
#endif
}

#ifdef _WIN32

// The shell is called from the worker thread itself rather than through Qt's desktop
// services, which are not meant for threads other than the UI thread. The shell asks for
// COM on the calling thread; SEE_MASK_NOASYNC makes it finish its work before this thread
// ends, and SEE_MASK_FLAG_NO_UI keeps its own error boxes off the screen (the window shows
// the failure instead). A null verb is the file's default action, as on a double click.
void start_player(const std::filesystem::path& file) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = nullptr;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExW(&info);
    const DWORD error = started ? 0 : GetLastError();
    if (SUCCEEDED(com)) CoUninitialize();
    if (!started) {
        throw Failure(Failure::Kind::player, "ShellExecuteExW, error " + std::to_string(error));
    }
}

#else

// QProcess::startDetached forks twice, so the player is adopted by init and never
// becomes a zombie of ours, and it reports a program that could not be executed.
void start_player(const std::filesystem::path& file) {
    const QString program = QString::fromLatin1(player_program());
    if (!QProcess::startDetached(program, QStringList{QFile::decodeName(file.c_str())})) {
        throw Failure(Failure::Kind::player, player_program());
    }
}

#endif

}  // namespace lirvanto::audio
