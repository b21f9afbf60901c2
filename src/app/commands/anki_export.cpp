/*
 * Turns the results log into an Anki package in fixed stages: read the log, select notes, make
 * their sounds on several threads, then hand notes and sounds to the package writer. Sounds are
 * matched to notes by index throughout. A failure or cancellation returns early with a message for
 * the user, and the result is marked ok only after the writer reports no error.
 */
#include "app/commands/anki_export.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "app/commands/anki_module.h"
#include "records/history_log.h"

namespace lirvanto {

namespace {

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Takes an errno value: a missing log and an oversized one get their own message, and other errors
// share the general one.
std::string log_error(const std::filesystem::path& log, int error) {
    const std::string name = log.filename().string();
    if (error == ENOENT) return "結果ログ " + name + " が見つかりません。";
    if (error == EFBIG) return "結果ログ " + name + " が大きすぎるため読み込めませんでした。";
    return "結果ログ " + name + " を読み込めませんでした。";
}

std::string package_error(const anki::PackageOutcome& outcome,
                          const std::filesystem::path& target) {
    const std::string file = target.string();
    switch (outcome.error) {
        case anki::PackageError::disk_full:
            return "ディスクの空きが足りないため、" + file + " を書き出せませんでした。";
        case anki::PackageError::unwritable:
            return file + " に書き込めませんでした。保存先を確かめてください。";
        case anki::PackageError::unreadable_media:
            return "音声ファイルを読み込めなかったため、" + file + " を書き出せませんでした。";
        case anki::PackageError::module_missing:
            return "書き出しに必要なモジュールを読み込めませんでした。インストールを確かめてくださ"
                   "い。";
        case anki::PackageError::cancelled:
            return "書き出しを取り消しました。";
        case anki::PackageError::internal:
        case anki::PackageError::none:
            break;
    }
    return "Anki 用のファイルを作成できませんでした。";
}

std::string summary_of(const AnkiExportResult& result, const std::filesystem::path& target,
                       const std::string& no_audio_reason) {
    std::string text = "Anki 用に書き出しました: " + target.string() + "\n";
    text += "ノート: " + std::to_string(result.notes) +
            " 語、読み飛ばした行: " + std::to_string(result.skipped_rows) + " 行\n";
    if (result.audio) {
        text += "音声: あり";
    } else {
        text += "音声: なし";
        if (!no_audio_reason.empty()) text += "（" + no_audio_reason + "）";
    }
    return text;
}

}  // namespace

// Threads draw note indexes from a shared counter, so a slow word holds up only the thread
// speaking it. On cancellation a sound already being made is finished, and notes not yet taken
// keep an empty list, so the caller has to check the flag before using the result.
std::vector<std::vector<anki::Sound>> make_sounds(
    const std::vector<anki::AnkiNote>& notes, const SoundMaker& maker, unsigned workers,
    const std::atomic<bool>* cancel, const std::function<void(std::size_t done)>& progress) {
    std::vector<std::vector<anki::Sound>> sounds(notes.size());
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex reporting;
    const auto work = [&] {
        for (std::size_t i = next++; i < notes.size() && !cancelled(cancel); i = next++) {
            // No lock is needed here: each index is handed out once and the vector is never
            // resized, so no two threads write the same element.
            sounds[i] = maker(notes[i]);
            // Counted under the lock that reports it: the figures never go backwards, and
            // the last one is the total.
            const std::lock_guard<std::mutex> lock(reporting);
            ++done;
            if (progress) progress(done);
        }
    };
    // At least one worker, but no more than there are notes: 8 workers for 3 notes gives 3, and 0
    // workers, which hardware_concurrency may report, gives 1.
    const unsigned count =
        static_cast<unsigned>(std::min<std::size_t>(std::max(workers, 1u), notes.size()));
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread does a share of the work itself. With no notes
    // nothing is started, and the call to work() returns at once.
    for (unsigned t = 1; t < count; ++t) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    return sounds;
}

AnkiExportResult export_anki_deck(const AnkiExportRequest& request) {
    AnkiExportResult result;
    std::mutex reporting;
    // Set before the sound threads start and unchanged afterwards, so they can read it through the
    // report lambda without racing. Reports from the reading stage carry 0.
    std::size_t words = 0;
    const auto report = [&](AnkiExportProgress::Stage stage, std::size_t done, std::size_t total) {
        if (!request.progress) return;
        const std::lock_guard<std::mutex> lock(reporting);
        request.progress({stage, done, total, words});
    };
    report(AnkiExportProgress::Stage::reading, 0, 0);

    int read_error = 0;
    const std::optional<WholeResultsLog> log = read_whole_results_log(request.log, read_error);
    if (!log) {
        result.error = log_error(request.log, read_error);
        result.detail = "cannot read the results log " + request.log.string() + ": " +
                        std::generic_category().message(read_error);
        return result;
    }
    anki::NoteSelection selection =
        anki::select_notes(log->rows, log->skipped_rows, request.log.filename().string());
    result.skipped_rows = selection.skipped_rows;
    words = selection.notes.size();

    // Sized even when there is no sound maker, because the packaging loop below indexes it for
    // every note.
    std::vector<std::vector<anki::Sound>> sounds(selection.notes.size());
    if (request.sounds) {
        const std::size_t total = selection.notes.size();
        report(AnkiExportProgress::Stage::speaking, 0, total);
        sounds = make_sounds(
            selection.notes, request.sounds, std::thread::hardware_concurrency(), request.cancel,
            [&](std::size_t done) { report(AnkiExportProgress::Stage::speaking, done, total); });
    }
    // Sounds may be incomplete after a cancellation; stopping here keeps a deck with silently
    // missing audio from being written.
    if (cancelled(request.cancel)) {
        result.cancelled = true;
        result.error = "書き出しを取り消しました。";
        return result;
    }

    anki::PackageJob job;
    job.target = request.target;
    job.cancel = request.cancel;
    job.now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    job.notes.reserve(selection.notes.size());
    for (std::size_t i = 0; i < selection.notes.size(); ++i) {
        // One note with a sound is enough to count the deck as having audio. This must come before
        // the next line, which moves the sounds away.
        result.audio = result.audio || !sounds[i].empty();
        job.notes.push_back({std::move(selection.notes[i]), std::move(sounds[i])});
    }
    job.progress = [&](double fraction) {
        // Scales the fraction to thousandths, rounding down: 0.5 reports 500 of 1000, and 0.9996
        // reports 999.
        report(AnkiExportProgress::Stage::packaging, static_cast<std::size_t>(fraction * 1000),
               1000);
    };

    const anki::PackageOutcome outcome = write_anki_package(job);
    if (outcome.error != anki::PackageError::none) {
        result.cancelled = outcome.error == anki::PackageError::cancelled;
        result.error = package_error(outcome, request.target);
        result.detail = "cannot export " + request.target.string() + ": " + outcome.detail;
        return result;
    }
    result.ok = true;
    result.notes = outcome.notes;
    // Built last, since the summary reads the note count, skipped rows and audio flag from the
    // result filled in above.
    result.summary = summary_of(result, request.target, request.no_audio_reason);
    return result;
}

}  // namespace lirvanto
