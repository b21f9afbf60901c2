// Starts a program under the X display of $DISPLAY and reports how long it took from
// the start to its first window being mapped, and its resident memory once idle:
//   lirvanto_startup_probe [--idle-ms N] [--timeout-s N] PROGRAM [ARGUMENT...]
// prints "map_ms=12.3 rss_kb=45678 main_cpu_ms=9.8 faults=2345": besides the time and the
// memory, how long its main thread had been on a processor by the mapping (the time it
// did not spend waiting) and its page faults by then. Whatever blocks (an X server that
// never replies, a program that ignores SIGTERM), the probe ends after --timeout-s seconds
// (60 by default) with the program killed and exit status 3.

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
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The program under measurement, for the overall time-out's handler to kill.
volatile sig_atomic_t child_pid = 0;

extern "C" void on_overall_timeout(int) {
    if (child_pid > 0) kill(child_pid, SIGKILL);
    constexpr char message[] = "lirvanto_startup_probe: overall time-out; the program was killed\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(3);
}

void start_overall_timeout(int seconds) {
    struct sigaction action {};
    action.sa_handler = on_overall_timeout;
    sigaction(SIGALRM, &action, nullptr);
    alarm(static_cast<unsigned>(seconds));
}

// Asks the program to end, and kills it when it has not within a few seconds.
void end_program(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited_ms = 0; waited_ms < 5000; waited_ms += 20) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The main thread's time on a processor so far, in ms: the first field of its schedstat.
double main_thread_cpu_ms(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = -1e6;
    schedstat >> nanoseconds;
    return nanoseconds / 1e6;
}

// Minor and major page faults of the whole process so far: fields 10 and 12 of its stat,
// counted from after the command name, which may hold spaces.
long page_faults(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(text.substr(name_end + 1));
    std::string state;
    long skipped = 0, minor = 0, cminor = 0, major = 0;
    fields >> state;  // field 3
    for (int field = 4; field <= 9; ++field) fields >> skipped;
    fields >> minor >> cminor >> major;  // fields 10, 11, 12
    return fields ? minor + major : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int idle_ms = 2000;
    int timeout_s = 60;
    int arg = 1;
    while (arg + 1 < argc && argv[arg][0] == '-') {
        if (std::strcmp(argv[arg], "--idle-ms") == 0) {
            idle_ms = std::atoi(argv[arg + 1]);
        } else if (std::strcmp(argv[arg], "--timeout-s") == 0) {
            timeout_s = std::atoi(argv[arg + 1]);
        } else {
            break;
        }
        arg += 2;
    }
    if (arg >= argc || timeout_s <= 0) {
        std::fprintf(stderr,
                     "usage: lirvanto_startup_probe [--idle-ms N] [--timeout-s N] PROGRAM "
                     "[ARGUMENT...]\n");
        return 2;
    }
    start_overall_timeout(timeout_s);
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
    child_pid = pid;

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
    const double cpu_ms = mapped ? main_thread_cpu_ms(pid) : 0;
    const long faults = mapped ? page_faults(pid) : 0;
    if (!mapped) {
        end_program(pid);
        std::fprintf(stderr, "lirvanto_startup_probe: no window within 20 s\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
    const long rss = resident_kb(pid);
    end_program(pid);
    XCloseDisplay(display);
    std::printf("map_ms=%.1f rss_kb=%ld main_cpu_ms=%.1f faults=%ld\n",
                std::chrono::duration<double, std::milli>(end - start).count(), rss, cpu_ms,
                faults);
    return 0;
}
