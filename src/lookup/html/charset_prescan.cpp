// The <meta> charset sniff, read the way browsers prescan a page's bytes: comments and the
// insides of other tags are stepped over, and only a real <meta> tag's attributes count.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "lookup/html/charset.h"
#include "lookup/text/ascii.h"

namespace lirvanto {

namespace {

bool starts_with_ascii_ci(std::string_view s, std::string_view lower_prefix) {
    if (s.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        if (ascii_lower(s[i]) != lower_prefix[i]) return false;
    }
    return true;
}

// The charset a label names, trimmed (the label is lower case already), or "" when it
// names none the decoder can read. x-user-defined is read as windows-1252, as browsers do.
std::string charset_from_label(std::string_view label) {
    label = trim_ascii_space(label);
    if (label == "x-user-defined") return "windows-1252";
    return is_supported_charset(label) ? std::string(label) : std::string();
}

// The charset named after "charset=" in a <meta> content value such as
// "text/html; charset=koi8-u", or "".
std::string charset_from_meta_content(std::string_view s) {
    for (std::size_t pos = 0;;) {
        pos = s.find("charset", pos);
        if (pos == std::string_view::npos) return {};
        pos += 7;
        while (pos < s.size() && is_ascii_space(s[pos])) ++pos;
        if (pos >= s.size() || s[pos] != '=') continue;
        ++pos;
        while (pos < s.size() && is_ascii_space(s[pos])) ++pos;
        if (pos >= s.size()) return {};
        if (s[pos] == '"' || s[pos] == '\'') {
            const std::size_t end = s.find(s[pos], pos + 1);
            if (end == std::string_view::npos) return {};
            return charset_from_label(s.substr(pos + 1, end - pos - 1));
        }
        std::size_t end = pos;
        while (end < s.size() && !is_ascii_space(s[end]) && s[end] != ';') ++end;
        return charset_from_label(s.substr(pos, end - pos));
    }
}

struct Attribute {
    std::string name, value;  // ASCII letters lower-cased
};

// One pass over the bytes. Running out of bytes anywhere ends it with nothing found: a
// charset only counts from a <meta> tag read to its ">".
class Prescan {
  public:
    explicit Prescan(std::string_view bytes) : b_(bytes) {}

    std::string run() {
        while ((pos_ = b_.find('<', pos_)) != std::string_view::npos) {
            const std::string_view rest = b_.substr(pos_);
            if (rest.starts_with("<!--")) {
                // The dashes of "<!--" may close it too: "<!-->" is a whole comment.
                pos_ = b_.find("-->", pos_ + 2);
                if (pos_ == std::string_view::npos) return {};
                pos_ += 2;
            } else if (starts_with_ascii_ci(rest, "<meta") && rest.size() > 5 &&
                       (is_ascii_space(rest[5]) || rest[5] == '/')) {
                pos_ += 5;
                std::string charset = meta_charset();
                if (!charset.empty()) return charset;
                if (at_end()) return {};
            } else if ((rest.size() > 1 && is_ascii_letter(rest[1])) ||
                       (rest.size() > 2 && rest[1] == '/' && is_ascii_letter(rest[2]))) {
                const bool start_tag = rest[1] != '/';
                const std::size_t name_start = pos_ + (start_tag ? 1 : 2);
                while (!at_end() && !is_ascii_space(b_[pos_]) && b_[pos_] != '>') ++pos_;
                const std::string name = ascii_lower(b_.substr(name_start, pos_ - name_start));
                while (attribute(false)) {
                }
                if (at_end()) return {};
                // What such an element holds is text, whatever it looks like: a <meta> in a
                // script's string or a textarea declares nothing.
                if (start_tag && holds_text_only(name)) {
                    skip_text_of(name);
                    if (at_end()) return {};
                    continue;
                }
            } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
                pos_ = b_.find('>', pos_ + 1);
                if (pos_ == std::string_view::npos) return {};
            }
            ++pos_;
        }
        return {};
    }

