#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>

#include "speech/espeak/speech_error.h"

class QProcess;

namespace lirvanto::espeak {

// Says one word at a time with espeak-ng's Ukrainian voice, through the sound device, on
// the UI thread's event loop: starting returns at once. A new word stops the one still
// being said, a run longer than the time limit is killed, and destroying the speaker
// stops it too, without waiting for it to finish.
class Speaker : public QObject {
    Q_OBJECT

  public:
    explicit Speaker(QObject* parent = nullptr, int time_limit_ms = TIME_LIMIT_MS);
    ~Speaker() override;

    // The program to run, once the search has found it; nullopt: none (yet).
    void set_program(std::optional<QString> program);
    const std::optional<QString>& program() const { return program_; }

    // Stops what is still being said and starts `espeak-ng -v uk "[[mnemonics]]"`, with
    // an argument list and no shell. Without a program it reports the failure to start.
    void speak(const std::string& mnemonics);
    // Stops the word being said, if any. No failure is reported for it.
    void stop();
    bool speaking() const { return process_ != nullptr; }

  signals:
    // A word that could not be said: the program did not start, ended with an error,
    // crashed or was killed after the time limit.
    void failed(const QString& description, const QString& details);

  private:
    void on_finished(int exit_code, int exit_status);
    void on_start_error();
    void on_time_limit();
    // Detaches the running process from this speaker; it is killed and deletes itself.
    void drop_process();

    std::optional<QString> program_;
    QProcess* process_ = nullptr;
    QTimer time_limit_;
    QByteArray standard_error_;
    bool timed_out_ = false;
};

}  // namespace lirvanto::espeak
