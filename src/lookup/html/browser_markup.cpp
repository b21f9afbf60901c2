#include "lookup/html/browser_markup.h"

#include <cstring>

#include "lookup/html/libxml_compat.h"
#include "lookup/html/markup_scan.h"
#include "lookup/text/ascii.h"

namespace lirvanto::html::detail {

namespace {

constexpr std::size_t NPOS = std::string_view::npos;

// How the text of an element is read.
enum class TextKind {
    markup,     // parsed as usual
    script,     // script and style: every release reads it as text already
    rcdata,     // textarea and title: text, references decoded
    rawtext,    // xmp, iframe, noembed, noframes: text as it stands
    plaintext,  // everything to the end of the page is text
};

TextKind text_kind(std::string_view name) {
    if (name.empty()) return TextKind::markup;
    if (name == "script" || name == "style") return TextKind::script;
    if (name == "textarea" || name == "title") return TextKind::rcdata;
    if (name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes")
        return TextKind::rawtext;
    if (name == "plaintext") return TextKind::plaintext;
    return TextKind::markup;
}

bool ends_name(char c) { return is_ascii_space(c) || c == '/' || c == '>'; }

// `text` with "<" written as "&lt;", and "&" as "&amp;" too when `ampersands`.
std::string escaped(std::string_view text, bool ampersands) {
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '&' && ampersands) {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

bool needs_escaping(std::string_view text, bool ampersands) {
    return text.find('<') != NPOS || (ampersands && text.find('&') != NPOS);
}

// Where the text of the element `name` that starts at `from` ends, as a browser reads it:
// at "</" + name, in any case, followed by white space, "/" or ">".
std::size_t browser_text_end(std::string_view page, std::string_view name, std::size_t from) {
    for (std::size_t at = raw_text_end(page, from, page.size(), name); at != NPOS;
         at = raw_text_end(page, at + 1, page.size(), name)) {
        const std::size_t after = at + 2 + name.size();
        if (after < page.size() && ends_name(page[after])) return at;
    }
    return page.size();
}

class Rewriter {
  public:
    Rewriter(std::string_view page, std::string& out) : page_(page), out_(out) {}

    bool run() {
        while (pos_ < page_.size()) {
            const void* lt = std::memchr(page_.data() + pos_, '<', page_.size() - pos_);
            if (!lt) break;
            pos_ = offset_of(lt, page_.data());
            step();
        }
        if (changed_) out_.append(page_.substr(copied_));
        return changed_;
    }

  private:
    std::string_view rest() const { return page_.substr(pos_); }

    // Puts `text` in place of page[from, to).
    void replace(std::size_t from, std::size_t to, std::string_view text) {
        if (!changed_) out_.reserve(page_.size() + 64);
        changed_ = true;
        out_.append(page_.substr(copied_, from - copied_));
        out_.append(text);
        copied_ = to;
    }

    // One "<" at pos_; leaves pos_ past what it read.
    void step() {
        const std::string_view r = rest();
        if (r.starts_with("<!--")) return comment();
        if (r.starts_with("<![CDATA[")) return cdata();
        if (r.starts_with("<!")) return skip_past('>');
        if (r.starts_with("<?")) return processing_instruction();
        if (r.size() > 2 && r[1] == '/' && is_ascii_letter(r[2])) return end_tag();
        if (r.size() > 1 && is_ascii_letter(r[1])) return start_tag();
        ++pos_;
    }

    void skip_past(char c) {
        const std::size_t at = page_.find(c, pos_ + 1);
        pos_ = at == NPOS ? page_.size() : at + 1;
    }

    void comment() {
        const std::string_view r = rest();
        // Empty comments in a browser; one release reads on to the next "-->".
        for (const std::string_view empty : {"<!-->", "<!--->"}) {
            if (r.starts_with(empty)) {
                replace(pos_, pos_ + empty.size(), "<!---->");
                pos_ += empty.size();
                return;
            }
        }
        pos_ = comment_end(page_, pos_);
    }

    void cdata() {
        constexpr std::size_t OPEN = 9;  // "<![CDATA["
        if (foreign_depth_ > 0) {
            const std::size_t close = page_.find("]]>", pos_ + OPEN);
            const std::size_t content_end = close == NPOS ? page_.size() : close;
            const std::size_t end = close == NPOS ? page_.size() : close + 3;
            replace(pos_, end, escaped(page_.substr(pos_ + OPEN, content_end - pos_ - OPEN), true));
            pos_ = end;
            return;
        }
        // Outside foreign content a browser reads it as a comment, up to the first ">".
        const std::size_t gt = page_.find('>', pos_ + 2);
        const std::size_t end = gt == NPOS ? page_.size() : gt + 1;
        const std::size_t content_end = gt == NPOS ? page_.size() : gt;
        replace(pos_, end,
                "<!--" + std::string(page_.substr(pos_ + 2, content_end - pos_ - 2)) + "-->");
        pos_ = end;
    }

    void processing_instruction() {
        const std::size_t gt = page_.find('>', pos_ + 2);
        const std::size_t end = gt == NPOS ? page_.size() : gt + 1;
        replace(pos_, end, "");
        pos_ = end;
    }

    void end_tag() {
        StartTagScan tag;  // an end tag's attributes are read as a start tag's
        pos_ = tag.read(page_, pos_ + 2, page_.size(), [] { return true; });
        if (is_foreign_root(tag.tag_name()) && foreign_depth_ > 0) --foreign_depth_;
    }

    void start_tag() {
        StartTagScan tag;
        const std::size_t end = tag.read(page_, pos_ + 1, page_.size(), [] { return true; });
        pos_ = end;
        if (!tag.ended()) return;
        const bool self_closing = page_[end - 2] == '/';
        if (is_foreign_root(tag.tag_name()) && !self_closing) ++foreign_depth_;
        const std::string_view text_element = tag.text_element();
        text_of(text_element, text_kind(text_element));
    }

    static bool is_foreign_root(std::string_view name) { return name == "svg" || name == "math"; }

    // The text of the element `name` just opened.
    void text_of(std::string_view name, TextKind kind) {
        switch (kind) {
            case TextKind::markup:
                return;
            case TextKind::script:
                // Stepped over as the release that ends it earliest reads it.
                pos_ = std::min(raw_text_end(page_, pos_, page_.size(), name), page_.size());
                return;
            case TextKind::rcdata:
            case TextKind::rawtext: {
                const std::size_t end = browser_text_end(page_, name, pos_);
                if (!compat::READS_TEXT_ELEMENTS_AS_TEXT)
                    escape(pos_, end, kind == TextKind::rawtext);
                pos_ = end;
                return;
            }
            case TextKind::plaintext:
                if (!compat::READS_TEXT_ELEMENTS_AS_TEXT) escape(pos_, page_.size(), true);
                pos_ = page_.size();
                return;
        }
    }

    void escape(std::size_t from, std::size_t to, bool ampersands) {
        const std::string_view text = page_.substr(from, to - from);
        if (needs_escaping(text, ampersands)) replace(from, to, escaped(text, ampersands));
    }

    std::string_view page_;
    std::string& out_;
    std::size_t pos_ = 0;
    std::size_t copied_ = 0;  // page_ up to here is in out_, rewritten or not
    bool changed_ = false;
    std::size_t foreign_depth_ = 0;  // svg and math elements open
};

// Whether the "<" at `at` opens something the rewriting may change: a processing
// instruction, a CDATA section, an abrupt comment, or (where the parser reads their content
// as markup) an element whose content is text.
bool may_need_rewriting(std::string_view page, std::size_t at) {
    if (at + 1 >= page.size()) return false;
    // The byte after the "<" rules out most tags at once: pages hold tens of thousands.
    const char next = page[at + 1];
    if (next == '?') return true;
    if (next == '!') {
        const std::string_view r = page.substr(at);
        return r.starts_with("<![") || r.starts_with("<!-->") || r.starts_with("<!--->");
    }
    if (compat::READS_TEXT_ELEMENTS_AS_TEXT) return false;
    switch (ascii_lower(next)) {
        case 't':  // textarea, title
        case 'x':  // xmp
        case 'i':  // iframe
        case 'n':  // noembed, noframes
        case 'p':  // plaintext
            break;
        default:
            return false;
    }
    StartTagScan tag;
    tag.read(page, at + 1, std::min(page.size(), at + 16), [] { return true; });
    const std::string_view name = tag.text_element();
    if (name.empty()) return false;
    // A text element whose text holds nothing to escape, such as an ordinary <title>, is
    // left as it is: the rewriting would escape nothing there.
    StartTagScan whole;
    const std::size_t from = whole.read(page, at + 1, page.size(), [] { return true; });
    if (!whole.ended()) return true;
    const TextKind kind = text_kind(name);
    if (kind == TextKind::script) return false;
    const std::size_t end =
        kind == TextKind::plaintext ? page.size() : browser_text_end(page, name, from);
    return needs_escaping(page.substr(from, end - from), kind != TextKind::rcdata);
}

// Whether a "<" followed by `second` opens something the rewriting may change. Found by
// that byte, which pages hold far fewer of than "<".
bool may_need_rewriting_after(std::string_view page, char second) {
    for (std::size_t at = 1; at < page.size(); ++at) {
        const void* found = std::memchr(page.data() + at, second, page.size() - at);
        if (!found) return false;
        at = offset_of(found, page.data());
        if (page[at - 1] == '<' && may_need_rewriting(page, at - 1)) return true;
    }
    return false;
}

// A page with nothing the rewriting may change is left as it is without reading its tags.
bool may_need_rewriting(std::string_view page) {
    // Where the parser reads text elements as a browser does, only "<?" and "<!" can.
    if (compat::READS_TEXT_ELEMENTS_AS_TEXT)
        return may_need_rewriting_after(page, '?') || may_need_rewriting_after(page, '!');
    for (std::size_t at = 0; at < page.size(); ++at) {
        const void* lt = std::memchr(page.data() + at, '<', page.size() - at);
        if (!lt) return false;
        at = offset_of(lt, page.data());
        if (may_need_rewriting(page, at)) return true;
    }
    return false;
}

}  // namespace

bool rewrite_for_browser_reading(std::string_view page, std::string& out) {
    return may_need_rewriting(page) && Rewriter(page, out).run();
}

}  // namespace lirvanto::html::detail
