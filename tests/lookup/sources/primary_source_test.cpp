/*
 * Runs the primary site's extractor over small pieces of HTML and compares the whole result: the
 * plain word, the index of its stressed letter, the accented form, any other stresses and the
 * recording's address. Most tests are tables whose rows go through one helper; the last one sends
 * raw bytes through parse_page instead, so that decoding takes part. The tables follow the way to
 * a result: find the stress element, pick the container whose text is the headword, clean that
 * text while the index keeps pace, then look for a recording. Most rows expect the same word,
 * слово, so that they differ in markup alone.
 */
#include "lookup/sources/primary_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lookup/html/page.h"
#include "lookup/lookup_test_util.h"

namespace lirvanto {
namespace {

using test::result;

using Case = test::PageCase;
// Ties every table here to the primary extractor, so a row needs just a name, a body and the
// expected result, where std::nullopt stands for no result.
void check(const Case& c) { test::check_page(c, extract_primary); }

// The headword as the site marks it: in <b>, the stressed letter in a "nagolos" span.
const std::string HEADWORD = "<b>сл<span class=\"nagolos\">о</span>во</b>";
// Counted from 0, the stressed о is letter 2, and the combining mark comes right after it. No
// recording is set, so a row that expects this value also expects the extractor to find none.
const LookupResult SLOVO = result("слово", 2, "сло\u0301во");

// The result is in lower case whatever the page has, and the index counts characters of that text.
// An apostrophe takes a place of its own: in м'ясо the м is 0, the apostrophe 1 and the stressed я
// 2.
TEST(PrimarySource, FindsTheStressedLetterOfTheHeadword) {
    // When the stress element holds several letters, its first one carries the mark: ов after сл
    // still gives index 2. With two stress elements in one container the first decides the result,
    // here л at index 1, and the о at index 4 becomes an other stress.
    const Case cases[] = {
        {"headword", HEADWORD, SLOVO},
        {"capitals", "<b>СЛ<span class=\"nagolos\">О</span>ВО</b>", SLOVO},
        {"Ukrainian capitals", "<b>ҐА<span class=\"nagolos\">Н</span>ОК ЇЄІ</b>",
         result("ґанок їєі", 2, "ґан\u0301ок їєі")},
        {"apostrophe", "<b>м'<span class=\"nagolos\">я</span>со</b>",
         result("м'ясо", 2, "м'я\u0301со")},
        {"several letters in the stress element", "<b>сл<span class=\"nagolos\">ов</span>о</b>",
         SLOVO},
        {"markup inside the stress element",
         "<b>сл<span class=\"nagolos\"><i>о</i><!--x--></span>во</b>", SLOVO},
        {"the container's other elements",
         "<b><i>сл</i><span class=\"nagolos\">о</span><u>в<em>о</em></u></b>", SLOVO},
        {"nagolos among other classes", "<b>сл<span class=\"big nagolos\tred\">о</span>во</b>",
         SLOVO},
        {"the first stress element",
         "<b>с<span class=\"nagolos\">л</span>ов<span "
         "class=\"nagolos\">о</span></b>",
         test::with_others(result("слово", 1, "сл\u0301ово"), {"слово\u0301"})},
        {"the first headword on the page",
         HEADWORD + "<div><b>ін<span class=\"nagolos\">ш</span>е</b></div>", SLOVO},
        {"space inside stays", "<b>сл<span class=\"nagolos\">о</span>во  дня</b>",
         result("слово  дня", 2, "сло\u0301во  дня")},
    };
    for (const Case& c : cases) check(c);
}

// The text of the chosen container is the headword, so the choice settles both word and index. In
// the nearest of two, the inner span gives слів with і at 2; the outer b would add при and its
// space and move the index to 6. The search starts above the stress element, which is mostly a
// span itself and must not be taken as its own container.
TEST(PrimarySource, ReadsTheNearestBStrongSpanOrDivAroundTheStressElement) {
    // Text in front of the stress counts even if it is another word: in до слово the stressed о is
    // character 5, after до, a space, с and л.
    const Case cases[] = {
        {"strong", "<strong>рук<span class=\"nagolos\">а</span></strong>",
         result("рука", 3, "рука\u0301")},
        {"div, past an i", "<div>до <i>сл<span class=\"nagolos\">о</span>во</i></div>",
         result("до слово", 5, "до сло\u0301во")},
        {"the nearest of two", "<b>при <span>сл<span class=\"nagolos\">і</span>в</span></b>",
         result("слів", 2, "слі\u0301в")},
        {"no such ancestor: the parent", "<p>x <i>сл<span class=\"nagolos\">о</span>во</i></p>",
         SLOVO},
        {"a stress element of another tag", "<div><b>сл<em class=\"nagolos\">о</em>во</b></div>",
         SLOVO},
        // Comments in the container are read as text (the site never puts any there).
        {"a comment in the container", "<b>сл<!--x--><span class=\"nagolos\">о</span>во</b>",
         result("слxово", 3, "слxо\u0301во")},
    };
    for (const Case& c : cases) check(c);
}

// The accent index designates the stress element's first letter in the final text, which
// the clean-up steps may have shortened in front of it.
TEST(PrimarySource, KeepsTheIndexOnTheStressedLetterThroughTheCleanUp) {
    // Each character removed in front of the stress lowers the index by one. With a leading
    // no-break space, a space and spaced capitals, the stressed О starts at 6; two leading
    // characters and two gaps go, which leaves 2. Removing a comma, a sense number or capitals'
    // gaps behind the stress must leave the index alone. In the row with the stressed sense
    // number, the 1 at index 6 is itself cut off, so the mark lands on the final о at 4.
    const Case cases[] = {
        {"spaced capitals", "<b>С Л <span class=\"nagolos\">О</span> В О</b>", SLOVO},
        {"leading line break and indentation",
         "<b>\n        сл<span class=\"nagolos\">о</span>во</b>", SLOVO},
        {"leading no-break space and spaced capitals",
         "<b>\u00A0 С Л <span class=\"nagolos\">О</span> В О</b>", SLOVO},
        {"leading space from a nested element",
         "<b><i>  </i>\n сл<span class=\"nagolos\">о</span>во</b>", SLOVO},
        {"trailing comma, sense number and line break",
         "<b>сл<span class=\"nagolos\">о</span>во, 1\n</b>", SLOVO},
        {"trailing run after spaced capitals",
         "<b>С Л <span class=\"nagolos\">О</span> В О; 2.</b>", SLOVO},
        {"spaced capitals after the stress", "<b>сл<span class=\"nagolos\">о</span>во С Л</b>",
         result("слово сл", 2, "сло\u0301во сл")},
        // Only when the clean-up removed the stressed letter itself does the index fall
        // back to the last letter.
        {"stress on a removed sense number", "<b>слово <span class=\"nagolos\">1</span></b>",
         result("слово", 4, "слово\u0301")},
        {"stress on removed punctuation", "<b>С Л О В О<span class=\"nagolos\">.</span></b>",
         result("слово", 4, "слово\u0301")},
    };
    for (const Case& c : cases) check(c);
}

// A result needs both a stressed letter and a headword that survives the clean-up; a recording
// alone is not enough. The class must match as a whole token and in the same case, so nagolos-x
// and Nagolos do not count.
TEST(PrimarySource, GivesNothingWithoutAStressedLetterOrAHeadword) {
    // In the sense number row the container reads 1, 2 and all of it belongs to the run that is
    // stripped, so no headword is left although the stress element had text.
    const Case cases[] = {
        {"no stress element", "<b>слово</b>", std::nullopt},
        {"no stress element, though a recording",
         "<h4 class=\"text-uppercase\"><b>слово</b><audio src=\"/a.mp3\"></audio></h4>",
         std::nullopt},
        {"a similar class only", "<b>сл<span class=\"nagolos-x\">о</span>во</b>", std::nullopt},
        {"class name in another case", "<b>сл<span class=\"Nagolos\">о</span>во</b>", std::nullopt},
        {"empty stress element", "<b>слово<span class=\"nagolos\"></span></b>", std::nullopt},
        {"white space in the stress element", "<b>слово<span class=\"nagolos\"> \n</span></b>",
         std::nullopt},
        {"only a comment in the stress element",
         "<b>слово<span class=\"nagolos\"><!--о--></span></b>", std::nullopt},
        // The clean-up leaving nothing gives nothing, so the fallback site is asked.
        {"only a sense number", "<b><span class=\"nagolos\">1</span>, 2</b>", std::nullopt},
        {"only punctuation and space", "<b> <span class=\"nagolos\">·</span>.\n</b>", std::nullopt},
        {"empty page", "", std::nullopt},
    };
    for (const Case& c : cases) check(c);
}

// An empty stress element ends the search only when no later one in the same container has a
// letter: the row for an empty stress element above gives nothing, this one gives слово.
TEST(PrimarySource, ALaterStressElementOfTheContainerCanCarryTheLetter) {
    check({"empty first, then a letter",
           "<b><span class=\"nagolos\"></span>сл<span class=\"nagolos\">о</span>во</b>", SLOVO});
}

// Works on a copy of the shared result, so rows that expect no recording still compare with an
// unchanged one.
LookupResult with_audio(std::string url) {
    LookupResult r = SLOVO;
    r.audio_url = std::move(url);
    return r;
}

// Headings of the right class are tried in page order, each by its first audio only, and the
// heading need not hold the headword. If none gives an address, the first audio of the whole page
// is tried, and nothing beyond it. An http or https address is kept; otherwise leading slashes are
// dropped and the site's address goes in front, so //media/slovo.mp3 becomes a path on the site
// and not a host named media.
TEST(PrimarySource, TakesTheRecordingOfTheHeadingElseTheFirstOnThePage) {
    // Opens the heading only; each row closes it itself, which lets it place the audio inside or
    // outside.
    const std::string H4 = "<h4 class=\"text-uppercase\">";
    // Two rows differ by one early audio. Without it, the heading's empty audio is also the first
    // on the page, so the search ends with no recording; with it, the page's first audio is
    // early.mp3, and second.mp3 is passed over in both.
    const Case cases[] = {
        {"in the heading", H4 + HEADWORD + "<audio src=\"/media/slovo.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/media/slovo.mp3")},
        {"\"//\" prefix", H4 + HEADWORD + "<audio src=\"//media/slovo.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/media/slovo.mp3")},
        {"many slashes", H4 + HEADWORD + "<audio src=\"///a.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/a.mp3")},
        {"relative path", H4 + HEADWORD + "<audio src=\"media/a.mp3?v=1\"></audio></h4>",
         with_audio("https://slovnyk.ua/media/a.mp3?v=1")},
        {"absolute address",
         H4 + HEADWORD + "<audio src=\"https://cdn.example.org/a.mp3\"></audio></h4>",
         with_audio("https://cdn.example.org/a.mp3")},
        {"absolute http address", H4 + HEADWORD + "<audio src=\"http://x.example/a\"></audio></h4>",
         with_audio("http://x.example/a")},
        {"deep in the heading",
         H4 + HEADWORD + "<span><i><audio src=\"/deep.mp3\"></audio></i></span></h4>",
         with_audio("https://slovnyk.ua/deep.mp3")},
        {"heading class among others",
         "<audio src=\"/early.mp3\"></audio><h4 class=\"big text-uppercase\">" + HEADWORD +
             "<audio src=\"/h4.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/h4.mp3")},
        {"the heading's before the page's",
         "<audio src=\"/early.mp3\"></audio>" + H4 + HEADWORD +
             "<audio src=\"/h4.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/h4.mp3")},
        {"empty src: the next heading",
         H4 + HEADWORD + "<audio src=\"\"></audio></h4>" + H4 +
             "<audio src=\"/b.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/b.mp3")},
        {"white space only src: the next heading",
         H4 + HEADWORD + "<audio src=\" \t\n\f\r \"></audio></h4>" + H4 +
             "<audio src=\"/b.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/b.mp3")},
        // Trimmed first, so the slashes are still at the start and are removed.
        {"white space around the src",
         H4 + HEADWORD + "<audio src=\" //cdn.example/x.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/cdn.example/x.mp3")},
        {"every ASCII white space at both ends",
         H4 + HEADWORD + "<audio src=\"\t\n\f\r media/a.mp3 \r\f\n\t\"></audio></h4>",
         with_audio("https://slovnyk.ua/media/a.mp3")},
        {"white space around an absolute address",
         H4 + HEADWORD + "<audio src=\"\n https://cdn.example.org/a.mp3 \"></audio></h4>",
         with_audio("https://cdn.example.org/a.mp3")},
        {"no-break space is no ASCII white space",
         H4 + HEADWORD + "<audio src=\"\u00A0/a.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/\u00A0/a.mp3")},
        {"no src: the next heading",
         H4 + HEADWORD + "<audio></audio></h4>" + H4 + "<audio src=\"/b.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/b.mp3")},
        {"a heading without audio: the next",
         H4 + HEADWORD + "</h4>" + H4 + "<audio src=\"/b.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/b.mp3")},
        {"a second audio in the heading is not looked at",
         H4 + HEADWORD + "<audio src=\"\"></audio><audio src=\"/second.mp3\"></audio></h4>", SLOVO},
        {"then the page's first audio",
         "<audio src=\"/early.mp3\"></audio>" + H4 + HEADWORD +
             "<audio src=\"\"></audio><audio src=\"/second.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/early.mp3")},
        {"a heading of another class is no heading",
         "<audio src=\"/early.mp3\"></audio><h4 class=\"title\">" + HEADWORD +
             "<audio src=\"/h4.mp3\"></audio></h4>",
         with_audio("https://slovnyk.ua/early.mp3")},
        {"only the page's audio", HEADWORD + "<div><audio src=\"/page.mp3\"></audio></div>",
         with_audio("https://slovnyk.ua/page.mp3")},
        {"the page's audio after the heading", H4 + HEADWORD + "</h4><audio src=\"/later.mp3\">",
         with_audio("https://slovnyk.ua/later.mp3")},
        {"sources only", H4 + HEADWORD + "<audio><source src=\"/x.mp3\"></audio></h4>", SLOVO},
        {"the page's first audio has an empty src",
         HEADWORD + "<audio src=\"\"></audio><audio src=\"/second.mp3\"></audio>", SLOVO},
        {"no audio", H4 + HEADWORD + "</h4>", SLOVO},
    };
    for (const Case& c : cases) check(c);
}

