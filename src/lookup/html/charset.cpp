#include "lookup/html/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "lookup/html/charset_labels.h"
#include "lookup/text/ascii.h"
#include "lookup/text/text.h"

namespace lirvanto {

namespace {

// One parameter value of a header, from `pos` on: a quoted string is unquoted (with
// backslash escapes in double quotes; single quotes too, as some servers send them), and
// `pos` is left at the ";" that ends the parameter, or at the end.
std::string parameter_value(std::string_view header, std::size_t& pos) {
    const char quote = pos < header.size() ? header[pos] : '\0';
    if (quote != '"' && quote != '\'') {
        const std::size_t end = std::min(header.find(';', pos), header.size());
        const std::string_view value = trim_ascii_space(header.substr(pos, end - pos));
        pos = end;
        return std::string(value);
    }
    std::string value;
    for (++pos; pos < header.size() && header[pos] != quote; ++pos) {
        if (quote == '"' && header[pos] == '\\' && pos + 1 < header.size()) ++pos;
        value += header[pos];
    }
    pos = std::min(header.find(';', pos), header.size());
    return value;
}

bool is_utf8_label(std::string_view c) { return decoder_name_for_label(c) == "UTF-8"; }

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Every byte sequence the converter cannot map becomes one U+FFFD.
void substitute_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

// A label browsers know names the encoding they read for it; any other is tried among the
// decoder's own names.
std::unique_ptr<UConverter, ConverterCloser> open_converter(std::string_view charset) {
    const std::string_view known = decoder_name_for_label(charset);
    if (!known.empty()) charset = known;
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
    out.reserve(body.size() * 2);
    UChar buffer[8192];
    const char* source = body.data();
    const char* const source_end = body.data() + body.size();
    char16_t pending_high = 0;
    auto emit = [&](char16_t u) {
        if (pending_high) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((pending_high - 0xD800) << 10) + (u - 0xDC00));
                pending_high = 0;
                return;
            }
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

// UTF-16 or UTF-32 under any of their labels ("unicode" and "ucs-2" among them).
bool is_wide_unicode(std::string_view charset) {
    const auto conv = open_converter(charset);
    if (!conv) return false;
    UErrorCode err = U_ZERO_ERROR;
    const std::string_view name = ucnv_getName(conv.get(), &err);
    return U_SUCCESS(err) && (name.starts_with("UTF-16") || name.starts_with("UTF-32"));
}

// An encoding of one byte a character: windows-1251, KOI8-U, ISO 8859-5 and the like.
bool is_single_byte(std::string_view charset) {
    if (is_utf8_label(charset)) return false;
    const auto conv = open_converter(charset);
    return conv && ucnv_getMaxCharSize(conv.get()) == 1;
}

// Well-formed UTF-8 with at least one character beyond ASCII: text in a single-byte
// encoding almost never reads so.
bool reads_as_utf8_beyond_ascii(std::string_view body) {
    const bool beyond_ascii = std::any_of(
        body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return beyond_ascii && is_valid_utf8(body);
}

// UTF-16 without a byte-order mark, told by where the NUL bytes of its ASCII characters
// fall in the page's first bytes: "utf-16le", "utf-16be", or "".
std::string_view utf16_from_nul_pattern(std::string_view body) {
    constexpr std::size_t LOOKED_AT = 256;
    const std::size_t pairs = std::min(body.size(), LOOKED_AT) / 2;
    std::size_t nul_second = 0, nul_first = 0;  // pairs whose second or first byte is NUL
    for (std::size_t i = 0; i < pairs; ++i) {
        const bool first = body[2 * i] == '\0', second = body[2 * i + 1] == '\0';
        if (first && second) return {};  // not UTF-16 text
        nul_first += first;
        nul_second += second;
    }
    // A page starts with markup or white space, and markup is mostly ASCII: the first
    // character and a good share of the rest carry the NUL, all on the same side.
    if (pairs < 2) return {};
    const std::size_t needed = std::max<std::size_t>(2, pairs / 4);
    if (body[1] == '\0' && nul_second >= needed && nul_first == 0) return "utf-16le";
    if (body[0] == '\0' && nul_first >= needed && nul_second == 0) return "utf-16be";
    return {};
}

std::string decode_as(std::string_view body, std::string_view charset) {
    if (is_utf8_label(charset)) {
        return is_valid_utf8(body) ? std::string(body) : repair_utf8(body);
    }
    auto conv = open_converter(charset);
    if (!conv) return repair_utf8(body);
    return decode_with_icu(conv.get(), body);
}

}  // namespace

std::string charset_from_content_type(std::string_view content_type) {
    // The media type itself holds no quotes: the parameters start at the first ";".
    std::size_t pos = content_type.find(';');
    while (pos < content_type.size()) {
        ++pos;  // past the ";"
        const std::size_t name_end =
            std::min(content_type.find_first_of(";=", pos), content_type.size());
        const std::string name =
            ascii_lower(trim_ascii_space(content_type.substr(pos, name_end - pos)));
        pos = name_end;
        if (pos == content_type.size() || content_type[pos] == ';') continue;
        ++pos;  // past the "="
        while (pos < content_type.size() && is_ascii_space(content_type[pos])) ++pos;
        std::string value = ascii_lower(trim_ascii_space(parameter_value(content_type, pos)));
        if (name == "charset" && !value.empty()) return value;
    }
    return {};
}

bool is_supported_charset(std::string_view charset) {
    if (charset.empty()) return false;
    if (is_utf8_label(charset)) return true;
    return open_converter(charset) != nullptr;
}

namespace {

// The charset the page declares: the response's when it is supported, else its <meta>
// one, else UTF-8.
std::string declared_or_meta_charset(std::string_view body, std::string_view declared_charset) {
    std::string declared = ascii_lower(trim_ascii_space(declared_charset));
    if (is_supported_charset(declared)) return declared;
    std::string meta = sniff_meta_charset(body);
    // A page cannot declare UTF-16 or UTF-32 in bytes that were readable as ASCII.
    if (meta.empty() || is_wide_unicode(meta)) return "utf-8";
    return meta;
}

// The charset a page is read in and the bytes read in it. The bytes win over what is
// declared: a byte-order mark, then UTF-16 told by its NUL bytes; then the declared
// charset, except that a single-byte one gives way to UTF-8 when the bytes are UTF-8
// beyond ASCII (the declaration is stale, the page was re-encoded).
std::pair<std::string_view, std::string> page_charset(std::string_view body,
                                                      std::string_view declared_charset) {
    if (body.starts_with("\xEF\xBB\xBF")) return {body.substr(3), "utf-8"};
    if (body.starts_with("\xFE\xFF")) return {body.substr(2), "utf-16be"};
    if (body.starts_with("\xFF\xFE")) return {body.substr(2), "utf-16le"};
    if (const std::string_view wide = utf16_from_nul_pattern(body); !wide.empty())
        return {body, std::string(wide)};

    std::string charset = declared_or_meta_charset(body, declared_charset);
    if (is_single_byte(charset) && reads_as_utf8_beyond_ascii(body)) return {body, "utf-8"};
    return {body, std::move(charset)};
}

}  // namespace

std::string decode_page(std::string_view body, std::string_view declared_charset) {
    const auto [bytes, charset] = page_charset(body, declared_charset);
    return decode_as(bytes, charset);
}

std::string_view decode_page_view(std::string_view body, std::string_view declared_charset,
                                  std::string& decoded) {
    const auto [bytes, charset] = page_charset(body, declared_charset);
    if (is_utf8_label(charset) && is_valid_utf8(bytes)) return bytes;
    decoded = decode_as(bytes, charset);
    return decoded;
}

}  // namespace lirvanto
