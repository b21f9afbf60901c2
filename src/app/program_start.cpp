/*
 * Loads Qt's translations while any font and session bus threads run.
 */
#include "app/program_start.h"

#include "app/startup/qt_platform.h"
#include "app/startup/qt_translations.h"
#include "app/window/fonts.h"

namespace lirvanto {

// argc is passed by reference, so QApplication sees the count qt_arguments updates.
ProgramStart::ProgramStart(int& argc, char** argv) : application_(argc, qt_arguments(argc, argv)) {
    early_start_.connect_session_bus();
    install_qt_japanese();
    early_start_.wait_for_fonts();
    set_application_font();
    load_window_faces();
    early_start_.wait_for_session_bus();
}

}  // namespace lirvanto
