/*
 * Builds an Anki collection as a SQLite database in memory and returns its raw bytes, with no file
 * of its own. collection_bytes() drives the work: it creates the tables, writes the single col row
 * whose JSON columns describe the note type, the decks and the options, adds the notes with their
 * cards, and serializes the result. The ids and field positions in that JSON must agree with those
 * in the rows, since Anki joins the two by number. Failures and cancelling leave as a thrown
 * PackageFailure, and the owning pointers release the statements and the database on the way out.
 */
#include "records/anki/anki_collection.h"

#include <sqlite3.h>

#include <memory>
#include <string_view>

namespace lirvanto::anki {

namespace {

// Anki's schema 11, as its own versions 2.1.x create it.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE col (
    id integer primary key, crt integer not null, mod integer not null,
    scm integer not null, ver integer not null, dty integer not null,
    usn integer not null, ls integer not null, conf text not null,
    models text not null, decks text not null, dconf text not null, tags text not null);
CREATE TABLE notes (
    id integer primary key, guid text not null, mid integer not null,
    mod integer not null, usn integer not null, tags text not null,
    flds text not null, sfld integer not null, csum integer not null,
    flags integer not null, data text not null);
CREATE TABLE cards (
    id integer primary key, nid integer not null, did integer not null,
    ord integer not null, mod integer not null, usn integer not null,
    type integer not null, queue integer not null, due integer not null,
    ivl integer not null, factor integer not null, reps integer not null,
    lapses integer not null, left integer not null, odue integer not null,
    odid integer not null, flags integer not null, data text not null);
CREATE TABLE revlog (
    id integer primary key, cid integer not null, usn integer not null,
    ease integer not null, ivl integer not null, lastIvl integer not null,
    factor integer not null, time integer not null, type integer not null);
CREATE TABLE graves (usn integer not null, oid integer not null, type integer not null);
CREATE INDEX ix_notes_usn on notes (usn);
CREATE INDEX ix_cards_usn on cards (usn);
CREATE INDEX ix_revlog_usn on revlog (usn);
CREATE INDEX ix_cards_nid on cards (nid);
CREATE INDEX ix_cards_sched on cards (did, queue, due);
CREATE INDEX ix_revlog_cid on revlog (cid);
CREATE INDEX ix_notes_csum on notes (csum);
)sql";

constexpr int SCHEMA_VERSION = 11;
// A note's fields share one column and are told apart by this byte alone, so no field may contain
// it.
constexpr char FIELD_SEPARATOR = '\x1f';
constexpr int DEFAULT_DECK_ID = 1;
constexpr int DEFAULT_OPTIONS_ID = 1;

// Cyrillic in large type, readable on Anki's light and dark backgrounds; in the dark the
// stressed letter's red is lightened (the underline stays the cue either way).
constexpr const char* CARD_CSS =
    ".card { font-family: \"Liberation Sans\", \"Noto Sans\", \"Noto Sans CJK JP\", sans-serif;"
    " font-size: 22px; text-align: center; color: #1a1a1a; background-color: #fdfdfd; }\n"
    ".plain, .stressed { font-size: 64px; line-height: 1.4; }\n"
    ".word { font-size: 40px; margin-top: 0.3em; }\n"
    ".other, .input, .prompt { font-size: 20px; color: #555555; margin-top: 0.6em; }\n"
    ".nightMode.card, .night_mode .card, .nightMode .card"
    " { color: #eeeeee; background-color: #1e1e1e; }\n"
    ".nightMode .other, .nightMode .input, .nightMode .prompt, .night_mode .other,"
    " .night_mode .input, .night_mode .prompt { color: #bbbbbb; }\n"
    ".nightMode .stressed span, .night_mode .stressed span { color: #ff6b6b !important; }\n";

constexpr const char* PRONOUNCE_FRONT = "<div class=\"plain\">{{Plain}}</div>";
constexpr const char* PRONOUNCE_BACK =
    "<div class=\"stressed\">{{Stressed}}</div>\n"
    "<div class=\"word\">{{Word}}</div>\n"
    "{{#Other stresses}}<div class=\"other\">ほかのアクセント: {{Other stresses}}</div>"
    "{{/Other stresses}}\n"
    "{{#Input}}<div class=\"input\">入力: {{Input}}</div>{{/Input}}\n"
    "{{Audio}}";
// The section around the whole front leaves it empty when there is no audio; insert_notes() makes
// no listening card for such a note either.
constexpr const char* LISTEN_FRONT =
    "{{#Audio}}<div class=\"prompt\">聞いて、アクセントの位置は？</div>{{Audio}}{{/Audio}}";
constexpr const char* LISTEN_BACK = "<div class=\"stressed\">{{Stressed}}</div>";

