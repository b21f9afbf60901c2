// The results log's row format, read back by a strict CSV reader: every row must give
// back exactly its fields, quoted exactly when they need it, and end with CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/results_log.h"

namespace {

struct Field {
    std::string text;
    bool quoted = false;
};

// RFC 4180 with nothing tolerated: a quote only opens a field, a closed quote is
// followed by a comma or the end, a bare field holds no quote, CR or LF, and the row
// ends with exactly one CR LF.
std::optional<std::vector<Field>> read_row(std::string_view row) {
    if (!row.ends_with("\r\n")) return std::nullopt;
    const std::string_view body = row.substr(0, row.size() - 2);
    std::vector<Field> fields;
    std::size_t i = 0;
    for (;;) {
        Field f;
        if (i < body.size() && body[i] == '"') {
            f.quoted = true;
            ++i;
            for (;;) {
                if (i >= body.size()) return std::nullopt;  // unterminated
                if (body[i] == '"') {
                    if (i + 1 < body.size() && body[i + 1] == '"') {
                        f.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                f.text += body[i++];
            }
        } else {
            while (i < body.size() && body[i] != ',') {
                const char c = body[i];
                if (c == '"' || c == '\r' || c == '\n') return std::nullopt;
                f.text += c;
                ++i;
            }
        }
        fields.push_back(std::move(f));
        if (i == body.size()) return fields;
        if (body[i] != ',') return std::nullopt;
        ++i;
    }
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Fields are the input's parts between NUL bytes, at most eight of them.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && fields.size() < 8) {
            fields.emplace_back();
        } else {
            fields.back().push_back(static_cast<char>(data[i]));
        }
    }
    const std::string row = lirvanto::format_csv_row(fields);
    const auto read = read_row(row);
    if (!read) fail("the row is not strict CSV");
    if (read->size() != fields.size()) fail("the row has another number of fields");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if ((*read)[i].text != fields[i]) fail("a field did not come back unchanged");
        const bool needs = fields[i].find_first_of(",\"\r\n") != std::string::npos;
        if ((*read)[i].quoted != needs) fail("a field is quoted without need, or not at all");
    }
    return 0;
}