// Stray bytes must not cost a readable headword. The NUL stands inside the b and is left out of
// the word, while the bytes that are not UTF-8 stand behind it or in the audio address.
TEST(PrimarySource, ReadsAPageWithNulBytesAndInvalidUtf8) {
    using namespace std::string_literals;
    // The s suffix makes a std::string of the literal's full length; as a plain C string the page
    // would end at its first NUL, right after сл.
    const html::Document page = parse_page(
        "<b>сл\0<span class=\"nagolos\">о</span>во</b>\xFF\xC0<audio src=\"/a\0b\xFE\">"s,
        "text/html; charset=utf-8");
    const auto found = extract_primary(page);
    // Stops the test here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(found);
    EXPECT_EQ(test::utf8(found->plain), "слово");
    // The NUL came before the stressed letter; had it been counted, the index would be 3.
    EXPECT_EQ(found->accent_index, 2);
    ASSERT_TRUE(found->audio_url);
    // Asks only that the address be valid UTF-8, without fixing what takes the place of the bad
    // bytes.
    EXPECT_TRUE(is_valid_utf8(*found->audio_url));
    // A headword with a byte that did not decode is no result: the fallback is asked.
    EXPECT_FALSE(extract_primary(
        parse_page("<b>сл<span class=\"nagolos\">о</span>во\xFF</b>", "text/html; charset=utf-8")));
}

}  // namespace
}  // namespace lirvanto
