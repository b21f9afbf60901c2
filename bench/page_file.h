#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace lirvanto::bench {

// A saved page, read the way lirvanto-extract reads it: in 64 KiB blocks into one string,
// so that only the parse differs between the floor and the extraction.
inline std::optional<std::string> read_page_file(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return std::nullopt;
    std::string content;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return content;
}

}  // namespace lirvanto::bench