// The field index each template needs, for Anki versions that read "req".
constexpr int PLAIN_FIELD = 2;
// Counted from 0 in note_field_names(): "Plain" is at 2 and "Audio" at 6. Reordering the names
// means changing both constants.
constexpr int AUDIO_FIELD = 6;

// The message is copied out of the connection before the exception unwinds and closes it. A null
// `db` is what SQLite leaves when it could not even allocate the connection.
[[noreturn]] void fail_database(sqlite3* db, const char* what) {
    throw PackageFailure{PackageError::internal, 0,
                         std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
}

void append_json_string(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 Cyrillic or Japanese are negative and would
        // pass the < 0x20 test below; as unsigned values they are 0x80 or more and are copied
        // unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (c == '\n') {
            json += "\\n";
        } else if (byte < 0x20) {
            static constexpr char HEX[] = "0123456789abcdef";
            json += "\\u00";
            json += HEX[byte >> 4];
            json += HEX[byte & 0xF];
        } else {
            json += c;
        }
    }
    json += '"';
}

std::string json_string(std::string_view text) {
    std::string json;
    append_json_string(json, text);
    return json;
}

std::string template_json(std::string_view name, int ord, const char* front, const char* back) {
    return "{\"name\":" + json_string(name) + ",\"ord\":" + std::to_string(ord) +
           ",\"qfmt\":" + json_string(front) + ",\"afmt\":" + json_string(back) +
           ",\"bqfmt\":\"\",\"bafmt\":\"\",\"did\":null,\"bfont\":\"\",\"bsize\":0}";
}

// The note type's id is both the key of the object and its "id", and the notes' mid column carries
// the same number. "sortf" 0 makes the first field the sort field, which is the one insert_notes()
// strips for sfld. In "req", [0,"any",[2]] says that template 0 needs field 2, and [1,"any",[6]]
// that template 1 needs field 6.
std::string models_json(std::int64_t now_s) {
    std::string fields;
    const std::vector<std::string>& names = note_field_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) fields += ',';
        // A field's "ord" is its place in the joined text of a note, so the names have to stay in
        // the order in which the values are joined.
        fields += "{\"name\":" + json_string(names[i]) + ",\"ord\":" + std::to_string(i) +
                  ",\"sticky\":false,\"rtl\":false,\"font\":\"Liberation Sans\",\"size\":20,"
                  "\"media\":[]}";
    }
    const std::string id = std::to_string(NOTE_TYPE_ID);
    return "{\"" + id + "\":{\"id\":" + id + ",\"name\":" + json_string(NOTE_TYPE_NAME) +
           ",\"type\":0,\"mod\":" + std::to_string(now_s) +
           ",\"usn\":-1,\"sortf\":0,\"did\":" + std::to_string(DECK_ID) + ",\"tmpls\":[" +
           template_json(PRONOUNCE_TEMPLATE_NAME, 0, PRONOUNCE_FRONT, PRONOUNCE_BACK) + "," +
           template_json(LISTEN_TEMPLATE_NAME, 1, LISTEN_FRONT, LISTEN_BACK) + "],\"flds\":[" +
           fields + "],\"css\":" + json_string(CARD_CSS) + ",\"latexPre\":" +
           json_string(
               "\\documentclass[12pt]{article}\n\\special{papersize=3in,5in}\n"
               "\\usepackage[utf8]{inputenc}\n\\usepackage{amssymb,amsmath}\n"
               "\\pagestyle{empty}\n\\setlength{\\parindent}{0in}\n"
               "\\begin{document}\n") +
           ",\"latexPost\":" + json_string("\\end{document}") +
           ",\"latexsvg\":false,\"req\":[[0,\"any\",[" + std::to_string(PLAIN_FIELD) +
           "]],[1,\"any\",[" + std::to_string(AUDIO_FIELD) + "]]],\"tags\":[],\"vers\":[]}}";
}

// Gives one "id":{...} member without outer braces, so that decks_json() can join several into one
// object. "conf" refers to the options group that options_json() writes under the same id.
std::string deck_json(std::int64_t id, std::string_view name, std::int64_t now_s) {
    return "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) +
           ",\"name\":" + json_string(name) + ",\"desc\":\"\",\"mod\":" + std::to_string(now_s) +
           ",\"usn\":-1,\"collapsed\":false,\"browserCollapsed\":false,\"newToday\":[0,0],"
           "\"revToday\":[0,0],\"lrnToday\":[0,0],\"timeToday\":[0,0],\"dyn\":0,\"conf\":" +
           std::to_string(DEFAULT_OPTIONS_ID) + ",\"extendNew\":0,\"extendRev\":0}";
}

