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
#include <thread>

#include "app/commands/log_writer.h"
#include "lookup/fetch.h"
#include "lookup/net/http.h"
#include "lookup/prepare.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"

namespace lirvanto {

namespace {

std::atomic<int> lookups_in_progress{0};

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
                if (self->current == id) call();
            },
            Qt::QueuedConnection);
    }

    void run(const Job& job) {
        const auto cancelled = [&] { return job.cancel->cancelled(); };
        http::CancelScope scope(job.cancel);
        LookupOutcome outcome;
        try {
            outcome.result = fetch_from_site(Site::primary, job.query, outcome.primary_failure);
            if (!outcome.result && !cancelled()) {
                post(job.id, job.on_fallback);
                outcome.result =
                    fetch_from_site(Site::fallback, job.query, outcome.fallback_failure);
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
            if (job.cancel->cancelled()) continue;
            ++lookups_in_progress;
            lock.unlock();
            // A lookup that starts before the preparation is done waits for it.
            prepare_lookup();
            run(job);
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
        s.worker_started = true;
        std::thread([state = state_] { state->work(); }).detach();
    }
    std::lock_guard lock(s.mutex);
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

int end_process_if_lookup_running(int rc) {
    flush_result_log();
    if (!lookup_in_progress()) return rc;
    // The program writes through stdio only (no iostream objects are built at start).
    std::fflush(nullptr);
    std::_Exit(rc);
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
    std::thread([] {
        prepare_lookup();
        // The warm-up's buffers are freed by now; their pages go back to the system
        // instead of staying with this thread's heap for the life of the process.
        trim_freed_heap();
        --lookups_in_progress;
    }).detach();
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
