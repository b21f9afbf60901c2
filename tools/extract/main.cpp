// lirvanto-extract: runs a saved dictionary page through exactly what the program does
// with a page it has just received (decoding, parsing, extraction) and prints the result
// as one JSON line. When a site changes its markup, this shows why a word fails.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "lookup/html/charset.h"
#include "lookup/html/page.h"
#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"
#include "result_json.h"

namespace {

// Covers a bad command line and an input file that cannot be read. Status 1 is kept for a page
// that throws while being read and for output that cannot be written.
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "usage: lirvanto-extract primary|fallback FILE [--charset NAME]\n"
    "  Reads a saved page of the primary (search page) or fallback (entry page) site and\n"
    "  prints {\"plain\":...,\"accent_index\":...,\"accented\":...,\"audio_url\":...,\n"
    "  \"other_accented\":[...]} or null.\n"
    "  --charset NAME  decode as if the response declared \"text/html; charset=NAME\";\n"
    "                  without it, as a response that declares no charset.\n";

int usage_error(const std::string& message) {
    std::cerr << "lirvanto-extract: " << message << "\n" << USAGE;
    return EXIT_USAGE;
}

// Returns the bytes unchanged, since the charset is decided later. An empty file gives an empty
// string; nullopt means failure, and only then is `error` set.
std::optional<std::string> read_file(const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    // fread returns 0 both at end of file and on error, so ferror has to tell them apart. errno is
    // saved before fclose, which may overwrite it.
    const bool failed = std::ferror(f);
    const int saved = errno;
    std::fclose(f);
    if (failed) {
        error = std::strerror(saved);
        return std::nullopt;
    }
    return content;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> source, file, charset;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << USAGE;
            return 0;
        }
        if (arg == "--charset") {
            if (i + 1 >= argc) return usage_error("--charset needs a name");
            // Steps past the name so that the loop does not take it for the source or file. If the
            // option is repeated, the last name wins.
            charset = argv[++i];
        } else if (arg.starts_with("--charset=")) {
            // 10 is the length of "--charset=", so "--charset=utf-8" leaves "utf-8". An empty
            // remainder is rejected after the loop.
            charset = std::string(arg.substr(10));
        } else if (arg.starts_with("-") && arg != "-") {
            // A lone "-" passes as a plain argument; given as the file, it is opened under that
            // name, not read from standard input.
            return usage_error("unknown option " + std::string(arg));
        } else if (!source) {
            source = arg;
        } else if (!file) {
            file = arg;
        } else {
            return usage_error("unexpected argument " + std::string(arg));
        }
    }
    // Checked after the loop, so options may stand before, between or after the two arguments.
    if (!source || !file) return usage_error("a source and a file are needed");
    if (*source != "primary" && *source != "fallback")
        return usage_error("unknown source \"" + *source + "\" (primary or fallback)");
    if (charset && charset->empty()) return usage_error("--charset needs a name");

    std::string error;
    const std::optional<std::string> body = read_file(*file, error);
    if (!body) {
        std::cerr << "lirvanto-extract: cannot read " << *file << ": " << error << "\n";
        return EXIT_USAGE;
    }
    // Only a note on stderr: the name is still passed on below, and stdout keeps nothing but the
    // JSON line.
    if (charset && !lirvanto::is_supported_charset(
                       lirvanto::charset_from_content_type("text/html; charset=" + *charset))) {
        // The program meets such names on real responses and goes on without them.
        std::cerr << "lirvanto-extract: note: charset \"" << *charset
                  << "\" is not supported; the page's own charset or UTF-8 is used\n";
    }

    try {
        const std::string content_type = charset ? "text/html; charset=" + *charset : "";
        const lirvanto::PageResult read = *source == "primary"
                                              ? lirvanto::read_primary_page(*body, content_type)
                                              : lirvanto::read_fallback_page(*body, content_type);
        // A page without a result prints null and still ends with status 0, so callers must look
        // at the output.
        std::cout << lirvanto::tools::result_json(read.result) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "lirvanto-extract: reading the page failed: " << e.what() << "\n";
        return 1;
    }
    // Flushing here brings out a failed write, such as on a full disk, while the exit status can
    // still report it.
    return std::cout.flush() ? 0 : 1;
}
