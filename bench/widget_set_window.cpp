// The floor under the program's start-up with its widgets: the program's own start (the
// early font and session-bus work, Qt's translations, the window's faces), the window's
// whole widget set made by the program's own builder, and the program's preparation for a
// lookup once the window is shown. No commands are made and nothing is wired, so what the
// program costs beyond this is its logic. scripts/startup-bench measures it beside the
// program and the bare window.

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

#include "app/commands/lookup_runner.h"
#include "app/startup/early_start.h"
#include "app/startup/qt_platform.h"
#include "app/startup/qt_translations.h"
#include "app/window/fonts.h"
#include "app/window/window_builder.h"
#include "app/window/window_texts.h"
#include "lookup/sources/site_settings.h"

int main(int argc, char** argv) {
    lirvanto::EarlyStart early_start;
    char** qt_argv = lirvanto::qt_arguments(argc, argv);
    QApplication application(argc, qt_argv);
    early_start.connect_session_bus();
    lirvanto::install_qt_japanese();
    early_start.wait_for_fonts();
    lirvanto::set_application_font();
    lirvanto::load_window_faces();
    early_start.wait_for_session_bus();
    QWidget root;
    root.setWindowTitle(lirvanto::texts::window_title(lirvanto::PRIMARY_SITE_LABEL));
    QApplication::setFont(lirvanto::make_font(lirvanto::MAIN_FONT), "QMessageBox");
    root.resize(lirvanto::WINDOW_WIDTH, lirvanto::WINDOW_HEIGHT);
    const lirvanto::WindowWidgets widgets =
        lirvanto::build_window(&root, lirvanto::PRIMARY_SITE_LABEL);
    // The field has the focus at start, as in the program, so it draws its cursor.
    widgets.entry->setFocus();
    root.show();
    lirvanto::prepare_lookup_once_shown(root.windowHandle());
    return application.exec();
}
