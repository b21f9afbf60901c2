/*
 * Passes rows from the threads that queue them to one detached writer thread, through a
 * process-wide queue under a single mutex. The writer takes the oldest row, releases that mutex
 * and appends through the row's AppendedRows, whose own mutex ties each write to its count. A
 * flush waits on the queue's condition variable until no row is queued or in hand.
 */
#include "app/commands/log_writer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/commands/handler_guard.h"
#include "records/results_log.h"

namespace lirvanto {

namespace {

struct Row {
    // Shared, so the counts outlive their window while a row waits.
    std::shared_ptr<AppendedRows> counted_in;
    std::filesystem::path log;
    std::string input;
    std::string accented;
    std::optional<int> accent_index;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Row> rows;
    // True while a row has left `rows` but its write has not ended; without it a flush could
    // return too early.
    bool writing = false;
    bool started = false;
};

// Never destroyed: the writer thread may outlive main's statics.
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

void write_rows() {
    Queue& q = queue();
    std::unique_lock lock(q.mutex);
    for (;;) {
        q.changed.wait(lock, [&] { return !q.rows.empty(); });
        Row row = std::move(q.rows.front());
        q.rows.pop_front();
        q.writing = true;
        // Queuing a row then never waits for the file.
        lock.unlock();
        run_handler("save_result", [&] {
            row.counted_in->append(row.log, [&] {
                append_result_row(row.log, row.input, row.accented, row.accent_index);
            });
        });
        lock.lock();
        q.writing = false;
        q.changed.notify_all();
    }
}

}  // namespace

void AppendedRows::append(const std::filesystem::path& log, const std::function<void()>& write) {
    std::lock_guard lock(mutex_);
    // A throw here skips the count below.
    write();
    ++counts_[log];
}

void AppendedRows::while_none_is_appended(const std::filesystem::path& log,
                                          const std::function<void(std::uint64_t appended)>& read) {
    // Held throughout `read`, so the count cannot go stale meanwhile; calling append() from `read`
    // would deadlock.
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(log);
    read(it == counts_.end() ? 0 : it->second);
}

void queue_result_row(std::shared_ptr<AppendedRows> counted_in, std::filesystem::path log,
                      std::string input, std::string accented, std::optional<int> accent_index) {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.rows.push_back({std::move(counted_in), std::move(log), std::move(input), std::move(accented),
                      accent_index});
    // Flushes wait here too, so waking just one waiter could miss the writer.
    q.changed.notify_all();
    if (!q.started) {
        // A writer that cannot start throws to the caller; the row stays queued for the
        // next one that does.
        std::thread(write_rows).detach();
        q.started = true;
    }
}

bool flush_result_log(std::chrono::milliseconds budget) {
    Queue& q = queue();
    std::unique_lock lock(q.mutex);
    return q.changed.wait_for(lock, budget, [&] { return q.rows.empty() && !q.writing; });
}

}  // namespace lirvanto
