/*
 * Turns the raw bytes of a web page into well-formed UTF-8 and works out which encoding to read
 * them in. decode_page tries a byte-order mark, the declared charset, the page's own meta tag and
 * finally UTF-8, then hands the body to decode_as. There UTF-8 is checked or repaired directly,
 * while other encodings go through an ICU converter whose UTF-16 output is encoded again. A
 * declared or meta name that ICU cannot open moves the choice on to the next candidate. No state
 * is kept between calls.
 */
#include "lookup/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <memory>

#include "lookup/text.h"

namespace lirvanto {

namespace {

// Folds A to Z without asking the locale; bytes from 0x80 up pass unchanged, so multi-byte text
// survives.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = ascii_lower(c);
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view strip(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The value after "charset" in `s`, as HTML's "extract a character encoding from a meta
// element" reads it.
std::string charset_after_keyword(std::string_view s) {
    const std::string low = lower(s);
    std::size_t pos = 0;
    while ((pos = low.find("charset", pos)) != std::string::npos) {
        std::size_t i = pos + 7;
        while (i < low.size() && is_space(low[i])) ++i;
        // A "charset" with no "=" after it is just a word, so the search goes on behind it:
        // "charset x; charset=koi8-u" still gives koi8-u.
        if (i >= low.size() || low[i] != '=') {
            pos += 7;
            continue;
        }
        ++i;
        while (i < low.size() && is_space(low[i])) ++i;
        if (i >= low.size()) return {};
        if (low[i] == '"' || low[i] == '\'') {
            const char quote = low[i];
            const auto end = low.find(quote, i + 1);
            // An opening quote without its partner gives no value at all, rather than a name with
            // the rest of the text attached.
            if (end == std::string::npos) return {};
            return std::string(strip(std::string_view(low).substr(i + 1, end - i - 1)));
        }
        // In a <meta> tag this runs inside the content attribute's quotes: its closing
        // quote ends the value too.
        std::size_t end = i;
        while (end < low.size() && !is_space(low[end]) && low[end] != ';' && low[end] != '"' &&
               low[end] != '\'')
            ++end;
        return low.substr(i, end - i);
    }
    return {};
}

// The comparison is exact, so the label must already be stripped and lower-cased.
bool is_utf8_label(std::string_view c) {
    return c == "utf-8" || c == "utf8" || c == "unicode-1-1-utf-8";
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Every byte sequence the converter cannot map becomes one U+FFFD.
void substitute_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* err) {
    // ICU also calls this when a converter is reset, closed or cloned. Those reasons rank above
    // UCNV_IRREGULAR and bring no bytes to replace. For the others, clearing err tells ICU that
    // the bad bytes are dealt with and conversion may go on.
    if (reason > UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

std::unique_ptr<UConverter, ConverterCloser> open_converter(std::string_view charset) {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(
        ucnv_open(std::string(charset).c_str(), &err));
    if (U_FAILURE(err) || !conv) return nullptr;
    return conv;
}

std::string decode_with_icu(UConverter* conv, std::string_view body) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, substitute_replacement, nullptr, nullptr, nullptr, &err);
    std::string out;
    // A Cyrillic letter takes one byte in the single-byte charsets and two in UTF-8.
    out.reserve(body.size() * 2);
    UChar buffer[8192];
    const char* source = body.data();
    const char* const source_end = body.data() + body.size();
    // A surrogate pair may be split between two fills of the buffer, so the high half waits here,
    // outside the loop. D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    char16_t pending_high = 0;
    auto emit = [&](char16_t u) {
        if (pending_high) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((pending_high - 0xD800) << 10) + (u - 0xDC00));
                pending_high = 0;
                return;
            }
            // The waiting half found no partner. After replacing it, u is still handled below, as
            // it may be a high half itself.
            append_utf8(out, REPLACEMENT_CHARACTER);
            pending_high = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            pending_high = u;
        } else {
            append_utf8(out, u);  // a lone low surrogate becomes U+FFFD there
        }
    };
    for (;;) {
        UChar* target = buffer;
        // ICU calls return at once while err holds a failure, so the last round's overflow must be
        // cleared. source already stands past the bytes consumed, and the next call carries on
        // from there.
        err = U_ZERO_ERROR;
        ucnv_toUnicode(conv, &target, buffer + std::size(buffer), &source, source_end, nullptr,
                       true, &err);
        for (UChar* p = buffer; p < target; ++p) emit(static_cast<char16_t>(*p));
        if (err == U_BUFFER_OVERFLOW_ERROR) continue;
        break;
    }
    if (pending_high) append_utf8(out, REPLACEMENT_CHARACTER);
    return out;
}

std::string decode_as(std::string_view body, std::string_view charset) {
    if (is_utf8_label(charset)) {
        return is_valid_utf8(body) ? std::string(body) : repair_utf8(body);
    }
    auto conv = open_converter(charset);
    // decode_page checks declared and meta names beforehand, but not the UTF-16 names it picks
    // from a byte-order mark.
    if (!conv) return repair_utf8(body);
    return decode_with_icu(conv.get(), body);
}

}  // namespace

std::string charset_from_content_type(std::string_view content_type) {
    const auto semi = content_type.find(';');
    if (semi == std::string_view::npos) return {};
    return charset_after_keyword(content_type.substr(semi + 1));
}

std::string sniff_meta_charset(std::string_view body) {
    const std::string head = lower(body.substr(0, 4096));
    std::size_t pos = 0;
    while ((pos = head.find("<meta", pos)) != std::string::npos) {
        const auto end = head.find('>', pos);
        const std::string_view tag = std::string_view(head).substr(
            pos, end == std::string::npos ? std::string::npos : end - pos);
        std::string found = charset_after_keyword(tag);
        if (!found.empty()) return found;
        // A tag cut off by the 4096-byte limit has been read as far as it goes; nothing can follow
        // it.
        if (end == std::string::npos) break;
        pos = end;
    }
    return {};
}

bool is_supported_charset(std::string_view charset) {
    if (charset.empty()) return false;
    if (is_utf8_label(charset)) return true;
    return open_converter(charset) != nullptr;
}

std::string decode_page(std::string_view body, std::string_view declared_charset) {
    // The mark is cut off before decoding, so it does not turn up as a character in the text.
    if (body.starts_with("\xEF\xBB\xBF")) return decode_as(body.substr(3), "utf-8");
    if (body.starts_with("\xFE\xFF")) return decode_as(body.substr(2), "utf-16be");
    if (body.starts_with("\xFF\xFE")) return decode_as(body.substr(2), "utf-16le");

    const std::string declared = lower(strip(declared_charset));
    if (is_supported_charset(declared)) return decode_as(body, declared);
    std::string meta = sniff_meta_charset(body);
    // A page cannot declare a UTF-16 charset about bytes it was able to say that in ASCII.
    if (meta.starts_with("utf-16")) meta = "utf-8";
    if (is_supported_charset(meta)) return decode_as(body, meta);
    return decode_as(body, "utf-8");
}

}  // namespace lirvanto
