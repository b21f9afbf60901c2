#include "app/startup/early_start.h"

#include <QtGlobal>

#include <system_error>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <dlfcn.h>
#endif
#ifdef LIRVANTO_EARLY_SESSION_BUS
#include <QDBusConnection>
#endif

namespace lirvanto {

namespace {

// A thread for `work`, or none when the system has no thread to give: the work is then
// done where it would have been without this, by Qt on the UI thread.
template <typename Work>
std::thread start_thread(Work work) {
    try {
        return std::thread(work);
    } catch (const std::system_error&) {
        return {};
    }
}

void join(std::thread& thread) {
    if (thread.joinable()) thread.join();
}

}  // namespace

EarlyStart::EarlyStart() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // There Qt's font database is fontconfig's, and the library came in with Qt's own.
    // fontconfig sets its configuration up once, atomically, for whichever thread asks
    // first; Qt's later FcInit() finds it made.
    using FcInitFunction = int (*)();
    if (auto fc_init = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit")))
        fonts_ = start_thread(fc_init);
#endif
}

EarlyStart::~EarlyStart() {
    join(fonts_);
    join(session_bus_);
}

void EarlyStart::connect_session_bus() {
#ifdef LIRVANTO_EARLY_SESSION_BUS
    // Qt keeps the connection, or the failure to make one, for the bridge's own call.
    session_bus_ = start_thread([] { (void)QDBusConnection::sessionBus(); });
#endif
}

void EarlyStart::wait_for_fonts() { join(fonts_); }

void EarlyStart::wait_for_session_bus() { join(session_bus_); }

}  // namespace lirvanto
