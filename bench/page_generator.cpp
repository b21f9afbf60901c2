/*
 * Builds deterministic dictionary pages in the shape of the two sites, together with the lookup
 * result they should yield. make_page gives a Writer a seed and a minimum size, and the page
 * function for the chosen site drives it through head, navigation, entry, senses and footer.
 * Everything is appended to one string, whose growing length decides how many senses are written.
 * All random choices draw from the Writer's single generator, so adding, dropping or reordering a
 * draw changes the text that follows it. The entry markup in the page functions and the values in
 * expected_result have to change together.
 */
#include "page_generator.h"

#include <array>
#include <string_view>

#include "lookup/sources/fallback_source.h"
#include "lookup/sources/primary_source.h"

namespace lirvanto::bench {

namespace {

constexpr std::array<std::string_view, 48> WORDS = {
    "слово",    "мова",      "значення",    "речення",  "вживання", "розмова", "книжка",
    "наголос",  "голосний",  "приголосний", "частина",  "дієслово", "іменник", "прикметник",
    "відмінок", "чоловічий", "жіночий",     "середній", "рід",      "однина",  "множина",
    "усний",    "писемний",  "вислів",      "фраза",    "думка",    "почуття", "людина",
    "народ",    "пісня",     "земля",       "вода",     "хліб",     "сонце",   "ґанок",
    "їжак",     "єдність",   "Україна",     "Київ",     "Шевченко", "Франко",  "Леся",
    "пам'ять",  "сім'я",     "м'ята",       "об'єм",    "подвір'я", "зав'язь"};

// Words the fallback site prints with their stress mark.
constexpr std::array<std::string_view, 12> ACCENTED = {
    "сло\u0301ва",    "мо\u0301ва",    "зна\u0301чення", "ре\u0301чення",
    "розмо\u0301ва",  "кни\u0301жка",  "на\u0301голос",  "части\u0301на",
    "дієсло\u0301во", "і\u0301менник", "лю\u0301дина",   "пі\u0301сня"};

constexpr std::array<std::string_view, 8> AUTHORS = {
    "Т. Шевченко", "І. Франко", "Леся Українка", "М. Коцюбинський",
    "О. Гончар",   "П. Тичина", "Марко Вовчок",  "М. Рильський"};

// A small deterministic generator, so pages are the same on every machine.
class Random {
  public:
    // The arithmetic wraps at 32 bits. Adding 1 gives seed 0 the state 1; a zero state would stay
    // zero through every shift and xor in next().
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0 to n - 1. n must not be zero, since it is the divisor.
    std::size_t below(std::size_t n) { return next() % n; }

  private:
    std::uint32_t state_;
};

// Appends page fragments to one buffer. Fragments are written strictly in document order, and each
// caller is responsible for closing what it opened.
class Writer {
  public:
    Writer(std::size_t min_bytes, std::uint32_t seed) : rng_(seed) {
        // The spare 8 KiB allows for running past min_bytes, so a large page is seldom copied to a
        // bigger buffer while it grows.
        out_.reserve(min_bytes + 8192);
    }

    // The live buffer, not a copy: the page functions append through this reference and also see
    // in its size() what the other methods wrote.
    std::string& out() { return out_; }
    Random& rng() { return rng_; }

    void words(std::size_t n, bool accents) {
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) out_ += rng_.below(9) == 0 ? ", " : " ";
            // The accents test comes first, so without accents no number is drawn for it. With
            // accents, about one word in four comes from ACCENTED.
            out_ += accents && rng_.below(4) == 0 ? ACCENTED[rng_.below(ACCENTED.size())]
                                                  : WORDS[rng_.below(WORDS.size())];
        }
    }

