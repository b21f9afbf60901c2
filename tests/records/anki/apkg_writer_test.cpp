// The Anki package as Anki reads it: the zip through libzip, the collection through
// SQLite, the note type's JSON through SQLite's JSON functions.
#include "records/anki/apkg_writer.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <map>
#include <memory>
#include <set>

#include "support/temp_dir.h"

namespace lirvanto::anki {
namespace {

// The entries of a zip file, by name.
std::map<std::string, std::string> zip_entries(const std::filesystem::path& path) {
    std::map<std::string, std::string> entries;
    int error = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive, so a damaged one
    // fails here. The failure is recorded without stopping, and the caller gets an empty map.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        ADD_FAILURE() << "not a zip: " << path << " (" << error << ")";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer has the entry's uncompressed size, so a single read must fill it; a short
        // read or an error (-1) differs from st.size and fails the test.
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(file);
        // The assignment copies the name, which belongs to the archive and is gone after
        // zip_close.
        entries[st.name] = bytes;
    }
    zip_close(archive);
    return entries;
}

// A collection opened from its bytes, and queries on it.
class Collection {
  public:
    explicit Collection(const std::string& bytes) {
        sqlite3_open(":memory:", &db_);
        // The copy has to come from SQLite's own allocator: FREEONCLOSE hands it over to the
        // connection, which frees it with sqlite3_free. The caller's bytes may therefore go away
        // once the constructor returns.
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), copy);
        EXPECT_EQ(
            sqlite3_deserialize(db_, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                static_cast<sqlite3_int64>(bytes.size()),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE),
            SQLITE_OK);
    }
    ~Collection() { sqlite3_close(db_); }
    // A copied object would hold the same handle, and both destructors would close it.
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // Every row of the query, each as its columns' text.
    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return result;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite turns numbers into text, which is why the tests compare them with strings
                // such as "1". SQL NULL becomes an empty string. The text is copied because the
                // pointer is valid only until the next step.
                const unsigned char* text = sqlite3_column_text(statement, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }
    std::string value(const std::string& sql) const {
        const auto all = rows(sql);
        return all.empty() || all[0].empty() ? "<none>" : all[0][0];
    }
    std::vector<std::string> column(const std::string& sql) const {
        std::vector<std::string> values;
        for (const auto& row : rows(sql)) values.push_back(row.at(0));
        return values;
    }

  private:
    sqlite3* db_ = nullptr;
};

// The initializers are positional and must follow the order of AnkiNote's members. The package
// test below sees the first four again in flds: word, marked-up form, plain form, index.
AnkiNote note_of(const std::string& word, const std::string& plain, int index) {
    return {word, "<b>" + plain + "</b>", plain, std::to_string(index), "", "", "results.csv"};
}

// The result is 48 bytes: 4 + 4 + 8 + 32. The zero bytes come from a counted string because a
// literal converted to std::string would end at the first one. A different fill gives different
// content, and so a different media name.
std::string wav_bytes(char fill) {
    return "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string(32, fill);
}

class ApkgWriterTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir_.valid()); }
    std::filesystem::path target(const std::string& name = "deck.apkg") const {
        return dir_.path() / name;
    }
    // The time is fixed, so two packages written by one test differ through their notes and not
    // through the clock. cancel keeps its default.
    PackageOutcome write(std::vector<PackageNote> notes, const std::string& name = "deck.apkg") {
        PackageJob job;
        job.target = target(name);
        job.notes = std::move(notes);
        job.now_ms = 1766102400000;
        return write_package(job);
    }
    // The only files in the folder, so that no temporary is left behind.
    std::set<std::string> files() const {
        // Folders are listed too, so comparing the whole set also catches a stray directory.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

  private:
    test::TempDir dir_;
};

