// Probes how a window answers, as a desktop would see it.
//
// usage: lirvanto_e2e_window_probe ping WINDOW_ID
//          sends _NET_WM_PING and prints the milliseconds until the answer; fails when
//          none comes within 5 s
//        lirvanto_e2e_window_probe cover WINDOW_ID MILLISECONDS
//          lays a magenta window exactly over it for that long, then takes it away, so
//          that the window has to draw itself again
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

int ping(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom net_wm_ping = XInternAtom(display, "_NET_WM_PING", False);
    // The answer goes to the root window, as to a window manager.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(net_wm_ping);
    event.xclient.data.l[1] = 4242;  // the timestamp the answer carries back
    event.xclient.data.l[2] = static_cast<long>(window);
    const auto sent = Clock::now();
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const auto deadline = sent + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent got;
            XNextEvent(display, &got);
            if (got.type == ClientMessage && got.xclient.message_type == protocols &&
                static_cast<Atom>(got.xclient.data.l[0]) == net_wm_ping &&
                got.xclient.data.l[1] == 4242) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
                std::printf("%lld\n", static_cast<long long>(ms.count()));
                return 0;
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 10);
    }
    std::fprintf(stderr, "window_probe: no answer to the ping within 5 s\n");
    return 1;
}

int cover(Display* display, Window window, int ms) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XSetWindowAttributes settings{};
    settings.override_redirect = True;
    settings.background_pixel = 0xFF00FF;
    const Window lid = XCreateWindow(display, DefaultRootWindow(display), x, y, attributes.width,
                                     attributes.height, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &settings);
    XMapRaised(display, lid);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    XDestroyWindow(display, lid);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool is_ping = argc == 3 && std::strcmp(argv[1], "ping") == 0;
    const bool is_cover = argc == 4 && std::strcmp(argv[1], "cover") == 0;
    if (!is_ping && !is_cover) {
        std::fprintf(stderr, "usage: %s ping WINDOW_ID | cover WINDOW_ID MILLISECONDS\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_probe: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    const int rc = is_ping ? ping(display, window) : cover(display, window, std::atoi(argv[3]));
    XCloseDisplay(display);
    return rc;
}
