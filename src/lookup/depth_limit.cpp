// Gumbo's tree construction scans the stack of open elements for many start tags, so a
// page nested tens of thousands of elements deep takes minutes to parse, and freeing such
// a tree recurses once per level. Browsers cap the depth (Chromium at 512); this pre-pass
// does the same on the markup: start tags that would open an element beyond the cap are
// dropped, with their end tags, so their content joins the element at the cap.
//
// Whether a start tag opens a lasting element depends on much of the tokenizer and of tree
// construction, and every shortcut is a way for a hostile page to nest unseen. So the
// pre-pass follows the parts that decide nesting, keyed by gumbo's own tag enum: comments,
// raw text and script escapes, attribute quoting, self-closing tags, foreign content and
// its integration points, start and end tags that close elements (stopped by scope or by
// special elements), misnested and reconstructed formatting elements, form and select.
// Where it simplifies, it errs towards counting too deep, which only matters for pages
// nested very deeply.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lookup/html.h"

namespace lirvanto::html {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

class TagSet {
  public:
    constexpr TagSet(std::initializer_list<GumboTag> tags) {
        for (GumboTag t : tags) has_[t] = true;
    }
    constexpr bool contains(GumboTag t) const { return has_[t]; }

  private:
    bool has_[GUMBO_TAG_LAST + 1] = {};
};

#define T(name) GUMBO_TAG_##name

// Elements that never stay open (void elements, and the few the body ignores).
constexpr TagSet VOID_ELEMENTS = {T(AREA),   T(BASE),  T(BASEFONT), T(BGSOUND), T(BR),    T(COL),
                                  T(EMBED),  T(FRAME), T(HR),       T(IMAGE),   T(IMG),   T(INPUT),
                                  T(KEYGEN), T(LINK),  T(MENUITEM), T(META),    T(PARAM), T(SOURCE),
                                  T(TRACK),  T(WBR),   T(HTML),     T(HEAD),    T(BODY)};
// Table parts only live inside a table (which is counted) and close one another there:
// counting them would make ordinary tables look four times as deep as they are. A p
// likewise only nests inside a counted element (a button, object or table).
constexpr TagSet NOT_COUNTED = {T(TBODY), T(THEAD), T(TFOOT),    T(TR),
                                T(TD),    T(TH),    T(COLGROUP), T(P)};
constexpr TagSet RAW_TEXT = {T(STYLE),  T(TEXTAREA), T(TITLE),   T(XMP),
                             T(IFRAME), T(NOEMBED),  T(NOFRAMES)};
constexpr TagSet FORMATTING = {T(A),    T(B), T(BIG),   T(CODE),   T(EM),     T(FONT), T(I),
                               T(NOBR), T(S), T(SMALL), T(STRIKE), T(STRONG), T(TT),   T(U)};
constexpr TagSet SPECIAL = {
    T(ADDRESS),  T(APPLET),     T(AREA),     T(ARTICLE),    T(ASIDE),    T(BASE),    T(BASEFONT),
    T(BGSOUND),  T(BLOCKQUOTE), T(BODY),     T(BR),         T(BUTTON),   T(CAPTION), T(CENTER),
    T(COL),      T(COLGROUP),   T(DD),       T(DETAILS),    T(DIR),      T(DIV),     T(DL),
    T(DT),       T(EMBED),      T(FIELDSET), T(FIGCAPTION), T(FIGURE),   T(FOOTER),  T(FORM),
    T(FRAME),    T(FRAMESET),   T(H1),       T(H2),         T(H3),       T(H4),      T(H5),
    T(H6),       T(HEAD),       T(HEADER),   T(HGROUP),     T(HR),       T(HTML),    T(IFRAME),
    T(IMG),      T(INPUT),      T(ISINDEX),  T(KEYGEN),     T(LI),       T(LINK),    T(LISTING),
    T(MAIN),     T(MARQUEE),    T(MENU),     T(MENUITEM),   T(META),     T(NAV),     T(NOEMBED),
    T(NOFRAMES), T(NOSCRIPT),   T(OBJECT),   T(OL),         T(P),        T(PARAM),   T(PLAINTEXT),
    T(PRE),      T(SCRIPT),     T(SECTION),  T(SELECT),     T(SOURCE),   T(STYLE),   T(SUMMARY),
    T(TABLE),    T(TBODY),      T(TD),       T(TEMPLATE),   T(TEXTAREA), T(TFOOT),   T(TH),
    T(THEAD),    T(TITLE),      T(TR),       T(TRACK),      T(UL),       T(WBR),     T(XMP)};
constexpr TagSet SCOPE_BOUNDARY = {T(APPLET), T(CAPTION), T(HTML),   T(TABLE),   T(TD),
                                   T(TH),     T(MARQUEE), T(OBJECT), T(TEMPLATE)};
// Foreign elements that are special and bound scopes.
constexpr TagSet FOREIGN_SPECIAL = {
    T(MI), T(MO), T(MN), T(MS), T(MTEXT), T(ANNOTATION_XML), T(FOREIGNOBJECT), T(DESC), T(TITLE)};
constexpr TagSet CLOSE_IN_SCOPE = {T(ADDRESS),  T(ARTICLE),    T(ASIDE),   T(BLOCKQUOTE), T(BUTTON),
                                   T(CENTER),   T(DETAILS),    T(DIR),     T(DIV),        T(DL),
                                   T(FIELDSET), T(FIGCAPTION), T(FIGURE),  T(FOOTER),     T(HEADER),
                                   T(HGROUP),   T(LISTING),    T(MENU),    T(NAV),        T(OL),
                                   T(PRE),      T(SECTION),    T(SUMMARY), T(UL),         T(APPLET),
                                   T(MARQUEE),  T(OBJECT),     T(DD),      T(DT)};
// Start tags that end foreign content (a font only with color, face or size).
constexpr TagSet BREAKOUT = {
    T(B),      T(BIG),  T(BLOCKQUOTE), T(BODY),  T(BR),   T(CENTER), T(CODE),    T(DD),   T(DIV),
    T(DL),     T(DT),   T(EM),         T(EMBED), T(H1),   T(H2),     T(H3),      T(H4),   T(H5),
    T(H6),     T(HEAD), T(HR),         T(I),     T(IMG),  T(LI),     T(LISTING), T(MENU), T(META),
    T(NOBR),   T(OL),   T(P),          T(PRE),   T(RUBY), T(S),      T(SMALL),   T(SPAN), T(STRONG),
    T(STRIKE), T(SUB),  T(SUP),        T(TABLE), T(TT),   T(U),      T(UL),      T(VAR)};
constexpr TagSet HEADINGS = {T(H1), T(H2), T(H3), T(H4), T(H5), T(H6)};
constexpr TagSet IMPLIED_END = {T(DD), T(DT), T(LI), T(OPTION), T(OPTGROUP),
                                T(P),  T(RB), T(RP), T(RT),     T(RTC)};
constexpr TagSet TABLE_TAGS = {T(CAPTION), T(TABLE), T(TBODY), T(TFOOT),
                               T(THEAD),   T(TR),    T(TD),    T(TH)};
constexpr TagSet MATH_TEXT_POINTS = {T(MI), T(MO), T(MN), T(MS), T(MTEXT)};

#undef T

// A tag name as the parser tells tags apart: gumbo's enum, and the name itself only for
// tags the enum does not know.
struct TagName {
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    std::string unknown;  // lower case

