#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records/anki/anki_notes.h"
#include "records/anki/apkg_writer.h"

namespace lirvanto {

// The spoken sounds of one note, made outside the records (files it leaves on disk until
// the package is written). Called from several threads at once. Gives none when it
// cannot speak this word.
using SoundMaker = std::function<std::vector<anki::Sound>(const anki::AnkiNote&)>;

// Where an export is, for the progress dialog.
struct AnkiExportProgress {
    enum class Stage { reading, speaking, packaging } stage = Stage::reading;
    std::size_t done = 0;   // notes spoken, or thousandths of the package written
    std::size_t total = 0;  // notes, or 1000
    std::size_t words = 0;  // the deck's notes, once the log is read
};

struct AnkiExportRequest {
    std::filesystem::path log;
    std::filesystem::path target;
    // Empty: the deck is made without audio, and `no_audio_reason` says why.
    SoundMaker sounds;
    std::string no_audio_reason;
    const std::atomic<bool>* cancel = nullptr;
    // Called from the export's threads, never two at once.
    std::function<void(const AnkiExportProgress&)> progress;
};

struct AnkiExportResult {
    bool ok = false;
    bool cancelled = false;
    std::size_t notes = 0;
    std::size_t skipped_rows = 0;
    bool audio = false;
    std::string summary;  // Japanese, for the user: what was written
    std::string error;    // Japanese, for the user: why nothing was written
    std::string detail;   // for standard error
};

// Reads the whole results log, makes the notes and their sounds, and writes the package
// through the Anki module. The log is only read.
AnkiExportResult export_anki_deck(const AnkiExportRequest& request);

// The sounds of each note, made on up to `workers` threads; stops early when cancelled.
std::vector<std::vector<anki::Sound>> make_sounds(
    const std::vector<anki::AnkiNote>& notes, const SoundMaker& maker, unsigned workers,
    const std::atomic<bool>* cancel, const std::function<void(std::size_t done)>& progress);

}  // namespace lirvanto
