#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "records/anki/apkg_writer.h"

namespace lirvanto::anki {

// A failure on the way to the package, caught by write_package().
struct PackageFailure {
    PackageError error;
    int system_error;
    std::string detail;
};

// A note's fields in the note type's order, HTML as Anki stores them.
struct CollectionNote {
    std::vector<std::string> fields;
    std::string guid;
    bool has_audio = false;
};

// The bytes of collection.anki2: Anki's schema 11 with the note type, the deck and its
// options, and one card per note and template (the listening card only with audio).
// Throws PackageFailure; stops with `cancelled` when `cancel` is set.
std::string collection_bytes(const std::vector<CollectionNote>& notes, std::int64_t now_ms,
                             const std::atomic<bool>* cancel);

// `text` as an HTML field: &, <, > and " escaped.
std::string html_text(std::string_view text);
// A field as Anki sorts and checks it: tags removed, the entities above decoded.
std::string stripped_field(std::string_view html);

}  // namespace lirvanto::anki
