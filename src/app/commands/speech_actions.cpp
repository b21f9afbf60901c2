/*
 * Turns words into phoneme mnemonics and has a single speaker say them. Every request ends in
 * speak_mnemonics(), which makes the speaker when there is none yet. The program found by the
 * search goes into the shared state, from which both the speak button and a speaker made later
 * take it.
 */
#include "app/commands/speech_actions.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>

#include <utility>

#include "app/commands/speak_state.h"
#include "app/window/window_texts.h"
#include "speech/espeak/espeak_program.h"
#include "speech/espeak/speaker.h"
#include "speech/ukrainian_phonemes.h"

namespace lirvanto {

SpeechActions::SpeechActions(WindowWidgets& widgets, AppState& state) : w_(widgets), s_(state) {
    // Closing the window ends the event loop; what is being said ends with it, even if
    // the process then ends at once without destroying the window.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &context_,
                     [this] { stop(); });
}

// The join must come before the members go: the search's thread uses context_, and destroying a
// std::thread that is still joinable ends the process.
SpeechActions::~SpeechActions() {
    // The search only reads the file system; it is over in a moment.
    if (search_.joinable()) search_.join();
}

void SpeechActions::find_program() {
    // A thread stays joinable after its work is over, until it is joined, so a second call starts
    // no second search.
    if (search_.joinable()) return;
    search_ = std::thread([this] {
        std::optional<QString> program = espeak::find_espeak_program();
        // Qt drops a queued call whose context object is destroyed first, so a late answer cannot
        // reach a destroyed object.
        QMetaObject::invokeMethod(
            &context_, [this, program = std::move(program)] { set_program(program); },
            Qt::QueuedConnection);
    });
}

void SpeechActions::set_program(std::optional<QString> program) {
    s_.espeak_program = std::move(program);
    s_.espeak_searched = true;
    // Only a speaker that already exists needs telling; a later one is given the program when it
    // is made.
    if (speaker_) speaker_->set_program(s_.espeak_program);
    paint_speak_state(w_, s_);
}

void SpeechActions::speak_shown() {
    // The button's state is the rule here, so a call that does not come from a click obeys it too.
    if (!w_.btn_speak->isEnabled() || !s_.shown_result) return;
    speak(*s_.shown_result);
}

void SpeechActions::speak_other_accented(std::size_t index) {
    // The index refers to the result shown now: with two other forms, 0 and 1 are taken and 2 does
    // nothing.
    if (!s_.shown_result || index >= s_.shown_result->other_accented.size()) return;
    const SpokenForm spoken =
        ukrainian_phonemes_of_accented(s_.shown_result->other_accented[index]);
    if (!spoken.speakable()) return;
    speak_mnemonics(spoken.mnemonics);
}

void SpeechActions::speak(const LookupResult& result) {
    const SpeakState state = speak_state(s_, result);
    if (!state.can_speak()) return;
    speak_mnemonics(state.spoken.mnemonics);
}

bool SpeechActions::can_speak(const LookupResult& result) const {
    return speak_state(s_, result).can_speak();
}

void SpeechActions::stop() {
    if (speaker_) speaker_->stop();
}

void SpeechActions::speak_mnemonics(const std::string& mnemonics) {
    if (!speaker_) {
        speaker_ = std::make_unique<espeak::Speaker>();
        speaker_->set_program(s_.espeak_program);
        // Connected once, together with the speaker's creation; connecting at each word would open
        // one dialog per connection for a single failure.
        QObject::connect(speaker_.get(), &espeak::Speaker::failed, &context_,
                         [this](const QString& description, const QString& details) {
                             show_failure(description, details);
                         });
    }
    speaker_->speak(mnemonics);
}

void SpeechActions::show_failure(const QString& description, const QString& details) {
    QMessageBox box(QMessageBox::Critical, texts::error_title(), description, QMessageBox::Ok,
                    w_.root);
    if (!details.isEmpty()) box.setDetailedText(details);
    // exec() runs an event loop of its own until the dialog is closed, so queued calls and timers
    // still arrive meanwhile.
    box.exec();
}

}  // namespace lirvanto
