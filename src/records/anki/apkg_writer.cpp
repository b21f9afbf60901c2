/*
 * Writes an .apkg, a zip archive with the collection, a JSON list of media names and the media
 * files under their numbers. write() first creates a temporary file beside the target, then
 * prepares the notes and sounds, builds the collection, fills the archive and renames the finished
 * file into place. Errors travel as PackageFailure up to write_package(), which turns them into an
 * outcome, while destructors discard the archive and remove the temporary file. The hashing
 * helpers give note ids, field checksums and media names that depend only on content, so the same
 * input yields the same ones again.
 */
#include "records/anki/apkg_writer.h"

#include <openssl/evp.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "records/anki/anki_collection.h"
#include "records/log_file.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace lirvanto::anki {

namespace {

using Sha1 = std::array<unsigned char, 20>;

Sha1 sha1(std::string_view bytes) {
    Sha1 digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1)
        throw PackageFailure{PackageError::internal, 0, "SHA-1 failed"};
    return digest;
}

// Reads the digest's first bytes as a big-endian number: 01 02 03 04 gives 0x01020304, or
// 16909060. `bytes` may be at most 8, the size of the result.
std::uint64_t leading_bits(const Sha1& digest, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | digest[static_cast<std::size_t>(i)];
    return value;
}

// Distinct from other programs' notes of the same word.
constexpr std::string_view GUID_SALT = "lirvanto-uk-stress:";

// The note's field values, in note_field_names() order.
std::vector<std::string> fields_of(const AnkiNote& note, const std::string& audio) {
    return {html_text(note.word),
            note.stressed,
            html_text(note.plain),
            html_text(note.index),
            html_text(note.input),
            html_text(note.other_stresses),
            audio,
            html_text(note.source)};
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        throw PackageFailure{PackageError::unreadable_media, EIO, "cannot read " + path.string()};
    if (!in.is_open())
        throw PackageFailure{PackageError::unreadable_media, ENOENT,
                             "cannot open " + path.string()};
    return bytes;
}

// libzip's length for "to the end of the file" (ZIP_LENGTH_TO_END in its later releases).
constexpr zip_int64_t WHOLE_FILE = -1;

// A media file of the package, under its content's name.
struct MediaEntry {
    std::string name;
    std::filesystem::path file;  // read by libzip when the archive is closed, or
    std::string bytes;           // these bytes
};

struct Prepared {
    std::vector<CollectionNote> notes;
    std::vector<MediaEntry> media;
};

// Hashes every sound to name it, and keeps a sound once however many notes use it, while each note
// still gets its own [sound:...] tag. For a sound on disk only the path is kept, so its bytes are
// not held in memory for the whole job.
Prepared prepare_notes(const PackageJob& job) {
    Prepared prepared;
    std::map<std::string, std::size_t> media_by_name;
    prepared.notes.reserve(job.notes.size());
    for (const PackageNote& note : job.notes) {
        std::string audio;
        for (const Sound& sound : note.sounds) {
            const bool on_disk = !sound.file.empty();
            std::string bytes = on_disk ? read_file(sound.file) : sound.bytes;
            // Must come before `bytes` is moved into the media list below.
            const std::string name = media_name(bytes, sound.extension);
            audio += "[sound:" + name + "]";
            if (media_by_name.try_emplace(name, prepared.media.size()).second) {
                prepared.media.push_back(
                    {name, sound.file, on_disk ? std::string() : std::move(bytes)});
            }
        }
        // A note without sounds has an empty audio text, and so gets no listening card.
        prepared.notes.push_back(
            {fields_of(note.note, audio), note_guid(note.note.word), !audio.empty()});
    }
    return prepared;
}

// Maps the archive's entry names to the real ones. The number is the position in `media`, the same
// one write() uses to name the entry.
std::string media_json(const std::vector<MediaEntry>& media) {
    std::string json = "{";
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (i > 0) json += ',';
        // Names are ASCII letters, digits, "-" and ".": nothing to escape.
        json += "\"" + std::to_string(i) + "\":\"" + media[i].name + "\"";
    }
    return json + "}";
}

// EDQUOT does not exist on every platform, hence the guard. A used-up quota or a file grown too
// large counts as a full disk.
PackageError error_for(int system_error) {
#ifdef EDQUOT
    if (system_error == EDQUOT) return PackageError::disk_full;
#endif
    if (system_error == ENOSPC || system_error == EFBIG) return PackageError::disk_full;
    return PackageError::unwritable;
}

