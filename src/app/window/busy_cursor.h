#pragma once

namespace lirvanto {

// The wait cursor over the whole application while a blocking operation runs on the UI
// thread: set when made, and restored when it goes out of scope, however the scope ends
// (a result, a failure, an exception), or earlier by end().
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Restores the cursor now, say before a dialog the user has to answer.
    void end();

  private:
    bool shown_ = true;
};

}  // namespace lirvanto