  private:
    bool at_end() const { return pos_ >= b_.size(); }

    static bool holds_text_only(std::string_view name) {
        for (const std::string_view text_element :
             {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"}) {
            if (name == text_element) return true;
        }
        return name == "plaintext";
    }

    // From just after the start tag's ">" to the "<" of the element's end tag, or the end.
    void skip_text_of(std::string_view name) {
        ++pos_;  // past the ">"
        if (name == "plaintext") {
            pos_ = b_.size();
            return;
        }
        while ((pos_ = b_.find("</", pos_)) != std::string_view::npos) {
            const std::size_t after = pos_ + 2 + name.size();
            if (after <= b_.size() && ascii_lower(b_.substr(pos_ + 2, name.size())) == name &&
                (after == b_.size() || is_ascii_space(b_[after]) || b_[after] == '/' ||
                 b_[after] == '>'))
                return;
            pos_ += 2;
        }
        pos_ = b_.size();
    }

    // The attributes of a <meta> tag, from just after "<meta": its charset, or "" to go on.
    std::string meta_charset() {
        std::unordered_set<std::string> seen;  // the first of equally named ones counts
        bool got_pragma = false;
        std::optional<bool> need_pragma;
        std::optional<std::string> charset;  // "" once a named charset was unreadable
        while (std::optional<Attribute> a = attribute(true)) {
            if (!seen.insert(a->name).second) continue;
            if (a->name == "http-equiv") {
                if (a->value == "content-type") got_pragma = true;
            } else if (a->name == "content") {
                std::string found = charset_from_meta_content(a->value);
                if (!found.empty() && !charset) {
                    charset = std::move(found);
                    need_pragma = true;
                }
            } else if (a->name == "charset") {
                charset = charset_from_label(a->value);
                need_pragma = false;
            }
        }
        if (at_end() || !need_pragma || (*need_pragma && !got_pragma)) return {};
        return charset.value_or(std::string());
    }

    // The next attribute of the tag, leaving the position after it; nothing at the tag's
    // ">" or at the end of the bytes. Its name and value are only collected when `keep`
    // holds: the attributes of other tags are merely stepped over.
    std::optional<Attribute> attribute(bool keep) {
        while (!at_end() && (is_ascii_space(b_[pos_]) || b_[pos_] == '/')) ++pos_;
        if (at_end() || b_[pos_] == '>') return std::nullopt;
        Attribute a;
        for (bool name_empty = true;; ++pos_, name_empty = false) {
            if (at_end()) return std::nullopt;
            const char c = b_[pos_];
            if (c == '=' && !name_empty) break;
            if (is_ascii_space(c)) {
                while (!at_end() && is_ascii_space(b_[pos_])) ++pos_;
                if (at_end()) return std::nullopt;
                if (b_[pos_] != '=') return a;
                break;
            }
            if (c == '/' || c == '>') return a;
            if (keep) a.name += ascii_lower(c);
        }
        ++pos_;  // past the "="
        while (!at_end() && is_ascii_space(b_[pos_])) ++pos_;
        if (at_end()) return std::nullopt;
        const char quote = b_[pos_];
        if (quote == '"' || quote == '\'') {
            const std::size_t end = b_.find(quote, pos_ + 1);
            if (end == std::string_view::npos) {
                pos_ = b_.size();
                return std::nullopt;
            }
            if (keep) {
                for (std::size_t i = pos_ + 1; i < end; ++i) a.value += ascii_lower(b_[i]);
            }
            pos_ = end + 1;
            return a;
        }
        for (; !at_end(); ++pos_) {
            const char c = b_[pos_];
            if (is_ascii_space(c) || c == '>') return a;
            if (keep) a.value += ascii_lower(c);
        }
        return std::nullopt;
    }

    std::string_view b_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string sniff_meta_charset(std::string_view body) { return Prescan(body).run(); }

}  // namespace lirvanto
