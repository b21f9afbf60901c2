#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/anki/anki_notes.h"

namespace lirvanto::anki {

// Fixed, so that a second export of a grown log updates the notes imported before.
inline constexpr std::int64_t NOTE_TYPE_ID = 1766102400001;
inline constexpr std::int64_t DECK_ID = 1766102400002;
inline constexpr std::string_view NOTE_TYPE_NAME = "Lirvanto ウクライナ語";
inline constexpr std::string_view DECK_NAME = "Lirvanto::ウクライナ語のアクセント";
inline constexpr std::string_view PRONOUNCE_TEMPLATE_NAME = "アクセントはどこ？";
inline constexpr std::string_view LISTEN_TEMPLATE_NAME = "聞き取り";

// The note type's fields, in order; the first is the sort field.
const std::vector<std::string>& note_field_names();

// A sound of a note: the bytes of a file on disk (`file`), or `bytes` themselves.
struct Sound {
    std::filesystem::path file;
    std::string bytes;
    std::string extension;  // "wav", "mp3"
};

struct PackageNote {
    AnkiNote note;
    std::vector<Sound> sounds;  // played in this order
};

struct PackageJob {
    std::filesystem::path target;
    std::vector<PackageNote> notes;
    std::int64_t now_ms = 0;
    // Set from another thread to stop; the target is then left as it was.
    const std::atomic<bool>* cancel = nullptr;
    // How far the package is, from 0 to 1; called on the writing thread.
    std::function<void(double)> progress;
};

enum class PackageError {
    none,
    cancelled,
    unwritable,
    disk_full,
    unreadable_media,
    module_missing,  // the program could not load the writer
    internal,
};

struct PackageOutcome {
    PackageError error = PackageError::none;
    int system_error = 0;  // errno value, where the system said why
    std::string detail;    // for the diagnostic line
    std::size_t notes = 0;
    std::size_t cards = 0;
    std::size_t media_files = 0;
};

// Writes the notes as an Anki package (schema 11): to a temporary name beside the target,
// renamed to it at the end, so that a failed or cancelled export leaves no file.
PackageOutcome write_package(const PackageJob& job);

// The name of liblirvanto-anki.so's one entry, and its type: it runs write_package().
inline constexpr const char* WRITE_PACKAGE_ENTRY = "lirvanto_anki_write_package";
using WritePackageEntry = void (*)(const PackageJob* job, PackageOutcome* outcome);

// Anki's GUID for a note of this accented form: 64 bits of its SHA-1 in Anki's base 91.
std::string note_guid(std::string_view accented);
// Anki's checksum of a sort field: the first 32 bits of its SHA-1.
std::int64_t field_checksum(std::string_view sort_field);
// The media file name for these bytes: "lirvanto-" and 16 hex digits of their SHA-1.
std::string media_name(std::string_view bytes, std::string_view extension);

}  // namespace lirvanto::anki