    // A head like a real one: metadata, styles and a long inline script whose strings
    // hold markup-like text.
    void head(std::string_view title) {
        out_ += "<!DOCTYPE html>\n<html lang=\"uk\">\n<head>\n<meta charset=\"utf-8\">\n";
        out_ += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
        out_ += "<title>";
        out_ += title;
        out_ += " — тлумачення, наголос, відмінювання</title>\n";
        for (int i = 0; i < 6; ++i) {
            out_ += "<link rel=\"stylesheet\" href=\"/assets/css/style" + std::to_string(i) +
                    ".css?v=20240117\">\n";
        }
        out_ +=
            "<style>\n.nagolos{color:#c00}.toggle-content{margin:0 0 1em}"
            "h4.text-uppercase{letter-spacing:.05em}\n</style>\n";
        script(40);
        out_ += "</head>\n";
    }

    // The quoted div is script text, not markup. A parser that took it for a tag would open a div
    // that is never closed, because the backslash keeps the closing part from being an end tag.
    void script(int statements) {
        out_ += "<script type=\"text/javascript\">\n";
        for (int i = 0; i < statements; ++i) {
            out_ +=
                "  if (window.dataLayer && dataLayer.length < " + std::to_string(i * 7) +
                ") { dataLayer.push({'event': 'view', 'html': '<div class=\"ad\"><\\/div>'}); }\n";
        }
        out_ += "</script>\n";
    }

    void navigation() {
        out_ +=
            "<header class=\"site-header\"><nav class=\"navbar navbar-expand-lg\">\n"
            "<ul class=\"navbar-nav\">\n";
        for (int i = 0; i < 24; ++i) {
            out_ += "<li class=\"nav-item\"><a class=\"nav-link\" href=\"/index.php?s1=" +
                    std::to_string(i) + "\">";
            words(1 + rng_.below(2), false);
            out_ += "</a></li>\n";
        }
        out_ +=
            "</ul>\n<form class=\"search\" action=\"/index.php\"><input name=\"swrd\" "
            "type=\"text\"><button type=\"submit\">Пошук</button></form>\n</nav></header>\n";
    }

    // One sense of an entry: nested blocks, spans and an example, about 700 bytes.
    void sense(int number, bool accents) {
        out_ +=
            "<div class=\"toggle-content\"><div class=\"sense\">\n  <div class=\"sense-body\">"
            "<span class=\"num\">";
        out_ += std::to_string(number);
        out_ += ".</span> <span class=\"gram\"><i>ім.</i></span> <span class=\"def\">";
        // Between 8 and 17 words; the example below gets 6 to 17. The varying lengths, with the
        // optional comment and synonyms, make senses differ in size and structure.
        words(8 + rng_.below(10), accents);
        out_ += ".</span>\n";
        if (rng_.below(3) == 0) out_ += "  <!-- sense " + std::to_string(number) + " -->\n";
        out_ += "  <div class=\"example\"><div class=\"quote\"><span class=\"q\"><i>";
        words(6 + rng_.below(12), accents);
        out_ += "</i></span> <span class=\"src\">(";
        out_ += AUTHORS[rng_.below(AUTHORS.size())];
        out_ += ")</span></div></div>\n";
        if (rng_.below(2) == 0) {
            out_ += "  <div class=\"syn\"><span class=\"label\">Син.</span> ";
            for (int k = 0; k < 3; ++k) {
                out_ += "<a href=\"/index.php?swrd=x\"><span>";
                words(1, false);
                out_ += "</span></a> ";
            }
            out_ += "</div>\n";
        }
        // Closes sense-body, sense and toggle-content, so each sense leaves the nesting as it
        // found it and can be repeated freely.
        out_ += "</div></div></div>\n";
    }

    void footer() {
        out_ += "<footer class=\"site-footer\"><div class=\"container\"><p>© 2009–2024 ";
        words(6, false);
        out_ += "</p></div></footer>\n";
        script(12);
        out_ += "</body>\n</html>\n";
    }

  private:
    std::string out_;
    Random rng_;
};

