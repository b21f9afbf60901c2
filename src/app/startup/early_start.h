#pragma once

#include <thread>

namespace lirvanto {

// Start-up work that needs no window, run on threads of its own while the UI thread makes
// the application object and the window's fonts, so that the first frame does not wait
// for it. Lives in main() through the start-up; both threads have ended once the wait_for
// calls return, and the destructor waits for any still running.
class EarlyStart {
  public:
    // Starts fontconfig reading its configuration and font caches (5–7 ms here), which
    // Qt's font database would do on the UI thread when the first font is resolved. Made
    // before the application object, which this needs none of.
    EarlyStart();
    ~EarlyStart();
    EarlyStart(const EarlyStart&) = delete;
    EarlyStart& operator=(const EarlyStart&) = delete;

    // Starts connecting to the session bus. Qt's accessibility bridge makes that
    // connection on the UI thread, and waits for it, when the first widget text is set;
    // with no bus running, D-Bus first tries to start one, which takes about 3 ms.
    // Needs the application object.
    void connect_session_bus();

    // Waits for the font configuration: before the first font is resolved.
    void wait_for_fonts();
    // Waits for the session bus connection: before the first widget.
    void wait_for_session_bus();

  private:
    std::thread fonts_;
    std::thread session_bus_;
};

}  // namespace lirvanto
