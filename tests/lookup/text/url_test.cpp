/*
 * Holds the address helpers to exact output strings. The three encoders work byte by byte on UTF-8
 * and differ in what they leave alone: a space becomes "+" in a form value but "%20" in a path
 * segment or a whole address, and "%" is encoded in the first two but kept in the last. Choosing
 * the wrong one therefore encodes twice or lets a delimiter through. The remaining tests cover
 * reading a scheme and resolving a reference against a base.
 */
#include "lookup/text/url.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lirvanto::url {
namespace {

using Case = std::pair<std::string, std::string>;

// A literal plus becomes %2B, which keeps it distinct from the plus that stands for a space. Bytes
// that are not valid UTF-8, such as FF, are encoded like the others.
TEST(FormEncode, KeepsUnreservedBytesWritesSpaceAsPlusAndEncodesTheRestInUpperCase) {
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b  c", "a+b++c"},
        {"Слово", "%D0%A1%D0%BB%D0%BE%D0%B2%D0%BE"},
        {"м'ясо", "%D0%BC%27%D1%8F%D1%81%D0%BE"},
        {"ґ", "%D2%91"},
        {"+&=/?#%", "%2B%26%3D%2F%3F%23%25"},
        {"!$'()*,;:@", "%21%24%27%28%29%2A%2C%3B%3A%40"},
        {"\t\n\x7F\xFF", "%09%0A%7F%FF"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(form_encode(in), expected);
    }
}

// The input is taken as raw text, so "%2F" becomes "%252F". A slash is encoded so that one word
// stays one segment. "." and ".." are encoded whole, since plain dots would be dropped or climb a
// level when the path is resolved; "../.." needs just its slash encoded, as the result is no
// longer a dot segment.
TEST(EncodePathSegment, KeepsUnreservedSubDelimitersColonAndAtAndEncodesEverythingElse) {
    const Case cases[] = {
        {"слово", "%D1%81%D0%BB%D0%BE%D0%B2%D0%BE"},
        {"м'ясо", "%D0%BC'%D1%8F%D1%81%D0%BE"},  // the apostrophe stays, as the site expects
        {"AZaz09-._~", "AZaz09-._~"},
        {"!$&'()*+,;=:@", "!$&'()*+,;=:@"},
        {"a/b", "a%2Fb"},
        {"a?b=c", "a%3Fb=c"},
        {"a#b", "a%23b"},
        {"100%", "100%25"},
        {"%2F", "%252F"},
        {"a b", "a%20b"},
        {"\\[]{}|^`\"<>", "%5C%5B%5D%7B%7D%7C%5E%60%22%3C%3E"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"...", "..."},  // not a dot segment
        {"./a", ".%2Fa"},
        {"../..", "..%2F.."},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(encode_path_segment(in), expected);
    }
}

// Takes a complete address, so delimiters and existing escapes stay: "a%2Fb" does not turn into
// "a%252Fb". Line breaks come out as %0D%0A.
TEST(EscapeDisallowed, EncodesOnlyBytesThatCannotAppearInAnAddress) {
    const Case cases[] = {
        {"https://slovnyk.me/dict/newsum/a%2Fb?q=1#f",
         "https://slovnyk.me/dict/newsum/a%2Fb?q=1#f"},
        {"https://x/a b", "https://x/a%20b"},
        {"https://x/ї", "https://x/%D1%97"},
        {"https://x/<\"{}|\\^`>", "https://x/%3C%22%7B%7D%7C%5C%5E%60%3E"},
        {"https://x/\r\n", "https://x/%0D%0A"},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(escape_disallowed(in), expected);
    }
}

// An empty result means the address is relative. A colon counts only after a name that starts with
// a letter and has no slash before it, which rules out "1a:b" and "/a:b".
TEST(SchemeOf, LowerCasesTheSchemeOfAnAbsoluteAddress) {
    const Case cases[] = {
        {"HTTPS://slovnyk.ua/", "https"},
        {"file:///etc/passwd", "file"},
        {"ftp://x/y", "ftp"},
        {"audio/a.mp3", ""},
        {"//x/y", ""},
        {"/a:b", ""},
        {"1a:b", ""},
        {"", ""},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(scheme_of(in), expected);
    }
}

// RFC 3986, sections 5.4.1 and 5.4.2.
TEST(Resolve, FollowsTheReferenceResolutionExamples) {
    // The base has a parameter and a query so that the tests show what each reference replaces:
    // "g" drops both "d;p" and "?q", "?y" keeps the path, and "#s" keeps path and query.
    const std::string base = "http://a/b/c/d;p?q";
    // Climbing past the root stops there, so "../../../g" gives "/g". Dots are removed from the
    // path but not from a query or fragment. "http:g" counts as absolute although its scheme
    // matches the base.
    const Case cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference);
        EXPECT_EQ(resolve(base, reference), expected);
    }
}

TEST(Resolve, PlacesRecordingPathsBelowTheSiteRootAndKeepsAbsoluteAddresses) {
    const std::string root = "https://slovnyk.ua/";
    // A host name without leading slashes is just a path, so "cdn.example.org/a.mp3" lands below
    // the root. Absolute addresses come back unchanged, capitals included, although scheme_of
    // would lower-case the scheme. An empty reference gives the root itself, not an empty string.
    const Case cases[] = {
        {"media/slovo.mp3", "https://slovnyk.ua/media/slovo.mp3"},
        {"media/a.mp3?v=2#t", "https://slovnyk.ua/media/a.mp3?v=2#t"},
        {"../../a.mp3", "https://slovnyk.ua/a.mp3"},
        {"cdn.example.org/a.mp3", "https://slovnyk.ua/cdn.example.org/a.mp3"},
        {"https://cdn.example.org/a.mp3", "https://cdn.example.org/a.mp3"},
        {"HTTP://Cdn.Example.org/A.mp3", "HTTP://Cdn.Example.org/A.mp3"},
        {"data:audio/mpeg;base64,AAAA", "data:audio/mpeg;base64,AAAA"},
        {"", "https://slovnyk.ua/"},
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference);
        EXPECT_EQ(resolve(root, reference), expected);
    }
}

}  // namespace
}  // namespace lirvanto::url