TEST_F(ApkgWriterTest, WritesASchema11CollectionAnkiImports) {
    std::vector<PackageNote> notes = {
        {note_of("сло\u0301во", "слово", 2), {{{}, wav_bytes('a'), "wav"}}},
        {note_of("ма\u0301ма", "мама", 1), {}},
        {note_of("<&>", "<&>", 0), {{{}, wav_bytes('a'), "wav"}, {{}, wav_bytes('b'), "mp3"}}},
    };
    const PackageOutcome outcome = write(notes);
    ASSERT_EQ(outcome.error, PackageError::none) << outcome.detail;
    // The notes carry one, no and two sounds. A note with sound gets two cards and one without
    // gets one: 2 + 1 + 2 = 5. The 'a' sound is used by two notes but stored once, which leaves
    // two media files.
    EXPECT_EQ(outcome.notes, 3u);
    EXPECT_EQ(outcome.cards, 5u);
    EXPECT_EQ(outcome.media_files, 2u);
    EXPECT_EQ(files(), std::set<std::string>{"deck.apkg"});

    const auto entries = zip_entries(target());
    ASSERT_TRUE(entries.contains("collection.anki2"));
    ASSERT_TRUE(entries.contains("media"));
    const Collection col(entries.at("collection.anki2"));
    EXPECT_EQ(col.value("PRAGMA integrity_check"), "ok");

    // Every table and column of schema 11, and its indexes.
    const std::map<std::string, std::string> columns = {
        {"col", "id crt mod scm ver dty usn ls conf models decks dconf tags"},
        {"notes", "id guid mid mod usn tags flds sfld csum flags data"},
        {"cards",
         "id nid did ord mod usn type queue due ivl factor reps lapses left odue odid flags data"},
        {"revlog", "id cid usn ease ivl lastIvl factor time type"},
        {"graves", "usn oid type"},
    };
    for (const auto& [table, names] : columns) {
        std::string found;
        for (const std::string& name :
             col.column("SELECT name FROM pragma_table_info('" + table + "')"))
            found += (found.empty() ? "" : " ") + name;
        EXPECT_EQ(found, names) << table;
    }
    // Indexes SQLite makes by itself are named sqlite_autoindex_..., so the pattern does not count
    // them.
    EXPECT_EQ(col.column("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_%'")
                  .size(),
              7u);
    // The row count and the version are joined as text: one row with version 11 reads "111".
    EXPECT_EQ(col.value("SELECT count(*) || ver FROM col"), "111");

    // The note type, its fields and templates, the deck and its options.
    const std::string model = "json_extract(models, '$.\"" + std::to_string(NOTE_TYPE_ID) + "\"";
    // AND gives 1 only if all four columns hold valid JSON; the json_extract calls below would
    // stop with an error on malformed text.
    EXPECT_EQ(col.value("SELECT json_valid(models) AND json_valid(decks) AND json_valid(dconf) "
                        "AND json_valid(conf) FROM col"),
              "1");
    // model is an unfinished call, and each use adds the rest of the path, the quote and the
    // parenthesis. The id stands in double quotes inside the path because it is an object key.
    EXPECT_EQ(col.value("SELECT " + model + ".name') FROM col"), NOTE_TYPE_NAME);
    EXPECT_EQ(col.column("SELECT value->>'name' FROM col, json_each(" + model + ".flds'))"),
              note_field_names());
    EXPECT_EQ(col.column("SELECT value->>'name' FROM col, json_each(" + model + ".tmpls'))"),
              (std::vector<std::string>{std::string(PRONOUNCE_TEMPLATE_NAME),
                                        std::string(LISTEN_TEMPLATE_NAME)}));
    // Index 1 is the second template, the listening one. Its whole front sits inside the Audio
    // condition, so it is blank for a note without sound, and Anki makes no card from a blank
    // front.
    EXPECT_EQ(
        col.value("SELECT " + model + ".tmpls[1].qfmt') FROM col"),
        "{{#Audio}}<div class=\"prompt\">聞いて、アクセントの位置は？</div>{{Audio}}{{/Audio}}");
    const std::string deck = "json_extract(decks, '$.\"" + std::to_string(DECK_ID) + "\"";
    EXPECT_EQ(col.value("SELECT " + deck + ".name') FROM col"), DECK_NAME);
    // The deck's conf is the key of its options group in dconf. The query builds the second path
    // from it, so a key that is not there gives NULL, read as an empty string, instead of
    // "Default".
    EXPECT_EQ(col.value("SELECT json_extract(dconf, '$.\"' || " + deck +
                        ".conf') || '\".name') FROM col"),
              "Default");

    // Cards, notes and note types refer to each other; the field count is the type's.
    EXPECT_EQ(
        col.value("SELECT count(*) FROM cards WHERE nid NOT IN (SELECT id FROM notes) OR did != " +
                  std::to_string(DECK_ID)),
        "0");
    EXPECT_EQ(col.value("SELECT count(*) FROM notes WHERE mid != " + std::to_string(NOTE_TYPE_ID)),
              "0");
    // The counts follow the order of the notes passed in, so this also relies on note ids rising
    // in that order, as do the fields[0] and fields[2] checks below.
    EXPECT_EQ(col.column("SELECT count(*) FROM cards GROUP BY nid ORDER BY nid"),
              (std::vector<std::string>{"2", "1", "2"}));
    const auto fields = col.rows("SELECT flds, sfld, csum, guid FROM notes ORDER BY id");
    ASSERT_EQ(fields.size(), 3u);
    // The fields are joined by the byte 0x1F, so n fields hold n - 1 separators.
    for (const auto& row : fields) {
        EXPECT_EQ(std::count(row[0].begin(), row[0].end(), '\x1f') + 1,
                  static_cast<long>(note_field_names().size()));
    }
    // sfld is the first field without HTML, csum the first 8 hex digits of its SHA-1.
    EXPECT_EQ(fields[0][1], "сло\u0301во");
    // The literal is split before the 2 because a hex escape takes in all the hex digits after it:
    // "\x1f2" would be read as one character.
    EXPECT_TRUE(
        fields[0][0].starts_with("сло\u0301во\x1f<b>слово</b>\x1fслово\x1f"
                                 "2\x1f"));
    // The sort field keeps the bare characters, while flds holds the same text escaped for HTML.
    EXPECT_EQ(fields[2][1], "<&>");
    EXPECT_TRUE(fields[2][0].starts_with("&lt;&amp;&gt;\x1f"));
    std::array<unsigned char, 20> digest{};
    EVP_Digest(fields[0][1].data(), fields[0][1].size(), digest.data(), nullptr, EVP_sha1(),
               nullptr);
    // The first four digest bytes are read with the highest first. The first is widened before the
    // shift because a byte of 0x80 or more, moved up 24 bits, does not fit in an int: 80 00 00 01
    // must give 2147483649.
    const long long csum = (static_cast<long long>(digest[0]) << 24) | (digest[1] << 16) |
                           (digest[2] << 8) | digest[3];
    EXPECT_EQ(fields[0][2], std::to_string(csum));
    EXPECT_EQ(fields[0][3], note_guid("сло\u0301во"));

    // media names exactly the zip's other entries, and every [sound:] one of them.
    std::set<std::string> listed_entries;
    std::set<std::string> listed_names;
    {
        // This empty database serves just as a JSON parser. The keys of media are zip entry names
        // and the values are the file names that notes refer to.
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM json_each(?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, entries.at("media").c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            listed_entries.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            listed_names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    std::set<std::string> zip_media;
    for (const auto& [name, bytes] : entries)
        if (name != "collection.anki2" && name != "media") zip_media.insert(name);
    EXPECT_EQ(listed_entries, zip_media);
    EXPECT_EQ(listed_names, (std::set<std::string>{media_name(wav_bytes('a'), "wav"),
                                                   media_name(wav_bytes('b'), "mp3")}));
    for (const auto& row : fields) {
        const std::string& flds = row[0];
        for (std::size_t at = flds.find("[sound:"); at != std::string::npos;
             at = flds.find("[sound:", at + 1)) {
            // The tag's opening is 7 characters long. In "[sound:x.wav]" at position 0 the bracket
            // is at 12, so the name starts at 7 and has 12 - 0 - 7 = 5 characters.
            const std::string name = flds.substr(at + 7, flds.find(']', at) - at - 7);
            EXPECT_TRUE(listed_names.contains(name)) << name;
        }
    }
    // Two sounds of one note stand in the order given, with nothing between their tags.
    EXPECT_NE(fields[2][0].find("[sound:" + media_name(wav_bytes('a'), "wav") +
                                "][sound:" + media_name(wav_bytes('b'), "mp3") + "]"),
              std::string::npos);
    EXPECT_TRUE(media_name("x", "wav").starts_with("lirvanto-"));
    EXPECT_EQ(media_name("x", "wav").size(), std::string("lirvanto-0123456789abcdef.wav").size());
}

// Anki recognizes a note it already has by its guid, so a later export of a longer log must give
// the old words the same guids, or importing it would add them twice.
TEST_F(ApkgWriterTest, AGrownLogKeepsItsGuidsAndAddsTheNewOnes) {
    ASSERT_EQ(write({{note_of("сло\u0301во", "слово", 2), {}}}, "first.apkg").error,
              PackageError::none);
    ASSERT_EQ(
        write({{note_of("сло\u0301во", "слово", 2), {}}, {note_of("ма\u0301ма", "мама", 1), {}}},
              "second.apkg")
            .error,
        PackageError::none);
    // The temporary Collection lives until the end of the return expression, and column() returns
    // its own strings, so the result outlives the database.
    const auto guids = [&](const std::string& name) {
        return Collection(zip_entries(target(name)).at("collection.anki2"))
            .column("SELECT guid FROM notes ORDER BY id");
    };
    const auto first = guids("first.apkg");
    const auto second = guids("second.apkg");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], first[0]);
    EXPECT_NE(second[1], first[0]);
    // Both words are spelled the same without the mark, so the guid must depend on the accented
    // form.
    EXPECT_NE(note_guid("за\u0301мок"), note_guid("замо\u0301к"));
}