std::string decks_json(std::int64_t now_s) {
    return "{" + deck_json(DEFAULT_DECK_ID, "Default", now_s) + "," +
           deck_json(DECK_ID, DECK_NAME, now_s) + "}";
}

std::string options_json() {
    return "{\"" + std::to_string(DEFAULT_OPTIONS_ID) +
           "\":{\"id\":" + std::to_string(DEFAULT_OPTIONS_ID) +
           ",\"name\":\"Default\",\"mod\":0,\"usn\":0,\"maxTaken\":60,\"autoplay\":true,"
           "\"timer\":0,\"replayq\":true,\"dyn\":false,"
           "\"new\":{\"bury\":false,\"delays\":[1.0,10.0],\"initialFactor\":2500,"
           "\"ints\":[1,4,0],\"order\":1,\"perDay\":20},"
           "\"rev\":{\"bury\":false,\"ease4\":1.3,\"ivlFct\":1.0,\"maxIvl\":36500,"
           "\"perDay\":200,\"hardFactor\":1.2},"
           "\"lapse\":{\"delays\":[10.0],\"leechAction\":1,\"leechFails\":8,\"minInt\":1,"
           "\"mult\":0.0}}}";
}

// New cards are numbered by note from 1, so with 3 notes the positions 1 to 3 are taken and
// "nextPos" is 4. "curModel" is written as a string, unlike the numeric deck ids.
std::string conf_json(std::size_t note_count) {
    return "{\"activeDecks\":[" + std::to_string(DECK_ID) +
           "],\"curDeck\":" + std::to_string(DECK_ID) +
           ",\"newSpread\":0,\"collapseTime\":1200,\"timeLim\":0,\"estTimes\":true,"
           "\"dueCounts\":true,\"curModel\":\"" +
           std::to_string(NOTE_TYPE_ID) + "\",\"nextPos\":" + std::to_string(note_count + 1) +
           ",\"sortType\":\"noteFld\",\"sortBackwards\":false,\"addToCur\":true,"
           "\"dayLearnFirst\":false,\"schedVer\":1}";
}

// sqlite3_close() refuses to close a connection that still has unfinalized statements, so every
// Statement must be gone before its Database. The functions that prepare statements keep them as
// locals, which end before collection_bytes() lets go of the connection.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// sqlite3_exec() runs all the statements of `sql` in turn, which is how SCHEMA goes through in one
// call.
void execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail_database(db, "SQL");
}

// The length -1 reads `sql` up to its final zero. The caller owns the result and can step it many
// times, so a row costs only new bindings.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail_database(db, "prepare");
    return Statement(statement);
}

