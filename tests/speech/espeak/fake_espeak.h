#pragma once

// A fake espeak-ng for the runner's tests: a shell script in a private directory that
// records each run's arguments (one a line) and process id, then does what it was told.

#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/pump.h"
#include "support/temp_dir.h"

namespace lirvanto::espeak_test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test::pump_until;

inline bool process_alive(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

class FakeEspeak {
  public:
    // `behaviour` is shell run after the recording, e.g. "exit 0" or "exec sleep 30".
    explicit FakeEspeak(const std::string& behaviour) {
        std::ofstream(program_path()) << "#!/bin/sh\n"
                                      << "d='" << dir_.path().string() << "'\n"
                                      << "n=$(ls \"$d\" | grep -c '\\.args$')\n"
                                      // Renamed into place whole: a reader never sees
                                      // the record half written.
                                      << "printf '%s\\n' \"$@\" > \"$d/run-$n.part\"\n"
                                      << "mv \"$d/run-$n.part\" \"$d/run-$n.args\"\n"
                                      << "echo $$ > \"$d/run-$n.pid\"\n"
                                      << behaviour << "\n";
        ::chmod(program_path().c_str(), 0755);
    }

    fs::path dir() const { return dir_.path(); }
    fs::path program_path() const { return dir_.path() / "espeak-ng"; }
    QString program() const { return QString::fromStdString(program_path().string()); }

    // The arguments of the runs so far, in order.
    std::vector<std::vector<std::string>> runs() const {
        std::vector<std::vector<std::string>> all;
        for (int n = 0; fs::exists(dir_.path() / ("run-" + std::to_string(n) + ".args")); ++n) {
            std::vector<std::string> args;
            std::string text = read_text(dir_.path() / ("run-" + std::to_string(n) + ".args"));
            for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos;
                 begin = end + 1) {
                args.push_back(text.substr(begin, end - begin));
            }
            all.push_back(args);
        }
        return all;
    }

    // The process id of run `n`, once it has written it; 0 before.
    long pid(int n) const {
        const std::string text = read_text(dir_.path() / ("run-" + std::to_string(n) + ".pid"));
        return text.empty() ? 0 : std::stol(text);
    }

  private:
    test::TempDir dir_;
};

}  // namespace lirvanto::espeak_test
