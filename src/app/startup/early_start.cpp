#include "app/startup/early_start.h"

#include <QtGlobal>

#include <system_error>

#ifdef LIRVANTO_EARLY_FONTCONFIG
#include <fontconfig/fontconfig.h>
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
#ifdef LIRVANTO_EARLY_FONTCONFIG
    // There Qt's font database is fontconfig's, and Qt links the same library, so calling
    // it loads nothing new. fontconfig sets its configuration up once, atomically, for
    // whichever thread asks first; Qt's later FcInit() finds it made.
    fonts_ = start_thread(&FcInit);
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
