/*
 * Builds and takes apart URLs as plain text. Two encoders turn raw bytes into a form value or a
 * path segment, and a third escapes what a finished URI may not hold. For references, split cuts a
 * string into views by its delimiters, and resolve picks components from base and reference,
 * cleans a merged path with remove_dot_segments and joins the pieces again. No state is kept
 * between calls, and nothing is percent-decoded on the way.
 */
#include "lookup/text/url.h"

#include <optional>

#include "lookup/text/ascii.h"

namespace lirvanto::url {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

bool is_alpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_unreserved(unsigned char c) {
    return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool is_sub_delim(unsigned char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

// `c` has to be unsigned: a negative char shifted right would index in front of HEX. Byte 0xD0
// gives "%D0".
void append_percent(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(HEX[c >> 4]);
    out.push_back(HEX[c & 0x0F]);
}

// Views into the string given to split, so they must not outlive it. An unset optional means the
// delimiter was absent, which differs from an empty component: "a?" has the query "", and resolve
// writes its "?" back.
struct Parts {
    std::optional<std::string_view> scheme, authority, query, fragment;
    std::string_view path;
};

// RFC 3986 appendix B.
Parts split(std::string_view s) {
    Parts p;
    // The first colon ends a scheme just when a letter starts the text and scheme characters fill
    // the rest, so "a/b:c" stays a path.
    const auto scheme_end = s.find(':');
    if (scheme_end != std::string_view::npos && scheme_end > 0 &&
        is_alpha(static_cast<unsigned char>(s[0]))) {
        bool ok = true;
        for (std::size_t i = 1; i < scheme_end; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) {
                ok = false;
                break;
            }
        }
        if (ok) {
            p.scheme = s.substr(0, scheme_end);
            s.remove_prefix(scheme_end + 1);
        }
    }
    // The fragment is cut off before the query, as a "?" behind "#" belongs to the fragment:
    // "p#a?b" has the fragment "a?b" and no query.
    if (const auto hash = s.find('#'); hash != std::string_view::npos) {
        p.fragment = s.substr(hash + 1);
        s = s.substr(0, hash);
    }
    if (const auto q = s.find('?'); q != std::string_view::npos) {
        p.query = s.substr(q + 1);
        s = s.substr(0, q);
    }
    if (s.starts_with("//")) {
        s.remove_prefix(2);
        const auto slash = s.find('/');
        p.authority = s.substr(0, slash);
        s = slash == std::string_view::npos ? std::string_view{} : s.substr(slash);
    }
    p.path = s;
    return p;
}

// Moves segments from `in` to `out`, each with its leading slash. "/a/b/../c" first fills `out`
// with "/a/b"; "/../c" then becomes "/c" and cuts `out` back to "/a", which gives "/a/c".
std::string remove_dot_segments(std::string_view in) {
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.remove_prefix(3);
        } else if (in.starts_with("./") || in.starts_with("/./")) {
            // Two characters go in both cases, so "/./x" keeps the slash that starts its next
            // segment.
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../") || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            // Drops the last segment together with its slash. With nothing left to drop `out`
            // stays empty, so "/../a" ends as "/a" and cannot climb above the root.
            const auto last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // The search skips a leading slash; found at 0, it would give an empty segment and the
            // loop would never advance.
            const auto next = in.find('/', in.starts_with('/') ? 1 : 0);
            const auto seg = in.substr(0, next);
            out.append(seg);
            in.remove_prefix(seg.size());
        }
    }
    return out;
}

}  // namespace

std::string form_encode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            append_percent(out, c);
        }
    }
    return out;
}

std::string encode_path_segment(std::string_view utf8) {
    // "." is unreserved, so the loop below would copy these two segments as they are.
    if (utf8 == ".") return "%2E";
    if (utf8 == "..") return "%2E%2E";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // "%" is outside this set, so the input must be raw text: "%2F" would come out as "%252F".
        if (is_unreserved(c) || is_sub_delim(c) || c == ':' || c == '@') {
            out.push_back(ch);
        } else {
            append_percent(out, c);
        }
    }
    return out;
}

std::string escape_disallowed(std::string_view uri) {
    std::string out;
    out.reserve(uri.size());
    for (char ch : uri) {
        const auto c = static_cast<unsigned char>(ch);
        // Since "%" is not listed, existing escapes survive and a second pass changes nothing.
        const bool bad = c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '"' || c == '{' ||
                         c == '}' || c == '|' || c == '\\' || c == '^' || c == '`';
        if (bad) {
            append_percent(out, c);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::string scheme_of(std::string_view uri) {
    const Parts p = split(uri);
    if (!p.scheme) return {};
    return ascii_lower(*p.scheme);
}

std::string resolve(std::string_view base, std::string_view reference) {
    const Parts r = split(reference);
    if (r.scheme) return std::string(reference);
    const Parts b = split(base);

    std::optional<std::string_view> authority, query;
    std::string path;
    if (r.authority) {
        authority = r.authority;
        path = remove_dot_segments(r.path);
        query = r.query;
    } else {
        authority = b.authority;
        if (r.path.empty()) {
            path = std::string(b.path);
            query = r.query ? r.query : b.query;
        } else {
            if (r.path.starts_with('/')) {
                path = remove_dot_segments(r.path);
            } else {
                std::string merged;
                if (b.authority && b.path.empty()) {
                    merged = "/";
                } else {
                    // The base's last segment gives way to the reference: "/a/b" with "../c"
                    // merges to "/a/../c", then becomes "/c".
                    const auto last = b.path.rfind('/');
                    if (last != std::string_view::npos) merged = b.path.substr(0, last + 1);
                }
                merged.append(r.path);
                path = remove_dot_segments(merged);
            }
            query = r.query;
        }
    }

    std::string out;
    if (b.scheme) {
        out.append(*b.scheme);
        out.push_back(':');
    }
    if (authority) {
        out.append("//");
        out.append(*authority);
    }
    out.append(path);
    if (query) {
        out.push_back('?');
        out.append(*query);
    }
    // The base's own fragment is never carried over.
    if (r.fragment) {
        out.push_back('#');
        out.append(*r.fragment);
    }
    return out;
}

}  // namespace lirvanto::url
