#include <QWidget>
#include <QWindow>

#include "app/commands/anki_command_line.h"
#include "app/commands/lookup_runner.h"
#include "app/lirvanto_app.h"
#include "app/program_start.h"
#include "audio/shutdown.h"

int main(int argc, char** argv) {
    // An option runs without a display, before anything of the window starts.
    if (lirvanto::has_command_line_request(argc, argv))
        return lirvanto::run_command_line(argc, argv);
    lirvanto::ProgramStart start(argc, argv);
    QWidget root;
    LirvantoApp app(&root);
    // Shown at once: nothing of the network, the CA store or the charset converters is
    // loaded before the first lookup.
    root.show();
    // Once the window is on the screen, the lookup is made ready in the background.
    lirvanto::prepare_lookup_once_shown(root.windowHandle());
    lirvanto::guard_exit_paths();
    const int rc = lirvanto::end_process_if_lookup_running(start.application().exec());
    return lirvanto::audio::end_process_if_workers_running(rc);
}
