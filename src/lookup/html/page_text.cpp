#include "lookup/html/page_text.h"

#include <cstring>

namespace lirvanto {

bool needs_line_and_nul_cleanup(std::string_view html) {
    return std::memchr(html.data(), '\0', html.size()) != nullptr ||
           std::memchr(html.data(), '\r', html.size()) != nullptr;
}

std::string without_nul_and_cr(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '\0') continue;
        if (c == '\r') {
            // A CR whose LF follows (NUL bytes between them aside) goes with it.
            std::size_t next = i + 1;
            while (next < html.size() && html[next] == '\0') ++next;
            if (next < html.size() && html[next] == '\n') i = next;
            out.push_back('\n');
            continue;
        }
        out.push_back(c);
    }
    return out;
}

namespace {

// The UTF-8 length of the invisible character at the start of `s`, or 0.
std::size_t invisible_at(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() >= 2 && b(0) == 0xC2 && b(1) == 0xAD) return 2;  // U+00AD
    if (s.size() < 3) return 0;
    if (b(0) == 0xE2 && b(1) == 0x80 && b(2) >= 0x8B && b(2) <= 0x8D) return 3;  // U+200B-D
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0xA0) return 3;                  // U+2060
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;                  // U+FEFF
    return 0;
}

// The first byte at or after `from` that can start an invisible character, or the end.
std::size_t next_candidate(std::string_view text, std::size_t from) {
    std::size_t first = text.size();
    for (const char lead : {'\xC2', '\xE2', '\xEF'}) {
        const void* found = std::memchr(text.data() + from, lead, first - from);
        if (found) first = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    }
    return first;
}

}  // namespace

void append_visible(std::string& out, std::string_view text) {
    std::size_t kept = 0;  // start of the run not yet appended
    for (std::size_t i = next_candidate(text, 0); i < text.size(); i = next_candidate(text, i)) {
        const std::size_t n = invisible_at(text.substr(i));
        if (n == 0) {
            ++i;
            continue;
        }
        out.append(text.substr(kept, i - kept));
        i += n;
        kept = i;
    }
    out.append(text.substr(kept));
}

}  // namespace lirvanto
