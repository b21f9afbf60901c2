#include "audio/worker.h"

#include <QString>

#include <atomic>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "audio/audio_content.h"
#include "audio/error_sink.h"
#include "audio/player.h"
#include "audio/temp_file.h"
#include "lookup/http.h"

namespace lirvanto::audio {

namespace {

std::atomic<int> running_workers{0};

}  // namespace

void _worker(std::string url, std::shared_ptr<ErrorSink> errors) {
    try {
        // A client of its own: the page client belongs to the UI thread's lookups.
        http::Client client;
        // No User-Agent of the program's own: the client sends its identification.
        const http::Response response =
            client.get({std::move(url), std::nullopt, DOWNLOAD_TIMEOUT_S, DOWNLOAD_TIMEOUT_S});
        if (!looks_like_audio(response.body)) throw std::runtime_error("not an audio file");
        start_player(write_temp_audio(response.body));
    } catch (const std::exception& e) {
        errors->post(QString::fromUtf8(e.what()));
    } catch (...) {
        errors->post(QStringLiteral("unexpected failure"));
    }
}

void start_worker(std::string url, std::shared_ptr<ErrorSink> errors) {
    // Counted before the thread exists, so the count never misses a worker about to run.
    running_workers.fetch_add(1);
    try {
        std::thread([url = std::move(url), errors]() mutable {
            _worker(std::move(url), std::move(errors));
            running_workers.fetch_sub(1);
        }).detach();
    } catch (const std::system_error& e) {
        running_workers.fetch_sub(1);
        errors->post(QString::fromUtf8(e.what()));
    }
}

int active_workers() { return running_workers.load(); }

}  // namespace lirvanto::audio
