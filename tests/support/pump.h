#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>

namespace lirvanto::test {

// Runs the event loop until `done` holds or `limit` has passed; returns `done()`.
template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

}  // namespace lirvanto::test
