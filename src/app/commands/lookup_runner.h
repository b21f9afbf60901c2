#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// How a lookup on the worker ended, when it was not cancelled.
struct LookupOutcome {
    std::optional<LookupResult> result;  // absent: neither source found the stress
    std::optional<std::string> error;    // a failure outside the page requests
};

// Runs the two sources for one word at a time on a worker thread of its own, so that the
// window keeps drawing and taking input while a site takes its time. What the worker
// finds comes back to the thread of `ui` as a queued call; only the newest lookup's
// calls are ever made, and none once the runner is gone.
class LookupRunner {
  public:
    explicit LookupRunner(QObject* ui);
    ~LookupRunner();
    LookupRunner(const LookupRunner&) = delete;
    LookupRunner& operator=(const LookupRunner&) = delete;

    // Cancels the running lookup, if any, and starts one for `query`. `on_fallback` is
    // called when the primary site had nothing and the fallback is asked; `on_done` once,
    // with the outcome.
    void start(std::u32string query, std::function<void()> on_fallback,
               std::function<void(LookupOutcome)> on_done);
    // The running lookup's request is cancelled and none of its calls is made.
    void cancel();
    // A lookup was started and has neither ended nor been cancelled.
    bool running() const;
    // The outcome has been handed over: the lookup is no longer running.
    void finished();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

// Whether some worker is inside a lookup now, asking a site or reading its page.
bool lookup_in_progress();

// Called by the entry point with the event loop's result once the window is closed: the
// rows of lookups that had finished are written, then, while a lookup or a download is
// still running, the process ends at once with `rc` instead of running its static
// destructors and library clean-up under the worker's feet. Otherwise it returns `rc`.
int end_process_if_lookup_running(int rc);

// Does the same for an exit() from anywhere else, as Qt's own when the display is lost
// (then with 1). Called by the entry point before the event loop runs.
void guard_exit_paths();

// Prepares the lookup (libcurl, its CA store, the parser) on a thread of its own once
// `root` has been shown on the screen, so that start-up never waits for it.
void prepare_lookup_once_shown(QObject* root_window);

}  // namespace lirvanto
