#pragma once

// Shared set-up for the pronunciation tests: a private TMPDIR, a fake player first on
// PATH that records its arguments and copies the file it was given, the in-process HTTPS
// server, and a catcher for the real message boxes.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/lirvanto_app.h"
#include "audio/player.h"
#include "audio/worker.h"
#include "support/https_server.h"
#include "support/pump.h"

namespace lirvanto::audio_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

using test::pump_until;

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

struct Dialog {
    QString title;
    QString text;
    QString detail;
};

// Records and closes the first message box that becomes modal. It looks from a timer, so
// it also sees a box that runs its own event loop inside a queued call or inside the
// operation under test.
class DialogCatcher {
  public:
    DialogCatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (seen_) return;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen_ = Dialog{box->windowTitle(), box->text(), box->detailedText()};
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }

    std::optional<Dialog> wait(std::chrono::milliseconds limit) {
        pump_until([this] { return seen_.has_value(); }, limit);
        return seen_;
    }

  private:
    QTimer timer_;
    std::optional<Dialog> seen_;
};

// Holds server handlers back until opened.
class Gate {
  public:
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct PlayerRun {
    std::vector<std::string> args;
    std::string copy;  // the file's content when the player got it
};

// A recording that passes the audio check, with every byte value in it.
inline std::string recording(const std::string& tag) {
    std::string body("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
    body += tag;
    for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
    return body;
}

inline const std::string PRIMARY = "https://slovnyk.ua";
inline const QString ERROR_PREFIX = QStringLiteral("音声を再生できませんでした: ");

class PlaybackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!audio::player_program()) GTEST_SKIP() << "the fake player needs a named program";
        std::string pattern = (fs::temp_directory_path() / "lirvanto-audio-test-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        scratch_ = pattern;
        tmp_ = scratch_ / "tmp";
        bin_ = scratch_ / "bin";
        runs_ = scratch_ / "runs";
        for (const auto& dir : {tmp_, bin_, runs_, scratch_ / "empty"}) fs::create_directory(dir);

        const fs::path player = bin_ / audio::player_program();
        write_file(player,
                   "#!/bin/sh\n"
                   "run=$(mktemp -d '" +
                       runs_.string() +
                       "/run.XXXXXX') || exit 1\n"
                       "printf '%s\\0' \"$@\" > \"$run/args\"\n"
                       "cp \"$1\" \"$run/copy\"\n"
                       ": > \"$run/done\"\n");
        fs::permissions(player, fs::perms::owner_all);

        const char* path = getenv("PATH");
        path_ = std::make_unique<ScopedEnv>("PATH",
                                            bin_.string() + ":" + (path ? path : "/usr/bin:/bin"));
        tmpdir_ = std::make_unique<ScopedEnv>("TMPDIR", tmp_.string());

        server_ = std::make_unique<test::HttpsServer>();
        root_ = std::make_unique<QWidget>();
        app_ = new LirvantoApp(root_.get());  // owned by root_
    }

    void TearDown() override {
        gate_.open();
        EXPECT_TRUE(pump_until([] { return audio::active_workers() == 0; }, 30s))
            << "a worker is still running";
        root_.reset();
        server_.reset();
        tmpdir_.reset();
        path_.reset();
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }

    void serve(std::optional<long> timeout_s = std::nullopt) {
        server_->start();
        server_->route_sites(timeout_s);
    }

    void serve_recording(const std::string& path, const std::string& body) {
        server_->server().Get(path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "audio/mpeg");
        });
    }

    void press(const std::string& url) {
        app_->audio_url = url;
        app_->play_audio();
    }

    // The player runs that have finished, once `count` of them have (or the limit passed).
    std::vector<PlayerRun> wait_for_runs(std::size_t count, std::chrono::milliseconds limit = 20s) {
        pump_until([&] { return finished_runs().size() >= count; }, limit);
        return finished_runs();
    }

    std::vector<PlayerRun> finished_runs() const {
        std::vector<PlayerRun> runs;
        for (const auto& entry : fs::directory_iterator(runs_)) {
            if (!fs::exists(entry.path() / "done")) continue;
            PlayerRun run;
            const std::string args = read_file(entry.path() / "args");
            std::size_t start = 0;
            for (std::size_t nul; (nul = args.find('\0', start)) != std::string::npos;
                 start = nul + 1)
                run.args.push_back(args.substr(start, nul - start));
            run.copy = read_file(entry.path() / "copy");
            runs.push_back(std::move(run));
        }
        return runs;
    }

    bool temp_dir_empty() const { return fs::is_empty(tmp_); }

    // Waits for the error dialog and checks its title and prefix; returns the description.
    QString wait_for_error() {
        DialogCatcher catcher;
        const auto dialog = catcher.wait(20s);
        if (!dialog) {
            ADD_FAILURE() << "no error dialog";
            return {};
        }
        EXPECT_EQ(dialog->title, QStringLiteral("エラー"));
        EXPECT_TRUE(dialog->text.startsWith(ERROR_PREFIX)) << dialog->text.toStdString();
        last_detail_ = dialog->detail;
        return dialog->text.mid(ERROR_PREFIX.size());
    }

    // The details of the last error dialog: the technical side of its description.
    QString last_detail_;
    fs::path scratch_, tmp_, bin_, runs_;
    std::unique_ptr<ScopedEnv> path_, tmpdir_;
    std::unique_ptr<test::HttpsServer> server_;
    std::unique_ptr<QWidget> root_;
    LirvantoApp* app_ = nullptr;
    Gate gate_;
};

}  // namespace lirvanto::audio_test
