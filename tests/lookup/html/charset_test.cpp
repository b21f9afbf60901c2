/*
 * Feeds tables of header values, HTML snippets and byte strings to the charset functions and
 * compares each result with the value beside it. The label readers charset_from_content_type and
 * sniff_meta_charset are tried first, then decode_page, which has to choose between a byte-order
 * mark, the declared label, the page's meta and the bytes themselves. The decoding tests share one
 * Ukrainian sentence in UTF-8, windows-1251 and KOI8-U, so a wrong choice shows up as different
 * letters.
 */
#include "lookup/html/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "lookup/text/text.h"

namespace lirvanto {
namespace {

// "Їжак і ґанок, Єва" in the two single-byte charsets Ukrainian pages use.
const std::string UK_TEXT = "Їжак і ґанок, Єва";
// Both byte strings open with a lone UTF-8 continuation byte (0xAF, 0xB7), so neither is valid
// UTF-8 and the bytes cannot overrule a single-byte label. 0xB4 is ґ here and Є in KOI8-U, which
// exposes a mix-up of the two.
const std::string UK_CP1251 = "\xAF\xE6\xE0\xEA \xB3 \xB4\xE0\xED\xEE\xEA, \xAA\xE2\xE0";
const std::string UK_KOI8U = "\xB7\xD6\xC1\xCB \xA6 \xAD\xC1\xCE\xCF\xCB, \xB4\xD7\xC1";

TEST(CharsetFromContentType, ReadsTheCharsetParameterLowerCasedAndUnquoted) {
    // An empty string means no charset: a missing parameter, a name without "=" and an empty value
    // all give it. Inside double quotes the pair \- yields a plain hyphen, so koi8\-r reads as
    // koi8-r.
    const std::pair<const char*, const char*> cases[] = {
        {"text/html; charset=windows-1251", "windows-1251"},
        {"text/html;charset=KOI8-U", "koi8-u"},
        {"text/html; CHARSET=koi8-u", "koi8-u"},
        {"text/html; charset=\"utf-8\"", "utf-8"},
        {"text/html; charset=\"koi8\\-r\"", "koi8-r"},  // a quoted-pair
        {"text/html; charset=\"utf-8", "utf-8"},        // unterminated: runs to the end
        {"text/html; Charset = 'UTF-8' ; q=1", "utf-8"},
        {"text/html; charset=utf-8; format=flowed", "utf-8"},
        {"text/html; format=flowed;charset=windows-1251", "windows-1251"},
        {"text/html;;; charset=koi8-u", "koi8-u"},
        {"text/html", ""},
        {"text/html; foo=bar", ""},
        {"text/html; charset", ""},
        {"text/html; charset=", ""},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(charset_from_content_type(in), expected);
    }
}

TEST(CharsetFromContentType, TakesOnlyAParameterNamedCharsetOutsideQuotedStrings) {
    // The scan has to step over whole values before it looks for the next name. In
    // foo="a\";charset=koi8-r" the escaped quote does not end the string, so koi8-r stays part of
    // foo and the scan goes on to utf-8. An unclosed quote swallows the rest, which leaves no
    // charset.
    const std::pair<const char*, const char*> cases[] = {
        {"text/html; xcharset=utf-8; charset=koi8-r", "koi8-r"},
        {"text/html; charsets=utf-8; charset=koi8-r", "koi8-r"},
        {"text/html; x=charset=utf-8", ""},
        {"text/html; foo=\"a;charset=koi8-r\"; charset=utf-8", "utf-8"},
        {"text/html; foo=\"a\\\";charset=koi8-r\"; charset=utf-8", "utf-8"},
        {"text/html; foo='a;charset=koi8-r'; charset=utf-8", "utf-8"},
        {"text/html; foo=\"open; charset=koi8-r", ""},
        // A quote only opens a quoted string at the start of a value.
        {"text/html; foo=it's; charset=koi8-r", "koi8-r"},
        // The first charset with a value counts.
        {"text/html; charset=utf-8; charset=koi8-r", "utf-8"},
        {"text/html; charset=; charset=koi8-r", "koi8-r"},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(charset_from_content_type(in), expected);
    }
}

TEST(SniffMetaCharset, ReadsMetaCharsetAndHttpEquivContent) {
    // Results are lower-cased labels, not canonical names: cp1251 comes back as cp1251 and not as
    // windows-1251. x-user-defined is an exception, mapped to windows-1252. The inputs are
    // std::string because one row is built at run time around 100,000 filler bytes.
    const std::pair<std::string, const char*> cases[] = {
        {"<html><head><meta charset=\"windows-1251\"></head>", "windows-1251"},
        {"<meta charset=koi8-u>", "koi8-u"},
        {"<META CHARSET='KOI8-U'/>", "koi8-u"},
        {"<meta/charset=koi8-u>", "koi8-u"},
        {"<meta\ncharset = \" KOI8-U \">", "koi8-u"},
        {"<!DOCTYPE html><meta charset=koi8-u>", "koi8-u"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
         "windows-1251"},
        {"<meta content='text/html;charset=koi8-u' http-equiv='content-type'>", "koi8-u"},
        {"<meta http-equiv=content-type content=\"text/html; charset='koi8-u'\">", "koi8-u"},
        {"<meta http-equiv=content-type content=\"text/html; charsetx=koi8-r; charset = cp1251\">",
         "cp1251"},
        {"<meta name=\"viewport\" content=\"width=device-width\"><meta charset=\"utf-8\">",
         "utf-8"},
        // A charset attribute needs no pragma and wins over a content one.
        {"<meta content=\"charset=koi8-r\" http-equiv=\"content-type\" charset=\"utf-8\">",
         "utf-8"},
        // Of two equally named attributes the first counts.
        {"<meta charset=\"koi8-r\" charset=\"utf-8\">", "koi8-r"},
        // A charset the decoder cannot read is passed over for a later <meta>.
        {"<meta charset=\"x-klingon\"><meta charset=\"koi8-r\">", "koi8-r"},
        {"<meta charset=\"x-user-defined\">", "windows-1252"},
        // The whole page is read, not only its start.
        {"<html><body>" + std::string(100'000, 'x') + "<meta charset=koi8-u>", "koi8-u"},
        {"<html><body>charset=koi8-u</body>", ""},
        {"<meta name=\"description\">", ""},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        // Keeps the 100,000-byte row from flooding the failure message.
        SCOPED_TRACE(in.substr(0, 100));
        EXPECT_EQ(sniff_meta_charset(in), expected);
    }
}

TEST(SniffMetaCharset, PassesOverWhatIsNoRealMetaDeclaration) {
    // A row with a second meta proves that the scan resumes at the right place. In <! x <meta
    // charset=koi8-r>><meta charset=cp1251> the bogus comment ends at the first ">", the one after
    // koi8-r, so cp1251 is read. An end tag must carry the same name, which is why </scriptx>
    // leaves the script open. A quote left open inside a content attribute gives nothing here,
    // while charset_from_content_type reads an open quote to the end; the two rules must stay
    // apart.
    const std::pair<const char*, const char*> cases[] = {
        {"<!-- <meta charset=\"koi8-r\"> -->", ""},
        {"<!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\">", "utf-8"},
        {"<!-- unterminated <meta charset=koi8-r>", ""},
        {"<!--><meta charset=koi8-r>", "koi8-r"},  // "<!-->" is a whole comment
        {"<metadata charset=\"koi8-r\">", ""},
        {"<meta-x charset=\"koi8-r\">", ""},
        {"<meta>", ""},
        {"</meta charset=koi8-r>", ""},
        {"<?xml version=\"1.0\" encoding=\"koi8-r\"?>", ""},
        {"<! x <meta charset=koi8-r>><meta charset=cp1251>", "cp1251"},
        {"<meta name=\"description\" content=\"charset=koi8-r\">", ""},
        {"<meta http-equiv=\"refresh\" content=\"0; charset=koi8-r\">", ""},
        {"<meta http-equiv=\"content-type\" content=\"text/html\">", ""},
        {"<meta http-equiv=content-type content='text/html; charset=\"koi8-r'>", ""},
        // Inside another tag's attribute.
        {"<img alt='<meta charset=koi8-r>'><meta charset=cp1251>", "cp1251"},
        {"<div title=\"<meta charset=koi8-r>\">", ""},
        // What such elements hold is text.
        {"<script>var m = '<meta charset=koi8-r>';</script><meta charset=cp1251>", "cp1251"},
        {"<style>/* <meta charset=koi8-r> */</style>", ""},
        {"<textarea><meta charset=koi8-r></textarea>", ""},
        {"<TITLE><meta charset=koi8-r></Title ><meta charset=cp1251>", "cp1251"},
        {"<xmp><meta charset=koi8-r></xmp>", ""},
        {"<noframes><meta charset=koi8-r>", ""},
        {"<plaintext></plaintext><meta charset=koi8-r>", ""},
        {"<script></scriptx><meta charset=koi8-r></script>", ""},
        // A <meta> the bytes end in is no declaration.
        {"<meta charset=koi8-r", ""},
        {"<meta charset=\"koi8-r\"", ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(sniff_meta_charset(in), expected);
    }
}

TEST(DecodePage, DecodesTheDeclaredCharset) {
    // The UTF-16 rows hold С (U+0421) and л (U+043B): 21 04 3B 04 in little-endian order, 04 21 04
    // 3B in big-endian. Byte 0x80 tells windows-1252, where it is €, from ISO-8859-1, where it is
    // a control. In the last row the ASCII tag reads the same in either charset, so only the
    // letters after it show which label was used.
    const struct {
        std::string body, declared, expected;
    } cases[] = {
        {UK_CP1251, "windows-1251", UK_TEXT},
        {UK_CP1251, "WINDOWS-1251", UK_TEXT},
        {UK_CP1251, "cp1251", UK_TEXT},
        {UK_KOI8U, "koi8-u", UK_TEXT},
        {UK_TEXT, "utf-8", UK_TEXT},
        {UK_TEXT, "UTF8", UK_TEXT},
        // Labels as browsers read them.
        {UK_KOI8U, "koi8-ru", UK_TEXT},
        {UK_CP1251, "x-cp1251", UK_TEXT},
        {"\x91\xAB\xAE\xA2\xAE", "cp866", "Слово"},
        {"\x91\xAB\xAE\xA2\xAE", "866", "Слово"},
        {std::string("\x21\x04\x3B\x04", 4), "utf-16", "Сл"},  // no byte-order mark: LE
        {std::string("\x04\x21\x04\x3B", 4), "utf-16be", "Сл"},
        {"caf\xE9 \x80", "iso-8859-1", "café €"},  // read as windows-1252
        {"caf\xE9", "latin1", "café"},
        // The declaration wins over the page's own.
        {"<meta charset=\"windows-1251\">" + UK_KOI8U, "koi8-u",
         "<meta charset=\"windows-1251\">" + UK_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        EXPECT_EQ(decode_page(c.body, c.declared), c.expected);
    }
}

TEST(DecodePage, WithoutAUsableDeclarationReadsTheMetaCharsetElseUtf8) {
    const std::string meta = "<meta charset=\"windows-1251\">";
    const std::string equiv =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-u\">";
    // Each row goes through declared label, meta and UTF-8 until one is usable: with x-klingon
    // declared and a windows-1251 meta the meta decides, and with neither usable the body is read
    // as UTF-8. The tag stays in the decoded text.
    const struct {
        std::string body, declared, expected;
    } cases[] = {
        {meta + UK_CP1251, "", meta + UK_TEXT},
        {equiv + UK_KOI8U, "", equiv + UK_TEXT},
        {UK_TEXT, "", UK_TEXT},
        // An unknown declared charset is passed over, as browsers do.
        {meta + UK_CP1251, "x-klingon", meta + UK_TEXT},
        {UK_TEXT, "x-klingon", UK_TEXT},
        {UK_TEXT, "\"", UK_TEXT},
        // An unknown meta charset too.
        {"<meta charset=\"x-klingon\">" + UK_TEXT, "", "<meta charset=\"x-klingon\">" + UK_TEXT},
        // A page cannot truthfully declare UTF-16 in bytes readable as ASCII.
        {"<meta charset=\"utf-16\">" + UK_TEXT, "", "<meta charset=\"utf-16\">" + UK_TEXT},
        {"<meta charset=\"unicode\">" + UK_TEXT, "", "<meta charset=\"unicode\">" + UK_TEXT},
        {"<meta charset=\"utf-32\">" + UK_TEXT, "", "<meta charset=\"utf-32\">" + UK_TEXT},
        // A commented-out declaration does not turn a UTF-8 page into mojibake.
        {"<!-- <meta charset=\"koi8-r\"> -->" + UK_TEXT, "",
         "<!-- <meta charset=\"koi8-r\"> -->" + UK_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40) + " / " + c.declared);
        EXPECT_EQ(decode_page(c.body, c.declared), c.expected);
    }
}

TEST(DecodePage, BytesThatDoNotDecodeBecomeReplacementCharacters) {
    // The literals are split after \xFF because b is a hex digit and would join the escape. E2 82
    // begins a three-byte character and gives one replacement for the cut sequence, not one per
    // byte. In Shift_JIS the space after 0x81 cannot be a trail byte, so it survives. The
    // windows-1251 row needs explicit lengths for its NUL: three bytes in, five out, as each
    // letter takes two in UTF-8.
    const struct {
        std::string body, declared, expected;
    } cases[] = {
        {"a\xFF"
         "b\xE2\x82",
         "utf-8",
         "a\uFFFD"
         "b\uFFFD"},
        {"a\xFF"
         "b\xE2\x82",
         "",
         "a\uFFFD"
         "b\uFFFD"},
        {"a\x81 b", "shift_jis", "a\uFFFD b"},  // a lead byte without its trail byte
        {"a\x82", "shift_jis", "a\uFFFD"},
        {std::string("\xD0\x00\xD1", 3), "windows-1251", std::string("Р\0С", 5)},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the bytes, which are not all printable.
        SCOPED_TRACE(testing::PrintToString(c.body) + " / " + c.declared);
        const std::string decoded = decode_page(c.body, c.declared);
        EXPECT_EQ(decoded, c.expected);
        EXPECT_TRUE(is_valid_utf8(decoded));
    }
}

TEST(DecodePage, AByteOrderMarkWinsOverEveryDeclaration) {
    const std::string meta = "<meta charset=\"windows-1251\">";
    // The mark itself is not part of the decoded text.
    EXPECT_EQ(decode_page("\xEF\xBB\xBF" + meta + UK_TEXT, "koi8-u"), meta + UK_TEXT);
    // After FF FE the units are little-endian: 07 04 is U+0407 (Ї) and 31 04 is U+0431 (б). The
    // next line has the same two letters behind the big-endian mark.
    EXPECT_EQ(decode_page(std::string("\xFF\xFE\x07\x04\x31\x04", 6), "windows-1251"), "Їб");
    EXPECT_EQ(decode_page(std::string("\xFE\xFF\x04\x07\x04\x31", 6), ""), "Їб");
    // An odd byte left at the end of UTF-16 still decodes.
    EXPECT_EQ(decode_page(std::string("\xFF\xFE\x07\x04\x31", 5), ""), "Ї\uFFFD");
    // 00 D8 is the high surrogate U+D800 without its low half. It becomes one replacement, and the
    // unit after it is read afresh, so the a survives.
    EXPECT_EQ(decode_page(std::string("\xFF\xFE\x00\xD8"
                                      "a\x00",
                                      6),
                          ""),
              "\uFFFD"
              "a");
}

// `text` as UTF-16 without a byte-order mark.
std::string utf16(std::string_view utf8_text, bool big_endian) {
    std::string out;
    for (const char32_t c : utf8_to_u32(utf8_text)) {
        // Holds for characters up to U+FFFF, since no surrogate pairs are made: Ї (U+0407) splits
        // into 0x04 and 0x07.
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

TEST(DecodePage, TheBytesWinOverADeclarationThatCannotBeTrue) {
    const std::string meta = "<meta charset=\"windows-1251\">";
    const std::string page = "<p>" + UK_TEXT + "</p>";
    // Valid UTF-8 beats a single-byte label, and the "real windows-1251" row guards the other
    // side: its bytes are not valid UTF-8, so the meta stands. The last row has two NULs in 12
    // bytes, too few to pass for UTF-16, and they stay in the text.
    const struct {
        const char* name;
        std::string body, declared, expected;
    } cases[] = {
        {"UTF-8 under a single-byte header", UK_TEXT, "windows-1251", UK_TEXT},
        {"UTF-8 under a single-byte meta", meta + UK_TEXT, "", meta + UK_TEXT},
        {"UTF-8 under koi8-u", UK_TEXT, "koi8-u", UK_TEXT},
        {"real windows-1251 stays", meta + UK_CP1251, "", meta + UK_TEXT},
        {"UTF-16LE without a mark", utf16(page, false), "", page},
        {"UTF-16BE without a mark", utf16(page, true), "", page},
        {"UTF-16LE under a single-byte header", utf16(page, false), "windows-1251", page},
        {"a few NULs are no UTF-16", std::string("<p>\0a\0b</p>x\0", 12), "",
         std::string("<p>\0a\0b</p>x\0", 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_page(c.body, c.declared), c.expected);
    }
}

TEST(IsSupportedCharset, KnowsTheCommonCharsetsAndRejectsTheRest) {
    for (const char* name : {"utf-8", "windows-1251", "koi8-u", "koi8-r", "iso-8859-5", "cp866"})
        EXPECT_TRUE(is_supported_charset(name)) << name;
    // An empty label counts as unsupported, as does one that only resembles a known name.
    for (const char* name : {"", "x-klingon", "utf-99"})
        EXPECT_FALSE(is_supported_charset(name)) << name;
}

}  // namespace
}  // namespace lirvanto
