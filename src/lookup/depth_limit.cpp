// Gumbo's tree construction scans the stack of open elements for many start tags, so a
// page nested tens of thousands of elements deep takes minutes to parse. Browsers cap the
// depth (Chromium at 512); this pre-pass does the same on the markup: a light tokenizer
// follows the open elements and drops start tags beyond the cap, with their end tags, so
// their content joins the element at the cap.

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "lookup/html.h"

namespace lirvanto::html {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool in_list(std::string_view name, const auto& list) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Elements that never stay open, or whose end tag is optional and implied by the
// parser: counting them would overstate the depth of ordinary pages.
constexpr std::array<std::string_view, 37> NOT_NESTING = {
    "area",    "base",  "br",    "col",      "embed",    "hr",    "img", "input",
    "keygen",  "link",  "meta",  "param",    "source",   "track", "wbr", "basefont",
    "bgsound", "frame", "image", "menuitem", "p",        "li",    "dt",  "dd",
    "tr",      "td",    "th",    "option",   "optgroup", "rb",    "rt",  "rtc",
    "rp",      "html",  "head",  "body",     "colgroup"};
constexpr std::array<std::string_view, 8> RAW_TEXT = {"script", "style",  "textarea", "title",
                                                      "xmp",    "iframe", "noembed",  "noframes"};

// Position after the ">" that ends the tag starting at `i`, skipping quoted values.
std::size_t end_of_tag(std::string_view s, std::size_t i) {
    char quote = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            // Quotes only open a value right after "=" (possibly spaced).
            std::size_t k = i;
            while (k > 0 && is_space(s[k - 1])) --k;
            if (k > 0 && s[k - 1] == '=') quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return s.size();
}

// Position of the "</name" that closes raw text opened by `name`, or the end.
std::size_t find_raw_text_end(std::string_view s, std::size_t i, std::string_view name) {
    while ((i = s.find("</", i)) != std::string_view::npos) {
        std::size_t k = 0;
        while (k < name.size() && i + 2 + k < s.size() && lower(s[i + 2 + k]) == name[k]) ++k;
        if (k == name.size()) {
            const std::size_t after = i + 2 + k;
            if (after >= s.size() || is_space(s[after]) || s[after] == '/' || s[after] == '>')
                return i;
        }
        i += 2;
    }
    return s.size();
}

}  // namespace

std::optional<std::string> limit_depth(std::string_view s, std::size_t max_depth) {
    std::vector<std::string> open;
    std::vector<std::string> dropped;  // start tags removed, innermost last
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    std::size_t i = 0;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        const std::size_t start = i;
        if (s.substr(i, 4) == "<!--") {
            const auto close = s.find("-->", i + 4);
            i = close == std::string_view::npos ? s.size() : close + 3;
            continue;
        }
        if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
            const auto close = s.find('>', i);
            i = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        const bool is_end = i + 1 < s.size() && s[i + 1] == '/';
        const std::size_t name_at = i + (is_end ? 2 : 1);
        if (name_at >= s.size() || !is_alpha(s[name_at])) {
            ++i;
            continue;
        }
        std::size_t name_end = name_at;
        while (name_end < s.size() && !is_space(s[name_end]) && s[name_end] != '/' &&
               s[name_end] != '>')
            ++name_end;
        std::string name(s.substr(name_at, name_end - name_at));
        for (auto& c : name) c = lower(c);
        i = end_of_tag(s, name_end);

        if (is_end) {
            if (!dropped.empty() && dropped.back() == name) {
                cuts.emplace_back(start, i);
                dropped.pop_back();
                continue;
            }
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (*it == name) {
                    open.erase(std::next(it).base(), open.end());
                    break;
                }
            }
            continue;
        }
        if (name == "plaintext") break;  // everything after it is text
        if (in_list(name, RAW_TEXT)) {
            i = find_raw_text_end(s, i, name);
            continue;
        }
        const bool self_closing = i >= 2 && s[i - 1] == '>' && s[i - 2] == '/';
        if (self_closing || in_list(name, NOT_NESTING)) continue;
        if (open.size() >= max_depth) {
            cuts.emplace_back(start, i);
            dropped.push_back(std::move(name));
        } else {
            open.push_back(std::move(name));
        }
    }
    if (cuts.empty()) return std::nullopt;
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    for (const auto& [cut_begin, cut_end] : cuts) {
        out.append(s.substr(from, cut_begin - from));
        from = cut_end;
    }
    out.append(s.substr(from));
    return out;
}

}  // namespace lirvanto::html
