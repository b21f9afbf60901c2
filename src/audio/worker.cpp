#include "audio/worker.h"

#include <QString>

#include <atomic>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/audio_content.h"
#include "audio/downloaded.h"
#include "audio/error_sink.h"
#include "audio/failure.h"
#include "audio/player.h"
#include "audio/temp_file.h"
#include "lookup/net/http.h"

namespace lirvanto::audio {

namespace {

struct Press {
    std::string url;
    std::shared_ptr<ErrorSink> errors;
};

// The presses waiting for a download slot, and the threads that serve them. Each thread
// takes presses from the front until none is left. Deliberately never destroyed: a thread
// may still be leaving it while the process ends.
struct Queue {
    std::mutex mutex;
    std::deque<Press> waiting;  // guarded by mutex
    int threads = 0;            // guarded by mutex
};

Queue& queue() {
    static Queue* const q = new Queue();
    return *q;
}

std::atomic<int> unfinished_presses{0};

void serve_presses() {
    Queue& q = queue();
    for (;;) {
        std::optional<Press> press;
        {
            std::lock_guard lock(q.mutex);
            if (q.waiting.empty()) {
                --q.threads;
                return;
            }
            press = std::move(q.waiting.front());
            q.waiting.pop_front();
        }
        _worker(press->url, press->errors);
        unfinished_presses.fetch_sub(1);
    }
}

}  // namespace

void _worker(const std::string& url, const std::shared_ptr<ErrorSink>& errors) {
    try {
        // A client of its own: the page client belongs to the lookups.
        http::Client client;
        // No User-Agent of the program's own: the client sends its identification.
        const http::Response response =
            client.get({url, std::nullopt, DOWNLOAD_TIMEOUT_S, DOWNLOAD_TIMEOUT_S});
        if (response.body.size() > MAX_RECORDING_BYTES) {
            throw Failure(Failure::Kind::too_large, {});
        }
        if (!looks_like_audio(response.body)) throw Failure(Failure::Kind::not_audio, {});
        const std::filesystem::path file = write_temp_audio(response.body);
        try {
            start_player(file);
        } catch (...) {
            // Nobody is going to play it: it would only fill the temporary folder.
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            throw;
        }
        remember_download(url, file);
    } catch (...) {
        errors->post(QString::fromStdString(describe_failure(std::current_exception())));
    }
}

void start_worker(std::string url, std::shared_ptr<ErrorSink> errors) {
    // Counted before it is queued, so the count never misses a press about to run.
    unfinished_presses.fetch_add(1);
    Queue& q = queue();
    bool new_thread = false;
    {
        std::lock_guard lock(q.mutex);
        q.waiting.push_back({std::move(url), std::move(errors)});
        if (q.threads < MAX_PARALLEL_DOWNLOADS) {
            ++q.threads;
            new_thread = true;
        }
    }
    if (!new_thread) return;
    try {
        std::thread(serve_presses).detach();
    } catch (const std::system_error&) {
        // Presses still queued are served by a running thread; with none left, nobody will.
        std::vector<Press> orphans;
        {
            std::lock_guard lock(q.mutex);
            if (--q.threads == 0) {
                orphans.assign(std::make_move_iterator(q.waiting.begin()),
                               std::make_move_iterator(q.waiting.end()));
                q.waiting.clear();
            }
        }
        for (Press& press : orphans) {
            press.errors->post(QString::fromStdString(describe_failure(std::current_exception())));
            unfinished_presses.fetch_sub(1);
        }
    }
}

int active_workers() { return unfinished_presses.load(); }

}  // namespace lirvanto::audio