// `error` belongs to the archive, so its text is copied before the exception unwinds and discards
// that. Cancelling is told apart first, as it is no fault of the disk. The system code means
// something only when libzip marks the error as a system one; otherwise 0 is reported.
[[noreturn]] void fail_zip(zip_error_t* error, const std::string& what) {
    const int zip_code = zip_error_code_zip(error);
    const int system = zip_error_code_system(error);
    std::string detail = what + ": " + zip_error_strerror(error);
    if (zip_code == ZIP_ER_CANCELLED) throw PackageFailure{PackageError::cancelled, 0, detail};
    const bool from_system = zip_error_system_type(error) == ZIP_ET_SYS;
    throw PackageFailure{from_system ? error_for(system) : PackageError::internal,
                         from_system ? system : 0, detail};
}

// The archive being written; discarded unless closed.
class Archive {
  public:
    explicit Archive(const std::filesystem::path& path) {
        int code = 0;
        archive_ = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive_) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const int system = errno;
            PackageFailure failure{
                error_for(system), system,
                std::string("cannot open the package: ") + zip_error_strerror(&error)};
            zip_error_fini(&error);
            throw failure;
        }
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive() {
        if (archive_) zip_discard(archive_);
    }

    // `bytes` must stay as they are until close().
    void add_bytes(const std::string& name, const std::string& bytes) {
        // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it, and
        // reads it during close().
        zip_source_t* source = zip_source_buffer(archive_, bytes.data(), bytes.size(), 0);
        add(name, source);
    }
    void add_file(const std::string& name, const std::filesystem::path& file) {
        add(name, zip_source_file(archive_, file.string().c_str(), 0, WHOLE_FILE));
    }
    void watch(const PackageJob& job) {
        // The callbacks run inside zip_close() and reach the job through this object, so the job
        // must live until then and the Archive must stay at its address, which the deleted copying
        // ensures.
        job_ = &job;
        if (job.progress) {
            // 0.01 asks for a call only after a further hundredth of the work.
            zip_register_progress_callback_with_state(archive_, 0.01, &Archive::report, nullptr,
                                                      this);
        }
        if (job.cancel) {
            zip_register_cancel_callback_with_state(archive_, &Archive::cancelled, nullptr, this);
        }
    }
    void close() {
        // When zip_close() fails, the archive is still allocated. `archive_` therefore stays set,
        // and the destructor discards it.
        if (zip_close(archive_) != 0) fail_zip(zip_get_error(archive_), "cannot write the package");
        archive_ = nullptr;
    }

  private:
    void add(const std::string& name, zip_source_t* source) {
        if (!source) fail_zip(zip_get_error(archive_), "cannot add " + name);
        if (zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // libzip takes over the source only when adding succeeds; after a failure it is still
            // ours to free.
            zip_source_free(source);
            fail_zip(zip_get_error(archive_), "cannot add " + name);
        }
    }
    static void report(zip_t*, double done, void* state) {
        static_cast<Archive*>(state)->job_->progress(done);
    }
    static int cancelled(zip_t*, void* state) {
        // A non-zero answer makes zip_close() stop with ZIP_ER_CANCELLED, which fail_zip() reports
        // as cancelled.
        return static_cast<Archive*>(state)->job_->cancel->load() ? 1 : 0;
    }

    zip_t* archive_ = nullptr;
    const PackageJob* job_ = nullptr;
};

// Beside the target, so that the rename at the end stays on one file system; private to
// this process and to this call.
std::filesystem::path temporary_name(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + ".";
#ifndef _WIN32
    name += std::to_string(::getpid()) + ".";
#endif
    // For deck.apkg, process 42 and the first call this gives .deck.apkg.42.0.part. The counter is
    // atomic, so calls on several threads get different names.
    name += std::to_string(counter++) + ".part";
    return target.parent_path() / name;
}

// The temporary file, removed again unless it was renamed to the target.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
        // Made at once, so that an unwritable folder is found before any work is done.
        LogFile probe = LogFile::create_private(path_);
        if (!probe.is_open()) {
            const int error = probe.open_error();
            throw PackageFailure{error_for(error), error, "cannot create " + path_.string()};
        }
        // Set only after the file was created, so that no other file is removed by mistake.
        made_ = true;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (made_) remove_file(path_);
    }
    const std::filesystem::path& path() const { return path_; }
    void rename_to(const std::filesystem::path& target) {
        std::error_code error;
        std::filesystem::rename(path_, target, error);
        if (error) {
            throw PackageFailure{PackageError::unwritable, error.value(),
                                 "cannot rename to " + target.string()};
        }
        // The file now belongs to the target's name, and the destructor has nothing left to
        // remove.
        made_ = false;
    }

  private:
    std::filesystem::path path_;
    bool made_ = false;
};

