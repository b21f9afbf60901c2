// Starts a program under the X display of $DISPLAY and reports how long it took from
// the start to its first window being mapped, and its resident memory once idle:
//   lirvanto_startup_probe [--idle-ms N] PROGRAM [ARGUMENT...]
// prints "map_ms=12.3 rss_kb=45678".

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int idle_ms = 2000;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--idle-ms") == 0) {
        idle_ms = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: lirvanto_startup_probe [--idle-ms N] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "lirvanto_startup_probe: cannot open the display\n");
        return 2;
    }
    // Every top-level window's mapping shows as a MapNotify on the root window.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[arg], argv + arg);
        _exit(127);
    }
    if (pid < 0) return 2;

    bool mapped = false;
    const auto deadline = start + std::chrono::seconds(20);
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        while (!mapped && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = event.type == MapNotify;
        }
        if (mapped) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 100);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "lirvanto_startup_probe: the program ended before mapping\n");
            return 1;
        }
    }
    const auto end = std::chrono::steady_clock::now();
    if (!mapped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "lirvanto_startup_probe: no window within 20 s\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
    const long rss = resident_kb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    std::printf("map_ms=%.1f rss_kb=%ld\n",
                std::chrono::duration<double, std::milli>(end - start).count(), rss);
    return 0;
}
