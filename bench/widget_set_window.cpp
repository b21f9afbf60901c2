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
#include "app/program_start.h"
#include "app/window/window_builder.h"
#include "lookup/sources/site_settings.h"

int main(int argc, char** argv) {
    lirvanto::ProgramStart start(argc, argv);
    QWidget root;
    lirvanto::set_up_root_window(&root, lirvanto::PRIMARY_SITE_LABEL);
    const lirvanto::WindowWidgets widgets =
        lirvanto::build_window(&root, lirvanto::PRIMARY_SITE_LABEL);
    // The field has the focus at start, as in the program, so it draws its cursor.
    widgets.entry->setFocus();
    root.show();
    lirvanto::prepare_lookup_once_shown(root.windowHandle());
    return start.application().exec();
}
