#include "speech/espeak/speaker.h"

#include <QProcess>
#include <QStringList>

#include <utility>

#include "speech/espeak/espeak_process.h"
#include "speech/ukrainian_phonemes.h"

namespace lirvanto::espeak {

namespace {

// How long a killed process may take to be gone.
constexpr int REAP_MS = 1000;

}  // namespace

Speaker::Speaker(QObject* parent, int time_limit_ms) : QObject(parent) {
    time_limit_.setSingleShot(true);
    time_limit_.setInterval(time_limit_ms);
    connect(&time_limit_, &QTimer::timeout, this, &Speaker::on_time_limit);
}

Speaker::~Speaker() {
    stop();
    // A killed process ends at once; reaping it here keeps it from outliving the speaker
    // as a zombie and Qt from warning about it. Nothing waits for a word to be said.
    for (QProcess* killed : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        killed->waitForFinished(REAP_MS);
    }
}

void Speaker::set_program(std::optional<QString> program) { program_ = std::move(program); }

void Speaker::speak(const std::string& mnemonics) {
    stop();
    if (!program_) {
        const SpeechError error = describe_missing_program();
        emit failed(error.description, error.details);
        return;
    }
    process_ = new QProcess(this);
    configure_process(*process_, *program_,
                      QStringList{QStringLiteral("-v"), QStringLiteral("uk"),
                                  QString::fromStdString(espeak_phoneme_input(mnemonics))});
    standard_error_.clear();
    timed_out_ = false;
    connect(process_, &QProcess::readyReadStandardError, this,
            [this] { append_bounded(standard_error_, process_->readAllStandardError()); });
    connect(process_, &QProcess::finished, this, &Speaker::on_finished);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) on_start_error();
    });
    process_->start();
    time_limit_.start();
}

void Speaker::stop() {
    time_limit_.stop();
    drop_process();
}

void Speaker::drop_process() {
    if (!process_) return;
    QProcess* process = std::exchange(process_, nullptr);
    disconnect(process, nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Reaped as soon as it is gone; if the speaker goes first, the child dies with it.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

void Speaker::on_finished(int exit_code, int exit_status) {
    time_limit_.stop();
    append_bounded(standard_error_, process_->readAllStandardError());
    const bool failed_run = timed_out_ || exit_status != QProcess::NormalExit || exit_code != 0;
    const SpeechError error = describe_end(static_cast<QProcess::ExitStatus>(exit_status),
                                           exit_code, timed_out_, standard_error_);
    drop_process();
    if (failed_run) emit failed(error.description, error.details);
}

void Speaker::on_start_error() {
    time_limit_.stop();
    const SpeechError error = describe_start_failure(process_->program(), process_->errorString());
    drop_process();
    emit failed(error.description, error.details);
}

void Speaker::on_time_limit() {
    if (!process_) return;
    timed_out_ = true;
    process_->kill();
}

}  // namespace lirvanto::espeak
