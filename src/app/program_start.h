#pragma once

#include <QApplication>

#include "app/startup/early_start.h"

namespace lirvanto {

// Qt started as the program starts it: fontconfig and the session bus set up on threads of
// their own while Qt connects to the display, Qt's Japanese translations, the application
// font and the window's faces loaded, all before the first widget. The program and the
// start-up floor it is measured against (bench/) share it, so they cannot drift apart.
class ProgramStart {
  public:
    ProgramStart(int& argc, char** argv);
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    QApplication& application() { return application_; }

  private:
    EarlyStart early_start_;  // first: its threads start before Qt
    QApplication application_;
};

}  // namespace lirvanto
