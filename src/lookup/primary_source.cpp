#include "lookup/primary_source.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "lookup/http.h"
#include "lookup/page.h"
#include "lookup/site_settings.h"
#include "lookup/text.h"
#include "lookup/url.h"

namespace lirvanto {

namespace {

using html::Node;

constexpr std::string_view STRESS_CLASS = "nagolos";

bool is_ascii_white_space(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// A browser trims an address attribute of ASCII white space before it resolves it, so
// " //host/x" is the same address as "//host/x".
std::string_view trim_ascii_white_space(std::string_view s) {
    while (!s.empty() && is_ascii_white_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_ascii_white_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string resolve_src(std::string_view src) {
    while (src.starts_with('/')) src.remove_prefix(1);
    return url::resolve(PRIMARY_SITE_ROOT, src);
}

std::optional<std::string> usable_src(Node audio) {
    if (!audio) return std::nullopt;
    const auto src = audio.attribute("src");
    if (!src) return std::nullopt;
    const std::string_view trimmed = trim_ascii_white_space(*src);
    if (trimmed.empty()) return std::nullopt;
    return resolve_src(trimmed);
}

struct PageLandmarks {
    Node stress;                                  // first element of class "nagolos"
    Node first_audio;                             // first <audio> of the page
    std::vector<std::pair<Node, Node>> headings;  // each h4.text-uppercase, its first <audio>
};

// One pass over the page. An <audio> is the first one of every heading still open
// without one, so each heading is settled once and the pass stays linear however the
// headings nest.
PageLandmarks find_landmarks(const html::Document& page) {
    static const html::Selector heading = html::Selector::parse("h4.text-uppercase");
    PageLandmarks found;
    std::vector<std::size_t> open_without_audio;
    html::walk(
        page.root(),
        [&](Node n) {
            if (!n.is_element()) return n.is_document();
            if (!found.stress && n.has_class(STRESS_CLASS)) found.stress = n;
            if (n.has_tag("audio")) {
                if (!found.first_audio) found.first_audio = n;
                for (std::size_t i : open_without_audio) found.headings[i].second = n;
                open_without_audio.clear();
            }
            if (heading.matches(n)) {
                open_without_audio.push_back(found.headings.size());
                found.headings.emplace_back(n, Node());
            }
            return true;
        },
        [&](Node n) {
            if (!open_without_audio.empty() &&
                found.headings[open_without_audio.back()].first == n) {
                open_without_audio.pop_back();
            }
        });
    return found;
}

std::optional<std::string> recording_address(const PageLandmarks& page) {
    for (const auto& [h4, audio] : page.headings) {
        if (auto address = usable_src(audio)) return address;
    }
    return usable_src(page.first_audio);
}

Node headword_container(Node stress) {
    for (Node up = stress.parent(); up; up = up.parent()) {
        if (up.has_tag("b") || up.has_tag("strong") || up.has_tag("span") || up.has_tag("div"))
            return up;
    }
    return stress.parent();
}

}  // namespace

std::string primary_address(std::u32string_view word) {
    return std::string(PRIMARY_SITE_ROOT) + "index.php?swrd=" + url::form_encode(u32_to_utf8(word));
}

std::optional<LookupResult> extract_primary(const html::Document& page) {
    const PageLandmarks landmarks = find_landmarks(page);
    if (!landmarks.stress) return std::nullopt;
    const Node container = headword_container(landmarks.stress);
    if (!container) return std::nullopt;

    std::u32string chars;
    std::optional<std::size_t> stress_at;
    html::walk(container, [&](Node n) {
        if (n.is_element() && n.has_class(STRESS_CLASS)) {
            const std::u32string text = html::text_of(n, U"");
            if (!stress_at && !text.empty()) stress_at = chars.size();
            chars.append(text);
            return false;
        }
        if (n.is_element() || n.is_document()) return true;
        chars.append(utf8_to_u32(n.text()));
        return false;
    });
    if (!stress_at) return std::nullopt;

    // The index follows its letter through every clean-up, so it still designates the
    // first letter of the stress element in the final text. Only when the trailing
    // clean-up removed that letter does the index fall back to the last letter.
    const std::u32string cleaned = _clean_headword_text(chars);
    std::size_t leading = 0;
    while (leading < cleaned.size() && is_white_space(cleaned[leading])) ++leading;
    std::size_t position = *stress_at - std::min(*stress_at, leading);
    std::size_t removed_before = 0;
    const std::u32string collapsed = collapse_spaced_capitals(
        std::u32string_view(cleaned).substr(leading), position, &removed_before);
    position -= removed_before;
    const std::u32string plain = _to_lower_keep_uk(collapsed);
    if (plain.empty()) return std::nullopt;

    LookupResult result;
    result.plain = plain;
    result.accent_index = static_cast<int>(std::min(position, plain.size() - 1));
    result.accented = _insert_combining_acute(plain, result.accent_index);
    result.audio_url = recording_address(landmarks);
    return result;
}

std::optional<LookupResult> fetch_from_primary_dictionary(std::u32string_view word) {
    http::Response response;
    try {
        response = http::get_page(primary_address(word), PAGE_USER_AGENT, PAGE_TIMEOUT_SECONDS);
    } catch (const http::Error& e) {
        std::cout << "HTTP error: " << e.what() << std::endl;
        return std::nullopt;
    }
    return extract_primary(parse_page(response.body, response.content_type));
}

}  // namespace lirvanto
