#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/log_writer.h"
#include "lookup/sources/lookup_result.h"

namespace lirvanto {

// What the commands change besides the widgets, with its values when the window opens.
struct AppState {
    // The current recording's address; the pronunciation button plays it.
    std::optional<std::string> audio_url;

    // The result on display, which the speak button and Ctrl+P say, and the espeak-ng the
    // search found after the window was shown (none until then).
    std::optional<LookupResult> shown_result;
    std::optional<QString> espeak_program;
    bool espeak_searched = false;

    bool clip_monitor_on = false;
    std::optional<QString> _last_clip_text;
    int clipboard_poll_ms = 800;
    // A clipboard read that takes longer than this and gives nothing marks the owner as
    // silent: the monitor stops asking it until the clipboard changes or the monitor is
    // turned on again.
    int clipboard_slow_read_ms = 1000;
    bool _clip_owner_silent = false;

    // One row of the history: the word as looked up and what it gave. Rows read from the
    // results log have no recording address and no other stresses.
    struct HistoryEntry {
        QString input;
        LookupResult result;
    };
    // The rows of the history list, in its order: newest first.
    std::vector<HistoryEntry> history;
    // The rows this window has written into results logs, which the history lists as its
    // own lookups; shared with the log's writer thread.
    std::shared_ptr<AppendedRows> logged_rows = std::make_shared<AppendedRows>();
};

}  // namespace lirvanto