// Binds the values in order, runs the statement once and makes it ready for the next row.
class Row {
  public:
    // Both pointers are borrowed. A Row serves for a single row: its column count starts at 0 and
    // is not set back by insert().
    explicit Row(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    Row& add(std::int64_t value) {
        // SQLite numbers parameters from 1, hence the increment before use. The calls must follow
        // the order of the question marks in the SQL, which skips the columns given there as
        // constants.
        sqlite3_bind_int64(statement_, ++column_, value);
        return *this;
    }
    Row& add(std::string_view text) {
        // SQLITE_TRANSIENT has SQLite take its own copy at once, so temporaries such as the JSON
        // strings may be passed.
        sqlite3_bind_text64(statement_, ++column_, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
        return *this;
    }
    void insert() {
        // An INSERT gives no rows, so anything but SQLITE_DONE is a failure, for example a broken
        // constraint.
        if (sqlite3_step(statement_) != SQLITE_DONE) fail_database(db_, "insert");
        // A statement has to be reset before it can be bound again. Resetting keeps the old
        // values, so they are cleared separately and cannot slip into the next row.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
    int column_ = 0;
};

// Empty fields keep their separator, so later ones stay in place: "a", "" and "b" give a, two
// separators, b.
std::string joined_fields(const std::vector<std::string>& fields) {
    std::string flds;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) flds += FIELD_SEPARATOR;
        flds += fields[i];
    }
    return flds;
}

void insert_collection_row(sqlite3* db, std::size_t note_count, std::int64_t now_ms) {
    const std::int64_t now_s = now_ms / 1000;
    // The collection's creation: the start of the day, as Anki keeps it.
    const std::int64_t day_start = now_s - now_s % 86400;
    // The eight parameters are crt, mod, scm, ver, conf, models, decks and dconf. crt is in
    // seconds while mod and scm are in milliseconds. The day is cut in UTC: 1700000000 s is 80000
    // s into its day, so crt becomes 1699920000.
    Statement col =
        prepare(db, "INSERT INTO col VALUES (1, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, ?, '{}')");
    Row(db, col.get())
        .add(day_start)
        .add(now_ms)
        .add(now_ms)
        .add(std::int64_t{SCHEMA_VERSION})
        .add(conf_json(note_count))
        .add(models_json(now_s))
        .add(decks_json(now_s))
        .add(options_json())
        .insert();
}

// Runs inside the caller's transaction and leaves by exception when cancelled, so a partly filled
// database is never serialized. `cancel` may be null and is looked at once per note.
void insert_notes(sqlite3* db, const std::vector<CollectionNote>& notes, std::int64_t now_ms,
                  const std::atomic<bool>* cancel) {
    const std::int64_t now_s = now_ms / 1000;
    Statement note_insert =
        prepare(db, "INSERT INTO notes VALUES (?, ?, ?, ?, -1, '', ?, ?, ?, 0, '')");
    Statement card_insert = prepare(
        db, "INSERT INTO cards VALUES (?, ?, ?, ?, ?, -1, 0, 0, ?, 0, 0, 0, 0, 0, 0, 0, 0, '')");
    // Ids are milliseconds, as Anki makes them; one apart keeps them unique.
    std::int64_t next_card_id = now_ms;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (cancel && cancel->load()) throw PackageFailure{PackageError::cancelled, 0, "cancelled"};
        const CollectionNote& note = notes[i];
        // Notes and cards have separate id sequences that start at the same millisecond. With
        // now_ms 1000 and two notes, the first with audio, the notes are 1000 and 1001 and the
        // cards 1000 and 1001 for the first note, 1002 for the second.
        const std::int64_t note_id = now_ms + static_cast<std::int64_t>(i);
        // `fields` must not be empty. The checksum is taken from this stripped text, not from the
        // HTML, so sfld and csum always describe the same string.
        const std::string sort_field = stripped_field(note.fields.front());
        Row(db, note_insert.get())
            .add(note_id)
            .add(note.guid)
            .add(NOTE_TYPE_ID)
            .add(now_s)
            .add(joined_fields(note.fields))
            .add(sort_field)
            .add(field_checksum(sort_field))
            .insert();
        // Template 1 is the listening card, so leaving it out means stopping after ord 0. Both
        // cards of a note get the same due position, i + 1.
        const int templates = note.has_audio ? 2 : 1;
        for (int ord = 0; ord < templates; ++ord) {
            Row(db, card_insert.get())
                .add(next_card_id++)
                .add(note_id)
                .add(DECK_ID)
                .add(std::int64_t{ord})
                .add(now_s)
                .add(static_cast<std::int64_t>(i + 1))
                .insert();
        }
    }
}

}  // namespace

// Working byte by byte is enough for UTF-8, because the bytes of a multi-byte character are all
// 0x80 or more and never equal one of these four.
std::string html_text(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

// Undoes html_text() and drops whatever stands between < and >. A tag that is never closed
// swallows the rest of the text. An & that starts none of the four entities is kept as it is.
std::string stripped_field(std::string_view html) {
    static constexpr std::pair<std::string_view, char> ENTITIES[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string text;
    bool in_tag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (in_tag) {
            in_tag = c != '>';
            continue;
        }
        if (c == '<') {
            in_tag = true;
            continue;
        }
        bool decoded = false;
        if (c == '&') {
            for (const auto& [entity, character] : ENTITIES) {
                if (html.substr(i).starts_with(entity)) {
                    text += character;
                    // The loop's own ++i takes the last step past the entity. Decoded text is not
                    // read again, so &amp;lt; gives &lt; and not <.
                    i += entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) text += c;
    }
    return text;
}

std::string collection_bytes(const std::vector<CollectionNote>& notes, std::int64_t now_ms,
                             const std::atomic<bool>* cancel) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Takes ownership before the result is checked, because SQLite can hand back a connection even
    // when opening fails, and that one has to be closed too.
    Database db(raw);
    if (opened != SQLITE_OK) fail_database(raw, "open");
    // One transaction holds the schema and all rows, instead of one for each INSERT.
    execute(db.get(), "BEGIN");
    execute(db.get(), SCHEMA);
    insert_collection_row(db.get(), notes.size(), now_ms);
    insert_notes(db.get(), notes, now_ms, cancel);
    execute(db.get(), "COMMIT");
    // ANALYZE stores its statistics in a table of this database, so it must come after the rows it
    // counts and before the bytes are taken.
    execute(db.get(), "ANALYZE");
    sqlite3_int64 size = 0;
    // With flags 0 SQLite returns a fresh allocation that belongs to the caller; it is copied into
    // a string and given back with sqlite3_free().
    unsigned char* bytes = sqlite3_serialize(db.get(), "main", &size, 0);
    if (!bytes) fail_database(db.get(), "serialize");
    std::string copy(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    return copy;
}

}  // namespace lirvanto::anki
