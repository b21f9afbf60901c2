// Takes the CLIPBOARD selection and never answers a request for it, as a program that
// hangs does: every SelectionRequest is logged to standard output ("request TARGET")
// and left unanswered. READY_FILE is created once the selection is owned. Exits when
// another program takes the selection over.
//
// usage: lirvanto_e2e_silent_clipboard_owner READY_FILE
#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s READY_FILE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "silent_clipboard_owner: cannot open the display\n");
        return 1;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window) {
        std::fprintf(stderr, "silent_clipboard_owner: cannot take the clipboard\n");
        return 1;
    }
    if (std::FILE* ready = std::fopen(argv[1], "w")) std::fclose(ready);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            char* target = XGetAtomName(display, event.xselectionrequest.target);
            std::printf("request %s\n", target ? target : "?");
            std::fflush(stdout);
            if (target) XFree(target);
        } else if (event.type == SelectionClear) {
            std::printf("lost the clipboard\n");
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