    bool operator==(const TagName&) const = default;
};

TagName tag_name_of(std::string_view raw) {
    TagName n;
    n.tag = gumbo_tagn_enum(raw.data(), static_cast<unsigned>(raw.size()));
    if (n.tag == GUMBO_TAG_UNKNOWN) {
        n.unknown = std::string(raw);
        for (auto& c : n.unknown) c = lower(c);
    }
    return n;
}

struct Tag {
    TagName name;
    bool self_closing = false;
    std::size_t end = 0;  // after the ">"
    std::string_view attribute_text;

    GumboTag tag() const { return name.tag; }
};

// Calls on_attribute(name, value) for each attribute in `s` from `i` to the end of the tag
// and returns the position of the ">" (or npos when the page ends first), reading as the
// tokenizer does: a quote only opens a value right after "=", an unquoted value runs to
// white space or ">", and a "/" directly before ">" marks the tag self-closing.
template <typename OnAttribute>
std::size_t scan_attributes(std::string_view s, std::size_t i, bool& self_closing,
                            OnAttribute&& on_attribute) {
    bool slash = false;
    while (i < s.size()) {
        const char c = s[i];
        if (is_space(c) || c == '/') {
            slash = c == '/';
            ++i;
            continue;
        }
        if (c == '>') {
            self_closing = slash;
            return i;
        }
        slash = false;
        const std::size_t name_begin = i++;  // a first "=" belongs to the name
        while (i < s.size() && !is_space(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=') ++i;
        const std::string_view name = s.substr(name_begin, i - name_begin);
        std::string_view value;
        std::size_t k = i;
        while (k < s.size() && is_space(s[k])) ++k;
        if (k < s.size() && s[k] == '=') {
            ++k;
            while (k < s.size() && is_space(s[k])) ++k;
            if (k < s.size() && (s[k] == '"' || s[k] == '\'')) {
                const auto close = s.find(s[k], k + 1);
                const std::size_t value_end = close == std::string_view::npos ? s.size() : close;
                value = s.substr(k + 1, value_end - k - 1);
                i = value_end == s.size() ? s.size() : value_end + 1;
            } else {
                const std::size_t value_begin = k;
                while (k < s.size() && !is_space(s[k]) && s[k] != '>') ++k;
                value = s.substr(value_begin, k - value_begin);
                i = k;
            }
        }
        on_attribute(name, value);
    }
    return std::string_view::npos;
}

std::optional<std::string_view> attribute_of(const Tag& tag, std::string_view name) {
    std::optional<std::string_view> found;
    bool ignored = false;
    scan_attributes(tag.attribute_text, 0, ignored, [&](std::string_view n, std::string_view v) {
        if (!found && equals_ignoring_case(n, name)) found = v;
    });
    return found;
}

// Position of the "</name" (followed by white space, "/" or ">") at or after `i`, or npos.
std::size_t find_end_tag(std::string_view s, std::size_t i, std::string_view name) {
    while ((i = s.find("</", i)) != std::string_view::npos) {
        const std::size_t after = i + 2 + name.size();
        if (after <= s.size() && equals_ignoring_case(s.substr(i + 2, name.size()), name) &&
            (after == s.size() || is_space(s[after]) || s[after] == '/' || s[after] == '>'))
            return i;
        i += 2;
    }
    return std::string_view::npos;
}

bool is_script_tag_at(std::string_view s, std::size_t i, std::string_view opener) {
    if (s.size() - i < opener.size() || !equals_ignoring_case(s.substr(i, opener.size()), opener))
        return false;
    const std::size_t after = i + opener.size();
    return after == s.size() || is_space(s[after]) || s[after] == '/' || s[after] == '>';
}

// Position of the "</script" that ends script data starting at `i`, following the
// escaped ("<!--") and double-escaped ("<!--<script>") states, or npos.
std::size_t find_script_end(std::string_view s, std::size_t i) {
    enum { DATA, ESCAPED, DOUBLE_ESCAPED } state = DATA;
    while (i < s.size()) {
        if (state == DATA) {
            const auto lt = s.find('<', i);
            if (lt == std::string_view::npos) return lt;
            if (is_script_tag_at(s, lt, "</script")) return lt;
            if (s.substr(lt, 4) == "<!--") {
                state = ESCAPED;
                i = lt + 2;  // "<!-->" is escaped and ended at once
            } else {
                i = lt + 1;
            }
            continue;
        }
        const char c = s[i];
        if (c == '-' && s.substr(i, 3) == "-->") {
            state = DATA;
            i += 3;
        } else if (c == '<' && state == ESCAPED && is_script_tag_at(s, i, "</script")) {
            return i;
        } else if (c == '<' && state == ESCAPED && is_script_tag_at(s, i, "<script")) {
            state = DOUBLE_ESCAPED;
            i += 7;
        } else if (c == '<' && state == DOUBLE_ESCAPED && is_script_tag_at(s, i, "</script")) {
            state = ESCAPED;
            i += 8;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

enum class Ns : std::uint8_t { HTML, SVG, MATH };

struct Entry {
    TagName name;
    Ns ns = Ns::HTML;
    bool html_integration_point = false;  // svg foreignObject, desc, title; some annotation-xml
    bool select_chain = false;            // a select, or an option (group) right above one
    std::uint64_t active_id = 0;          // in the list of active formatting elements

    GumboTag tag() const { return name.tag; }
    bool is_html(GumboTag t) const { return ns == Ns::HTML && name.tag == t; }
};

struct ActiveFormatting {
    std::uint64_t id;
    GumboTag tag;
    std::string key;  // tag and attributes, for the rule of three identical entries
    bool on_stack;
};

class DepthModel {
  public:
    std::size_t depth() const { return open_.size() + pending_; }

    // True when the next tokens are read as foreign content, where CDATA sections exist.
    bool in_foreign_content() const { return !open_.empty() && open_.back().ns != Ns::HTML; }

    enum class Effect { NONE, OPENS, RAW_TEXT, SCRIPT, PLAINTEXT };
    struct Plan {
        Effect effect;
        std::size_t depth;  // of the element it opens, once the elements it closes are gone
    };

    // What the start tag would do, without doing it.
    Plan classify(const Tag& tag) const {
        if (!html_rules_for(tag)) {
            if (!is_breakout(tag))
                return {tag.self_closing ? Effect::NONE : Effect::OPENS, depth()};
            std::size_t k = open_.size();
            while (k > 0 && open_[k - 1].ns != Ns::HTML && !is_integration_point(open_[k - 1])) --k;
            return {classify_html(tag, true), k + pending_};
        }
        const Effect effect = classify_html(tag, false);
        std::size_t at = depth();
        if (const auto k = closed_by_start(tag)) at = *k + pending_ + formatting_from(*k);
        return {effect, at};
    }

    void start_tag(const Tag& tag) {
        if (!html_rules_for(tag)) {
            if (!is_breakout(tag)) {
                if (!tag.self_closing) push(tag, open_.back().ns);
                return;
            }
            while (!open_.empty() && open_.back().ns != Ns::HTML &&
                   !is_integration_point(open_.back()))
                pop_to(open_.size() - 1);
        }
        html_start_tag(tag);
    }

    void end_tag(const Tag& tag) {
        if (!open_.empty() && open_.back().ns != Ns::HTML) {
            for (std::size_t k = open_.size(); k-- > 0;) {
                if (open_[k].name == tag.name) {
                    pop_to(k);
                    return;
                }
                if (k == 0 || open_[k - 1].ns == Ns::HTML) break;
            }
        }
        html_end_tag(tag.name);
    }

  private:
    static bool is_integration_point(const Entry& e) {
        return e.html_integration_point || (e.ns == Ns::MATH && MATH_TEXT_POINTS.contains(e.tag()));
    }

    bool html_rules_for(const Tag& tag) const {
        if (open_.empty()) return true;
        const Entry& current = open_.back();
        if (current.ns == Ns::HTML || current.html_integration_point) return true;
        if (is_integration_point(current))
            return tag.tag() != GUMBO_TAG_MGLYPH && tag.tag() != GUMBO_TAG_MALIGNMARK;
        return current.tag() == GUMBO_TAG_ANNOTATION_XML && tag.tag() == GUMBO_TAG_SVG;
    }

    static bool is_breakout(const Tag& tag) {
        if (tag.tag() == GUMBO_TAG_FONT) {
            return attribute_of(tag, "color") || attribute_of(tag, "face") ||
                   attribute_of(tag, "size");
        }
        return BREAKOUT.contains(tag.tag());
    }

    // Inside a select only options and option groups stay open above it.
    bool in_select() const { return !open_.empty() && open_.back().select_chain; }

    bool table_below_select() const {
        for (std::size_t k = open_.size(); k-- > 0;) {
            if (open_[k].is_html(GUMBO_TAG_TEMPLATE)) return false;
            if (open_[k].is_html(GUMBO_TAG_TABLE)) return true;
        }
        return false;
    }

    // `breaking_out`: the foreign elements above will be closed first.
    Effect classify_html(const Tag& tag, bool breaking_out) const {
        const GumboTag t = tag.tag();
        if (!breaking_out && in_select()) {
            if (t == GUMBO_TAG_SCRIPT) return Effect::SCRIPT;
            if (t == GUMBO_TAG_TEXTAREA) return Effect::RAW_TEXT;
            if (t == GUMBO_TAG_TEMPLATE || t == GUMBO_TAG_OPTION || t == GUMBO_TAG_OPTGROUP)
                return Effect::OPENS;
            if (TABLE_TAGS.contains(t) && table_below_select()) return Effect::OPENS;
            return Effect::NONE;
        }
        if (t == GUMBO_TAG_SCRIPT) return Effect::SCRIPT;
        if (t == GUMBO_TAG_PLAINTEXT) return Effect::PLAINTEXT;
        if (RAW_TEXT.contains(t)) return Effect::RAW_TEXT;
        if (t == GUMBO_TAG_SVG || t == GUMBO_TAG_MATH)
            return tag.self_closing ? Effect::NONE : Effect::OPENS;
        if (VOID_ELEMENTS.contains(t) || NOT_COUNTED.contains(t)) return Effect::NONE;
        if (t == GUMBO_TAG_FORM && form_open_) return Effect::NONE;
        if (t == GUMBO_TAG_SELECT && in_select()) return Effect::NONE;
        return Effect::OPENS;
    }

    void html_start_tag(const Tag& tag) {
        const GumboTag t = tag.tag();
        if (in_select()) {
            if (t == GUMBO_TAG_SELECT || t == GUMBO_TAG_INPUT || t == GUMBO_TAG_KEYGEN ||
                t == GUMBO_TAG_TEXTAREA) {
                pop_to_last(GUMBO_TAG_SELECT);
                return;  // then void, or raw text that the caller skips
            }
            if (TABLE_TAGS.contains(t)) {
                if (!table_below_select()) return;
                pop_to_last(GUMBO_TAG_SELECT);
                html_start_tag(tag);
                return;
            }
            if (t == GUMBO_TAG_OPTION || t == GUMBO_TAG_OPTGROUP) {
                if (const auto k = closed_by_start(tag)) pop_to(*k);
                push(tag, Ns::HTML);
                return;
            }
            if (t == GUMBO_TAG_TEMPLATE) push(tag, Ns::HTML);
            return;  // everything else is ignored inside a select
        }
        if (t == GUMBO_TAG_SVG || t == GUMBO_TAG_MATH) {
            if (!tag.self_closing) push(tag, t == GUMBO_TAG_SVG ? Ns::SVG : Ns::MATH);
            return;
        }
        if (t == GUMBO_TAG_SCRIPT || t == GUMBO_TAG_PLAINTEXT || RAW_TEXT.contains(t) ||
            VOID_ELEMENTS.contains(t) || NOT_COUNTED.contains(t))
            return;
        if (t == GUMBO_TAG_FORM) {
            if (form_open_) return;
            form_open_ = true;
        } else if (const auto k = closed_by_start(tag)) {
            pop_to(*k);
        } else if (t == GUMBO_TAG_A) {
            if (const auto index = last_active(GUMBO_TAG_A)) {
                const std::uint64_t id = active_[*index].id;
                adoption_agency(tag.name);
                remove_active(id);  // whatever the agency left of it goes too
            }
        } else if (t == GUMBO_TAG_NOBR) {
            if (in_scope([](const Entry& e) { return e.tag() == GUMBO_TAG_NOBR; }))
                adoption_agency(tag.name);
        }
        push(tag, Ns::HTML);
    }

    // Where a start tag that closes open elements first (a list item its sibling, a
    // heading a heading, an option an option) starts popping, if it does.
    std::optional<std::size_t> closed_by_start(const Tag& tag) const {
        const GumboTag t = tag.tag();
        const std::size_t size = open_.size();
        if (in_select()) {
            if (t != GUMBO_TAG_OPTION && t != GUMBO_TAG_OPTGROUP) return std::nullopt;
            std::size_t k = size;
            if (top_is(GUMBO_TAG_OPTION)) --k;
            if (t == GUMBO_TAG_OPTGROUP && k > 0 && open_[k - 1].is_html(GUMBO_TAG_OPTGROUP)) --k;
            return k < size ? std::optional(k) : std::nullopt;
        }
        if (t == GUMBO_TAG_LI || t == GUMBO_TAG_DD || t == GUMBO_TAG_DT) {
            // A new item closes the previous one unless a special element stands between.
            for (std::size_t k = size; k-- > 0;) {
                const Entry& e = open_[k];
                const bool closes = t == GUMBO_TAG_LI
                                        ? e.is_html(GUMBO_TAG_LI)
                                        : e.is_html(GUMBO_TAG_DD) || e.is_html(GUMBO_TAG_DT);
                if (closes) return k;
                if (is_special(e) && !e.is_html(GUMBO_TAG_ADDRESS) && !e.is_html(GUMBO_TAG_DIV) &&
                    !e.is_html(GUMBO_TAG_P))
                    return std::nullopt;
            }
            return std::nullopt;
        }
        if (HEADINGS.contains(t)) {
            if (size > 0 && open_.back().ns == Ns::HTML && HEADINGS.contains(open_.back().tag()))
                return size - 1;
            return std::nullopt;
        }
        if (t == GUMBO_TAG_BUTTON)
            return in_scope([](const Entry& e) { return e.tag() == GUMBO_TAG_BUTTON; });
        if (t == GUMBO_TAG_OPTION || t == GUMBO_TAG_OPTGROUP)
            return top_is(GUMBO_TAG_OPTION) ? std::optional(size - 1) : std::nullopt;
        if (t == GUMBO_TAG_RB || t == GUMBO_TAG_RTC || t == GUMBO_TAG_RP || t == GUMBO_TAG_RT) {
            if (!in_scope([](const Entry& e) { return e.tag() == GUMBO_TAG_RUBY; }))
                return std::nullopt;
            const bool keep_rtc = t == GUMBO_TAG_RP || t == GUMBO_TAG_RT;
            std::size_t k = size;
            while (k > 0 && open_[k - 1].ns == Ns::HTML &&
                   IMPLIED_END.contains(open_[k - 1].tag()) &&
                   !(keep_rtc && open_[k - 1].tag() == GUMBO_TAG_RTC))
                --k;
            return k < size ? std::optional(k) : std::nullopt;
        }
        return std::nullopt;
    }

    // How many of open_[k...] would stay active (and so counted) once popped.
    std::size_t formatting_from(std::size_t k) const {
        std::size_t n = 0;
        for (std::size_t j = k; j < open_.size(); ++j) {
            if (!open_[j].active_id) continue;
            for (const auto& a : active_) {
                if (a.id == open_[j].active_id && a.on_stack) ++n;
            }
        }
        return n;
    }

    void html_end_tag(const TagName& name) {
        const GumboTag t = name.tag;
        if (in_select()) {
            if (t == GUMBO_TAG_SELECT || t == GUMBO_TAG_TEMPLATE) {
                pop_to_last(t);
            } else if (t == GUMBO_TAG_OPTION || t == GUMBO_TAG_OPTGROUP) {
                if (top_is(t)) pop_to(open_.size() - 1);
            } else if (TABLE_TAGS.contains(t) && table_below_select()) {
                pop_to_last(GUMBO_TAG_SELECT);
                html_end_tag(name);
            }
            return;  // everything else is ignored inside a select
        }
        if (FORMATTING.contains(t)) {
            adoption_agency(name);
        } else if (CLOSE_IN_SCOPE.contains(t)) {
            if (const auto k = in_scope([&](const Entry& e) { return e.tag() == t; })) pop_to(*k);
        } else if (t == GUMBO_TAG_LI) {
            if (const auto k =
                    in_scope([](const Entry& e) { return e.tag() == GUMBO_TAG_LI; }, true))
                pop_to(*k);
        } else if (HEADINGS.contains(t)) {
            if (const auto k = in_scope([](const Entry& e) { return HEADINGS.contains(e.tag()); }))
                pop_to(*k);
        } else if (t == GUMBO_TAG_FORM) {
            // Only the form element itself leaves the stack.
            const bool was_open = form_open_;
            form_open_ = false;
            if (!was_open) return;
            if (const auto k = in_scope([](const Entry& e) { return e.tag() == GUMBO_TAG_FORM; }))
                erase(*k);
        } else if (t == GUMBO_TAG_TABLE) {
            for (std::size_t k = open_.size(); k-- > 0;) {
                if (open_[k].is_html(GUMBO_TAG_TABLE)) {
                    pop_to(k);
                    break;
                }
                if (open_[k].is_html(GUMBO_TAG_TEMPLATE)) break;
            }
        } else if (t == GUMBO_TAG_TEMPLATE) {
            pop_to_last(t);
        } else if (VOID_ELEMENTS.contains(t) || NOT_COUNTED.contains(t)) {
            // Nothing these close is counted.
        } else {
            any_other_end_tag(name);
        }
    }

    void any_other_end_tag(const TagName& name) {
        for (std::size_t k = open_.size(); k-- > 0;) {
            const Entry& e = open_[k];
            if (e.ns == Ns::HTML && e.name == name) {
                pop_to(k);
                return;
            }
            if (is_special(e)) return;
        }
    }

    // Closing a formatting element. Without a special element above it, it is popped
    // with everything above; with one, the elements above stay (as clones) and only it
    // leaves.
    void adoption_agency(const TagName& name) {
        const auto index = last_active(name.tag);
        if (!index) {
            any_other_end_tag(name);
            return;
        }
        if (!active_[*index].on_stack) return;  // left for good; counting it stays safe
        const std::uint64_t id = active_[*index].id;
        std::optional<std::size_t> at;
        for (std::size_t k = open_.size(); k-- > 0;) {
            if (open_[k].active_id == id) {
                at = k;
                break;
            }
        }
        if (!at) return;
        bool special_above = false;
        for (std::size_t j = *at + 1; j < open_.size(); ++j) {
            if (is_scope_boundary(open_[j])) return;  // not in scope: ignored
            special_above = special_above || is_special(open_[j]);
        }
        remove_active(id);
        if (special_above) {
            erase(*at);
        } else {
            pop_to(*at);
        }
    }

    static bool is_special(const Entry& e) {
        return e.ns == Ns::HTML ? SPECIAL.contains(e.tag()) : FOREIGN_SPECIAL.contains(e.tag());
    }

    static bool is_scope_boundary(const Entry& e) {
        return e.ns == Ns::HTML ? SCOPE_BOUNDARY.contains(e.tag())
                                : FOREIGN_SPECIAL.contains(e.tag());
    }

    // The topmost HTML element that `match` accepts, unless a scope boundary comes first.
    template <typename Match>
    std::optional<std::size_t> in_scope(Match&& match, bool list_item_scope = false) const {
        for (std::size_t k = open_.size(); k-- > 0;) {
            const Entry& e = open_[k];
            if (e.ns == Ns::HTML && match(e)) return k;
            if (is_scope_boundary(e)) return std::nullopt;
            if (list_item_scope && (e.is_html(GUMBO_TAG_OL) || e.is_html(GUMBO_TAG_UL)))
                return std::nullopt;
        }
        return std::nullopt;
    }

    bool top_is(GumboTag t) const { return !open_.empty() && open_.back().is_html(t); }

    void pop_to_last(GumboTag t) {
        for (std::size_t k = open_.size(); k-- > 0;) {
            if (open_[k].is_html(t)) {
                pop_to(k);
                return;
            }
        }
    }

    std::optional<std::size_t> last_active(GumboTag t) const {
        for (std::size_t k = active_.size(); k-- > 0;) {
            if (active_[k].tag == t) return k;
        }
        return std::nullopt;
    }

    void remove_active(std::uint64_t id) {
        for (std::size_t k = active_.size(); k-- > 0;) {
            if (active_[k].id == id) {
                if (!active_[k].on_stack) --pending_;
                active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(k));
                return;
            }
        }
    }

    // Pops open_[k] and everything above it. Formatting elements popped so stay in the
    // list of active formatting elements: the parser reopens them before the next content.
    void pop_to(std::size_t k) {
        for (std::size_t j = open_.size(); j-- > k;) leave_stack(open_[j]);
        open_.resize(k);
    }

    void erase(std::size_t k) {
        leave_stack(open_[k]);
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(k));
    }

    void leave_stack(const Entry& e) {
        if (!e.active_id) return;
        for (auto& a : active_) {
            if (a.id == e.active_id && a.on_stack) {
                a.on_stack = false;
                ++pending_;
                return;
            }
        }
    }

    void push(const Tag& tag, Ns ns) {
        Entry e;
        e.name = tag.name;
        e.ns = ns;
        const GumboTag t = tag.tag();
        if (ns == Ns::SVG) {
            e.html_integration_point =
                t == GUMBO_TAG_FOREIGNOBJECT || t == GUMBO_TAG_DESC || t == GUMBO_TAG_TITLE;
        } else if (ns == Ns::MATH) {
            if (t == GUMBO_TAG_ANNOTATION_XML) {
                if (const auto encoding = attribute_of(tag, "encoding")) {
                    e.html_integration_point =
                        equals_ignoring_case(*encoding, "text/html") ||
                        equals_ignoring_case(*encoding, "application/xhtml+xml");
                }
            }
        } else {
            e.select_chain =
                t == GUMBO_TAG_SELECT || ((t == GUMBO_TAG_OPTION || t == GUMBO_TAG_OPTGROUP) &&
                                          !open_.empty() && open_.back().select_chain);
            if (FORMATTING.contains(t)) add_active(tag, e);
        }
        open_.push_back(std::move(e));
    }

    void add_active(const Tag& tag, Entry& e) {
        std::string key(gumbo_normalized_tagname(tag.tag()));
        key.push_back('\0');
        key.append(tag.attribute_text);
        // No more than three identical entries are kept.
        std::size_t same = 0;
        std::optional<std::uint64_t> earliest;
        for (const auto& a : active_) {
            if (a.key == key) {
                if (!earliest) earliest = a.id;
                ++same;
            }
        }
        if (same >= 3) remove_active(*earliest);
        e.active_id = ++next_id_;
        active_.push_back({e.active_id, tag.tag(), std::move(key), true});
    }

    std::vector<Entry> open_;
    std::vector<ActiveFormatting> active_;
    std::size_t pending_ = 0;  // active formatting elements off the stack
    std::uint64_t next_id_ = 0;
    bool form_open_ = false;
};

// The position after a comment starting at `i` ("<!--"), as the tokenizer ends it: at
// "-->" or "--!>", or at once for "<!-->" and "<!--->"; the end of the page otherwise.
std::size_t end_of_comment(std::string_view s, std::size_t i) {
    if (s.substr(i + 4, 1) == ">") return i + 5;
    if (s.substr(i + 4, 2) == "->") return i + 6;
    for (std::size_t at = i + 4; (at = s.find("--", at)) != std::string_view::npos;) {
        at = std::min(s.find_first_not_of('-', at), s.size());  // past the run of dashes
        if (s.substr(at, 1) == ">") return at + 1;
        if (s.substr(at, 2) == "!>") return at + 2;
    }
    return s.size();
}

std::size_t after_bogus_comment(std::string_view s, std::size_t i) {
    const auto close = s.find('>', i);
    return close == std::string_view::npos ? s.size() : close + 1;
}

}  // namespace

std::optional<std::string> limit_depth(std::string_view s, std::size_t max_depth) {
    DepthModel model;
    std::vector<TagName> dropped;  // start tags removed, innermost last
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    std::size_t i = 0;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        const std::size_t start = i;
        if (s.substr(i, 4) == "<!--") {
            i = end_of_comment(s, i);
            continue;
        }
        if (s.substr(i, 9) == "<![CDATA[" && model.in_foreign_content()) {
            const auto close = s.find("]]>", i + 9);
            i = close == std::string_view::npos ? s.size() : close + 3;
            continue;
        }
        if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
            i = after_bogus_comment(s, i);
            continue;
        }
        const bool is_end = i + 1 < s.size() && s[i + 1] == '/';
        const std::size_t name_at = i + (is_end ? 2 : 1);
        if (name_at >= s.size() || !is_alpha(s[name_at])) {
            if (is_end && name_at < s.size()) {
                // "</>" is dropped; "</" before anything else but a letter opens a comment.
                i = s[name_at] == '>' ? name_at + 1 : after_bogus_comment(s, name_at);
            } else {
                ++i;
            }
            continue;
        }
        std::size_t name_end = name_at;
        while (name_end < s.size() && !is_space(s[name_end]) && s[name_end] != '/' &&
               s[name_end] != '>')
            ++name_end;
        Tag tag;
        tag.name = tag_name_of(s.substr(name_at, name_end - name_at));
        const std::size_t close = scan_attributes(s, name_end, tag.self_closing,
                                                  [](std::string_view, std::string_view) {});
        if (close == std::string_view::npos) break;  // the tokenizer drops a tag cut off
        tag.attribute_text = s.substr(name_end, close - name_end);
        tag.end = close + 1;
        i = tag.end;

        if (is_end) {
            if (!dropped.empty() && dropped.back() == tag.name) {
                cuts.emplace_back(start, i);
                dropped.pop_back();
                continue;
            }
            model.end_tag(tag);
            continue;
        }
        const auto [effect, depth] = model.classify(tag);
        if (effect == DepthModel::Effect::OPENS && depth >= max_depth) {
            cuts.emplace_back(start, i);
            dropped.push_back(std::move(tag.name));
            continue;
        }
        model.start_tag(tag);
        if (effect == DepthModel::Effect::PLAINTEXT) break;  // everything after it is text
        if (effect == DepthModel::Effect::RAW_TEXT || effect == DepthModel::Effect::SCRIPT) {
            const std::size_t text_end =
                effect == DepthModel::Effect::SCRIPT
                    ? find_script_end(s, i)
                    : find_end_tag(s, i, gumbo_normalized_tagname(tag.tag()));
            if (text_end == std::string_view::npos) break;
            i = text_end;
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
