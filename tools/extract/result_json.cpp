/*
 * Turns a lookup result into one line of JSON, built by hand in a fixed key order. Text fields are
 * converted from UTF-32 to UTF-8, and every string value goes through json_string, which repairs
 * and escapes it. Keys and punctuation are written as literals.
 */
#include "result_json.h"

#include "lookup/text/text.h"

namespace lirvanto::tools {

std::string json_string(std::string_view text) {
    // Repair comes before escaping, so the loop can copy bytes of multi-byte characters one at a
    // time.
    const std::string utf8 = is_valid_utf8(text) ? std::string(text) : repair_utf8(text);
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    for (const char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast
                // they would be escaped as control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char HEX[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(HEX[(c >> 4) & 0xF]);
                    out.push_back(HEX[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

std::string result_json(const std::optional<LookupResult>& result) {
    if (!result) return "null";
    std::string out = "{\"plain\":" + json_string(u32_to_utf8(result->plain));
    out += ",\"accent_index\":";
    // Tests presence, not value, so index 0 prints as 0.
    out += result->accent_index ? std::to_string(*result->accent_index) : "null";
    out += ",\"accented\":" + json_string(u32_to_utf8(result->accented));
    out += ",\"audio_url\":";
    out += result->audio_url ? json_string(*result->audio_url) : "null";
    out += ",\"other_accented\":[";
    for (std::size_t i = 0; i < result->other_accented.size(); ++i) {
        if (i > 0) out += ',';
        out += json_string(u32_to_utf8(result->other_accented[i]));
    }
    out += "]}";
    return out;
}

}  // namespace lirvanto::tools