void check_cancel(const PackageJob& job) {
    if (job.cancel && job.cancel->load())
        throw PackageFailure{PackageError::cancelled, 0, "cancelled"};
}

PackageOutcome write(const PackageJob& job) {
    // Declared first and so destroyed last: on a failure the archive is discarded before the file
    // under it is removed.
    TemporaryFile temporary(temporary_name(job.target));
    const Prepared prepared = prepare_notes(job);
    check_cancel(job);
    const std::string collection = collection_bytes(prepared.notes, job.now_ms, job.cancel);
    const std::string media = media_json(prepared.media);
    check_cancel(job);

    // `collection`, `media` and `prepared` are declared before the archive and outlive it, as
    // libzip reads their buffers only in close(). For the same reason entries are added from
    // `prepared` by reference and not from a copy.
    Archive archive(temporary.path());
    archive.add_bytes("collection.anki2", collection);
    archive.add_bytes("media", media);
    for (std::size_t i = 0; i < prepared.media.size(); ++i) {
        const MediaEntry& entry = prepared.media[i];
        if (entry.file.empty()) {
            archive.add_bytes(std::to_string(i), entry.bytes);
        } else {
            archive.add_file(std::to_string(i), entry.file);
        }
    }
    archive.watch(job);
    archive.close();
    // The last point where cancelling leaves an existing target untouched.
    check_cancel(job);
    temporary.rename_to(job.target);

    PackageOutcome outcome;
    outcome.notes = prepared.notes.size();
    // Mirrors the number of cards insert_notes() makes for each note.
    for (const CollectionNote& note : prepared.notes) outcome.cards += note.has_audio ? 2 : 1;
    outcome.media_files = prepared.media.size();
    return outcome;
}

}  // namespace

// The order is shared with fields_of(), PLAIN_FIELD and AUDIO_FIELD; a change here has to be made
// there too.
const std::vector<std::string>& note_field_names() {
    static const std::vector<std::string> names{"Word",  "Stressed",       "Plain", "Index",
                                                "Input", "Other stresses", "Audio", "Source"};
    return names;
}

// Writes the first 64 bits of the hash in base 91, highest digit first. A value of 92 is 1 * 91 +
// 1 and gives "bb"; 0 still gives "a" thanks to the do loop. Ten characters are the most it can
// take. Anki recognises a note by its guid on import, so changing the salt or the alphabet would
// make known words arrive as new notes.
std::string note_guid(std::string_view accented) {
    static constexpr std::string_view BASE91 =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+,-./"
        ":;<=>?@[]^_`{|}~";
    std::uint64_t value = leading_bits(sha1(std::string(GUID_SALT) + std::string(accented)), 8);
    std::string guid;
    do {
        guid.insert(guid.begin(), BASE91[value % BASE91.size()]);
        value /= BASE91.size();
    } while (value > 0);
    return guid;
}

// Four bytes fit a signed 64-bit integer without ever becoming negative. The caller passes the
// field already stripped of HTML.
std::int64_t field_checksum(std::string_view sort_field) {
    return static_cast<std::int64_t>(leading_bits(sha1(sort_field), 4));
}

std::string media_name(std::string_view bytes, std::string_view extension) {
    static constexpr char HEX[] = "0123456789abcdef";
    const Sha1 digest = sha1(bytes);
    std::string name = "lirvanto-";
    // Eight bytes give 16 hex digits. Equal bytes with an equal extension get an equal name, which
    // prepare_notes() uses to find repeats.
    for (std::size_t i = 0; i < 8; ++i) {
        name += HEX[digest[i] >> 4];
        name += HEX[digest[i] & 0xF];
    }
    return name + "." + std::string(extension);
}

// By the time a handler runs, write() has unwound and its temporary file has been cleaned up. The
// counts in a failed outcome keep their defaults.
PackageOutcome write_package(const PackageJob& job) {
    try {
        return write(job);
    } catch (const PackageFailure& failure) {
        PackageOutcome outcome;
        outcome.error = failure.error;
        outcome.system_error = failure.system_error;
        outcome.detail = failure.detail;
        return outcome;
    } catch (const std::bad_alloc&) {
        PackageOutcome outcome;
        outcome.error = PackageError::internal;
        outcome.detail = "out of memory";
        return outcome;
    }
}

}  // namespace lirvanto::anki