void primary_page(Writer& w, std::size_t min_bytes) {
    std::string& out = w.out();
    w.head("Слово");
    out += "<body class=\"page-search\">\n<!-- header -->\n";
    w.navigation();
    out +=
        "<div class=\"container\"><div class=\"row\"><div class=\"col-md-8\">\n"
        "<div class=\"dictionary\">\n"
        "<h4 class=\"text-uppercase\"><b>сл<span class=\"nagolos\">о</span>во</b> "
        "<audio src=\"/audio/words/slovo.mp3\" preload=\"none\"></audio></h4>\n";
    int number = 1;
    int section = 0;
    // Senses stop once the page is within 1500 bytes of min_bytes: for 20480, at 18980 or more.
    // The footer's script alone exceeds 1500 bytes and carries the page past the minimum. Adding
    // 1500 on the left, not subtracting it on the right, keeps a small min_bytes from wrapping
    // around; such a page simply has no senses.
    while (out.size() + 1500 < min_bytes) {
        // number starts at 1, so the first extra heading comes after 11 senses and later ones
        // after every 12. The current dictionary div is closed before the next opens, which keeps
        // the depth constant.
        if (number % 12 == 0) {
            // Further dictionaries on the same page: headings without a recording.
            out += "</div>\n<div class=\"dictionary\">\n<h4 class=\"text-uppercase\">";
            out += WORDS[static_cast<std::size_t>(section++) % WORDS.size()];
            out += " <small>(словник)</small></h4>\n";
        }
        w.sense(number++, false);
    }
    // The first two closing tags end the last dictionary and its column, the final two the row and
    // the container.
    out +=
        "</div>\n</div>\n<div class=\"col-md-4\"><aside><!-- banner --></aside></div>\n"
        "</div></div>\n";
    w.footer();
}

void fallback_page(Writer& w, std::size_t min_bytes) {
    std::string& out = w.out();
    w.head("слово");
    out += "<body>\n";
    w.navigation();
    // Here the stress is a combining acute accent in the headword's text, where the primary page
    // wraps the stressed letter in a span. No audio element is written.
    out +=
        "<main class=\"content\"><div class=\"entry-wrap\"><h1 id=\"qtitle\">слово</h1>\n"
        "<div class=\"entry\"><p><span class=\"hword\">сло\u0301во</span>, <b>-а</b>, "
        "<i>с.</i></p>\n";
    int number = 1;
    while (out.size() + 1500 < min_bytes) w.sense(number++, true);
    out += "</div></div></main>\n";
    w.footer();
}

}  // namespace

// min_bytes is a lower bound, since the head, navigation, entry heading and footer are written
// whatever its value. For one site and seed, a larger page repeats the smaller one's beginning and
// adds further senses before the footer.
std::string make_page(Site site, std::size_t min_bytes, std::uint32_t seed) {
    Writer w(min_bytes, seed);
    if (site == Site::primary) {
        primary_page(w, min_bytes);
    } else {
        fallback_page(w, min_bytes);
    }
    // A comment before the closing tag makes up the size however the blocks fell.
    std::string page = std::move(w.out());
    if (page.size() < min_bytes) {
        const std::size_t pad = min_bytes - page.size();
        std::string comment = "<!--" + std::string(pad > 8 ? pad - 8 : 0, ' ') + "-->\n";
        page.insert(page.size() - std::string_view("</html>\n").size(), comment);
    }
    return page;
}

LookupResult expected_result(Site site) {
    if (site == Site::primary) {
        // The nagolos span around the first о corresponds to the accent after that letter here,
        // and the audio element's relative src to the full address.
        return {U"слово", 2, U"сло\u0301во", "https://slovnyk.ua/audio/words/slovo.mp3"};
    }
    return {U"слово", 2, U"сло\u0301во", std::nullopt};
}

// Runs the site's own reader on a body already in memory, without any request, and keeps only the
// result from what it returns. The fixed content type matches the UTF-8 that the generated pages
// declare.
std::optional<LookupResult> read_site_page(Site site, std::string_view body) {
    constexpr std::string_view CONTENT_TYPE = "text/html; charset=utf-8";
    return (site == Site::primary ? read_primary_page(body, CONTENT_TYPE)
                                  : read_fallback_page(body, CONTENT_TYPE))
        .result;
}

}  // namespace lirvanto::bench
