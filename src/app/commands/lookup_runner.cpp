#include "app/commands/lookup_runner.h"

#include <QEvent>
#include <QMetaObject>
#include <QWindow>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "app/commands/handler_guard.h"
#include "app/commands/log_writer.h"
#include "audio/worker.h"
#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/prepare.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"

namespace lirvanto {

namespace {

std::atomic<int> lookups_in_progress{0};
std::atomic<bool> first_lookup_done{false};
std::atomic<bool> preparation_done{false};

void guard_exit_paths_once(std::atomic<bool>& done) {
    if (!done.exchange(true)) guard_exit_paths();
}

struct Job {
    std::uint64_t id;
    std::u32string query;
    std::shared_ptr<http::Cancellation> cancel;
    std::function<void()> on_fallback;
    std::function<void(LookupOutcome)> on_done;
};

}  // namespace

struct LookupRunner::State : std::enable_shared_from_this<LookupRunner::State> {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool closed = false;
    QObject* ui = nullptr;  // cleared, under the mutex, before the receiver goes
    // Touched on the UI thread only.
    std::uint64_t next_id = 0;
    std::uint64_t current = 0;  // the running lookup, whose calls are still wanted; 0: none
    bool worker_started = false;
    std::shared_ptr<http::Cancellation> current_cancel;

    // Hands `call` to the UI thread; there it runs only while lookup `id` is still the
    // wanted one.
    void post(std::uint64_t id, std::function<void()> call) {
        std::lock_guard lock(mutex);
        if (!ui) return;
        QMetaObject::invokeMethod(
            ui,
            [self = shared_from_this(), id, call = std::move(call)] {
                // Queued calls run outside any handler: nothing they throw may reach Qt.
                if (self->current == id) run_handler("fetch_word", call);
            },
            Qt::QueuedConnection);
    }

    void run(const Job& job) {
        const auto cancelled = [&] { return job.cancel->cancelled(); };
        http::CancelScope scope(job.cancel);
        LookupOutcome outcome;
        try {
            outcome.result = fetch_from_primary_dictionary(job.query);
            if (!outcome.result && !cancelled()) {
                post(job.id, job.on_fallback);
                outcome.result = fetch_from_fallback_dictionary(job.query);
            }
        } catch (const http::Cancelled&) {
            return;
        } catch (const std::exception& e) {
            outcome.result.reset();
            outcome.error = e.what();
        } catch (...) {
            outcome.result.reset();
            outcome.error = "unknown error";
        }
        if (cancelled()) return;
        post(job.id, [on_done = job.on_done, outcome = std::move(outcome)]() mutable {
            on_done(std::move(outcome));
        });
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return closed || !jobs.empty(); });
            if (jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            if (job.cancel->cancelled()) {
                --lookups_in_progress;
                continue;
            }
            lock.unlock();
            // A lookup that starts before the preparation is done waits for it.
            prepare_lookup();
            run(job);
            // What this first lookup set up is torn down, at exit, after the guard.
            guard_exit_paths_once(first_lookup_done);
            lock.lock();
            --lookups_in_progress;
        }
    }
};

LookupRunner::LookupRunner(QObject* ui) : state_(std::make_shared<State>()) { state_->ui = ui; }

LookupRunner::~LookupRunner() {
    cancel();
    std::lock_guard lock(state_->mutex);
    state_->ui = nullptr;
    state_->closed = true;
    state_->wake.notify_all();
}

void LookupRunner::start(std::u32string query, std::function<void()> on_fallback,
                         std::function<void(LookupOutcome)> on_done) {
    cancel();
    State& s = *state_;
    s.current = ++s.next_id;
    s.current_cancel = std::make_shared<http::Cancellation>();
    // The worker starts with the first lookup, not with the window: its stack and its
    // start-up are no part of the window's. It keeps the state alive and ends once the
    // runner is gone and its last job is over; nothing ever waits for it.
    if (!s.worker_started) {
        try {
            std::thread([state = state_] { state->work(); }).detach();
            s.worker_started = true;
        } catch (const std::system_error& e) {
            // This lookup fails; the next one tries again.
            const std::string why = std::string("the lookup worker could not start: ") + e.what();
            std::fprintf(stderr, "lirvanto: %s\n", why.c_str());
            s.post(s.current, [on_done = std::move(on_done), why] {
                on_done(LookupOutcome{std::nullopt, why});
            });
            return;
        }
    }
    std::lock_guard lock(s.mutex);
    // Counted from here, on this thread: an exit right after the start sees it.
    ++lookups_in_progress;
    s.jobs.push_back({s.current, std::move(query), s.current_cancel, std::move(on_fallback),
                      std::move(on_done)});
    s.wake.notify_all();
}

void LookupRunner::cancel() {
    State& s = *state_;
    s.current = 0;
    if (s.current_cancel) s.current_cancel->cancel();
    s.current_cancel.reset();
}

bool LookupRunner::running() const { return state_->current != 0; }

// Its outcome was the lookup's last call.
void LookupRunner::finished() { state_->current = 0; }

bool lookup_in_progress() { return lookups_in_progress.load() > 0; }

namespace {

// What the process ends with when exit() comes from elsewhere than main (Qt ends the
// process with exit(1) when the display's connection breaks), until main has its own.
std::atomic<int> exit_code{1};

// Writes the rows still queued, once, within the exit's budget.
void flush_rows_once() {
    static std::once_flag once;
    std::call_once(once, [] { flush_result_log(); });
}

// While a lookup or a download may be inside the network libraries, the process ends here
// rather than run the static destructors and library clean-ups under its feet.
void end_if_a_worker_runs() {
    flush_rows_once();
    if (!lookup_in_progress() && audio::active_workers() == 0) return;
    // The program writes through stdio only (no iostream objects are built at start).
    std::fflush(nullptr);
    std::_Exit(exit_code.load());
}

}  // namespace

void guard_exit_paths() {
    // exit() runs the handlers last registered first: registered again once more of the
    // libraries are set up, the guard still runs before their clean-ups.
    std::atexit(end_if_a_worker_runs);
}

int end_process_if_lookup_running(int rc) {
    exit_code.store(rc);
    end_if_a_worker_runs();
    return rc;
}

namespace {

void trim_freed_heap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void prepare_in_background() {
    // Counted as a lookup: the process must not tear libcurl down under it.
    ++lookups_in_progress;
    try {
        std::thread([] {
            prepare_lookup();
            // libcurl and OpenSSL are set up now, with their own clean-ups.
            guard_exit_paths_once(preparation_done);
            // The warm-up's buffers are freed by now; their pages go back to the system
            // instead of staying with this thread's heap for the life of the process.
            trim_freed_heap();
            --lookups_in_progress;
        }).detach();
    } catch (const std::system_error& e) {
        // The first lookup then prepares on its own worker.
        --lookups_in_progress;
        std::fprintf(stderr, "lirvanto: the lookup could not be prepared: %s\n", e.what());
    }
}

// Starts the preparation at the window's first exposure, then gets out of the way.
class PrepareWhenExposed : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            window->removeEventFilter(this);
            prepare_in_background();
            deleteLater();
        }
        return false;
    }
};

}  // namespace

void prepare_lookup_once_shown(QObject* root_window) {
    auto* window = qobject_cast<QWindow*>(root_window);
    if (!window) {
        prepare_in_background();
        return;
    }
    window->installEventFilter(new PrepareWhenExposed(window));
}

}  // namespace lirvanto
