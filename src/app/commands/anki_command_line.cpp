/*
 * Handles runs of the program that need no window: the arguments are filtered, matched against the
 * accepted forms, and either answered directly or turned into a deck export. The export shares one
 * atomic flag with the signal handlers, which is how an interrupt reaches its worker code.
 */
#include "app/commands/anki_command_line.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/commands/anki_export.h"
#include "app/commands/anki_sounds.h"
#include "records/results_log.h"

namespace lirvanto {

namespace {

constexpr const char* USAGE = "使い方: lirvanto [--export-anki FILE.apkg | --help]";

// Set by Ctrl+C and the like, so that the export stops and takes its temporary files
// away instead of leaving them behind.
std::atomic<bool> interrupted{false};
// A signal handler may touch an atomic only if it is lock-free; with a hidden lock, a signal
// arriving while the lock is held could hang the program.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_interrupt(int) { interrupted = true; }

void catch_interrupts() {
    for (const int signal_number : {SIGINT, SIGTERM}) std::signal(signal_number, on_interrupt);
#ifdef SIGHUP
    std::signal(SIGHUP, on_interrupt);
#endif
}

std::vector<std::string_view> arguments(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("-psn_")) args.push_back(arg);
    }
    return args;
}

int print_help() {
    std::cout << USAGE << "\n\n"
              << "引数なしで起動すると、ウィンドウを開きます。\n\n"
              << "  --export-anki FILE.apkg  作業フォルダーの結果ログ " << results_log_name()
              << " を\n"
              << "                           Anki のデッキ FILE.apkg に書き出して終了します。\n"
              << "  --help                   この説明を表示します。\n";
    return 0;
}

// Handlers go in before any work starts, so an early Ctrl+C is also seen as a cancellation. The
// flag has static storage and so outlives the request that points to it. A cancelled export comes
// back as not ok and exits with 1.
int export_to(const char* target) {
    catch_interrupts();
    AnkiExportRequest request;
    request.log = results_log_name();
    request.target = target;
    request.sounds = export_sound_maker(request.no_audio_reason);
    request.cancel = &interrupted;
    const AnkiExportResult result = export_anki_deck(request);
    if (!result.ok) {
        std::cerr << "エラー: " << result.error << "\n";
        if (!result.detail.empty()) std::cerr << result.detail << "\n";
        return 1;
    }
    std::cout << result.summary << "\n";
    return 0;
}

}  // namespace

// A lone "-psn_0_123" is filtered out and gives false; an unknown option gives true and later ends
// in the usage line.
bool has_command_line_request(int argc, char** argv) { return !arguments(argc, argv).empty(); }

int run_command_line(int argc, char** argv) {
    const std::vector<std::string_view> args = arguments(argc, argv);
    if (args.size() == 1 && args[0] == "--help") return print_help();
    if (args.size() == 2 && args[0] == "--export-anki" && !args[1].empty()) {
        // The temporary string lives until the call returns, so the pointer stays valid for the
        // whole export.
        return export_to(std::string(args[1]).c_str());
    }
    std::cerr << USAGE << "\n";
    return 2;
}

}  // namespace lirvanto
