#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/app_state.h"
#include "app/window/window_widgets.h"
#include "lookup/fetch.h"
#include "lookup/sources/lookup_result.h"

class QObject;

namespace lirvanto {

class BusyCursor;
class LookupRunner;

// Appends a row to the results log of the working directory, on the log's own thread: its
// lock wait never holds up the window. The row is counted as one of the window's of `s`.
void save_result(const AppState& s, const QString& word, const std::u32string& accented,
                 std::optional<int> accent_idx);

// The lookup command: the word field to the two sources on a worker, the outcome to the
// display and the results log. Its outcome arrives on the thread of `ui`.
class LookupCommand {
  public:
    LookupCommand(QObject* ui, WindowWidgets& widgets, AppState& state);
    ~LookupCommand();
    LookupCommand(const LookupCommand&) = delete;
    LookupCommand& operator=(const LookupCommand&) = delete;

    // Called with each result once it is shown, before its row is logged.
    std::function<void(const QString& word, const LookupResult& result)> on_result;

    void fetch_word();
    // The running lookup ends now, leaving no trace; without one it does nothing.
    void cancel();
    bool running() const;
    // `site_label`: the site that gave it.
    void apply_result(const QString& word, const LookupResult& result, const char* site_label);
    // Neither site had the word: the error dialog, which says why for each site, then the
    // display is cleared.
    void apply_failure(const SiteFailure& primary, const SiteFailure& fallback);

  private:
    // Selects the word field's text when a lookup ends, unless the field was edited
    // meanwhile: the next word typed then replaces the last.
    void select_looked_up_word();
    // `result_kept`: the result shown before the lookup stays, as it was drawn.
    void end_indication(bool result_kept);

    WindowWidgets& w_;
    AppState& s_;
    // The word field's text when the current lookup started.
    QString field_text_;
    // Whether the view's word was muted before the running lookup muted it.
    bool shown_muted_ = false;
    // The sources run here, off the UI thread; the wait cursor shows while they do.
    std::unique_ptr<LookupRunner> runner_;
    std::unique_ptr<BusyCursor> busy_;
};

}  // namespace lirvanto