TEST_F(ApkgWriterTest, AFailedOrCancelledExportLeavesNoFile) {
    // A folder that does not exist.
    PackageJob job;
    job.target = target("missing") / "deck.apkg";
    job.notes = {{note_of("a\u0301", "a", 0), {}}};
    PackageOutcome outcome = write_package(job);
    EXPECT_EQ(outcome.error, PackageError::unwritable);
    EXPECT_EQ(outcome.system_error, ENOENT);

    // Cancelled before it starts, and a sound that cannot be read.
    std::atomic<bool> cancel{true};
    // The same job is used again from here on, so what one step sets stays for the next. The flag
    // is held by pointer and must outlive the calls.
    job.target = target();
    job.cancel = &cancel;
    EXPECT_EQ(write_package(job).error, PackageError::cancelled);
    // The job still points at the flag, so the following exports also show that a flag set to
    // false cancels nothing.
    cancel = false;
    // This sound is given by a path and not by its bytes, so the writer has to read a file, and
    // that file does not exist.
    job.notes[0].sounds = {{target("no.wav"), "", "wav"}};
    EXPECT_EQ(write_package(job).error, PackageError::unreadable_media);
    // This covers all three failures above: neither a package, a temporary nor the missing folder
    // may have appeared.
    EXPECT_TRUE(files().empty());

    // An existing target stays as it was when the export fails.
    std::filesystem::create_directory(target("ro"));
    {
        std::FILE* old = std::fopen(target("ro/deck.apkg").c_str(), "w");
        std::fputs("old", old);
        std::fclose(old);
    }
    ::chmod(target("ro").c_str(), 0500);
    // Mode 0500 does not hold back a privileged user such as root, so the check runs only where
    // the folder really refuses writing.
    if (::access(target("ro").c_str(), W_OK) != 0) {
        job.target = target("ro/deck.apkg");
        // The unreadable sound has to go, or its error could come in place of the one expected
        // here.
        job.notes[0].sounds.clear();
        outcome = write_package(job);
        EXPECT_EQ(outcome.error, PackageError::unwritable);
        // The old file itself is still writable by its owner, so EACCES shows that the writer
        // creates a new file in the folder and does not open the target in place. The three bytes
        // of "old" stay.
        EXPECT_EQ(outcome.system_error, EACCES);
        EXPECT_EQ(std::filesystem::file_size(target("ro/deck.apkg")), 3u);
    }
    ::chmod(target("ro").c_str(), 0700);
}

}  // namespace
}  // namespace lirvanto::anki
