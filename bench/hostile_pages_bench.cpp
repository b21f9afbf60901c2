// Parse and extraction of hostile page shapes, 1 MB and 4 MB of each, beside an ordinary
// dictionary-like page of the same sizes. The bound to hold, on every libxml2 release
// (scripts/test-libxml2 checks it): each hostile 1 MB shape at most 5 times the ordinary
// 1 MB page, and 4 MB of a shape at most 5 times its 1 MB.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "lookup/html/page.h"
#include "lookup/sources/primary_source.h"
#include "page_generator.h"

namespace lirvanto::bench {
namespace {

// A shape: markup repeated until the page reaches `bytes`.
using Shape = std::function<std::string(std::size_t bytes)>;

std::string fill(std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out.append(piece);
    return out;
}

// Opening pieces, then as many closing pieces: half the page each.
std::string fill_pair(std::string_view open, std::string_view close, std::size_t bytes) {
    const std::size_t count = bytes / 2 / open.size();
    std::string out;
    out.reserve(bytes + open.size());
    for (std::size_t i = 0; i < count; ++i) out.append(open);
    for (std::size_t i = 0; i < count; ++i) out.append(close);
    return out;
}

void BM_Hostile(benchmark::State& state, const Shape& shape) {
    const std::string headword = "<b>сл<span class=\"nagolos\">о</span>во</b>";
    const std::string body = headword + shape(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto result = read_primary_page(body, "text/html; charset=utf-8").result;
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

#define HOSTILE(name, shape)                          \
    BENCHMARK_CAPTURE(BM_Hostile, name, Shape(shape)) \
        ->Arg(1 << 20)                                \
        ->Arg(4 << 20)                                \
        ->Unit(benchmark::kMillisecond)

HOSTILE(ordinary_page, [](std::size_t n) { return make_page(Site::primary, n); });
HOSTILE(nested_div, [](std::size_t n) { return fill("<div>", n); });
HOSTILE(div_then_stray_span_end, [](std::size_t n) { return fill_pair("<div>", "</span>", n); });
HOSTILE(unclosed_b, [](std::size_t n) { return fill("<b>", n); });
HOSTILE(table_then_td, [](std::size_t n) { return fill_pair("<table>", "<td>", n); });
HOSTILE(p_span_x, [](std::size_t n) { return fill("<p><span>x</p>", n); });
HOSTILE(text_in_one_node, [](std::size_t n) { return "<p>" + fill("текст ", n) + "</p>"; });
// End tags that never reach a ">": where each ends is looked for once, not at each of them
// (the rest of the page each time, before). Spaced out: packed as "</a" alone, the marks of
// a 4 MB page outgrow the caches, and its time grows faster than its instructions.
HOSTILE(end_tags_without_close,
        [](std::size_t n) { return fill("</a title=end-tag-without-close ", n); });
HOSTILE(span_then_stray_i_end, [](std::size_t n) { return fill_pair("<span>", "</i>", n); });
// Stress elements by the thousand: all in one block (stressed endings, whose container is
// the block), each in a headword of its own, and each in a container inside the one before.
HOSTILE(stress_in_one_block, [](std::size_t n) {
    return "<div>" + fill("<span class=\"nagolos\">а</span>ю, ", n) + "</div>";
});
HOSTILE(stress_in_many_headwords,
        [](std::size_t n) { return fill("<b>сл<span class=\"nagolos\">о</span>во</b> ", n); });
HOSTILE(stress_in_nested_containers,
        [](std::size_t n) { return fill("<span>1 <span class=\"nagolos\">1</span>", n); });
// Stress elements nested in stress elements: each one's headword is the one around it.
HOSTILE(stress_nested_in_stress, [](std::size_t n) {
    std::string block;
    for (int i = 0; i < 500; ++i) block += "<span class=\"nagolos\">";
    return fill(block + "x<br>", n);
});
HOSTILE(many_attributes, [](std::size_t n) {
    std::string tag = "<div";
    for (int i = 0; tag.size() < n; ++i) tag += " a" + std::to_string(i);
    return tag + ">";
});
// The same after a quoted ">", which does not end the tag.
HOSTILE(many_attributes_after_quoted_gt, [](std::size_t n) {
    std::string tag = "<div title=\">\"";
    for (int i = 0; tag.size() < n; ++i) tag += " a" + std::to_string(i);
    return tag + ">";
});
// Stray end tags after what only looks like the start of a script's or a textarea's
// text: a comment and a textarea hold the start tags, so the parser reads on as markup.
HOSTILE(stray_end_after_fake_script, [](std::size_t n) {
    return "<!-- <script> --><textarea><script></textarea>" + fill_pair("<div>", "</span>", n);
});

}  // namespace
}  // namespace lirvanto::bench
