/*
 * Turns a Ukrainian headword into phoneme mnemonics for espeak-ng, or gives the reason it cannot.
 * The headword is lowered first, then its letters and its stress index are checked, and only then
 * is it cut into words. One WordWriter per word walks the letters from left to right and appends
 * to a string shared by the whole headword; the sound of a letter comes from the letter tables and
 * from its neighbours in the same word. A form with an accent mark is reduced to a plain word and
 * an index and takes the same path.
 */
#include "speech/ukrainian_phonemes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "lookup/text/text.h"
#include "speech/phoneme_string.h"
#include "speech/ukrainian_letters.h"

namespace lirvanto {

namespace {

// A word of the headword, [begin, end) of its letters.
struct WordSpan {
    std::size_t begin;
    std::size_t end;
};

// Word breaks count as known because the whole headword is checked before it is split.
// WordWriter::write() skips a letter it cannot find without a word, so a foreign one has to be
// stopped here.
bool is_known_char(char32_t c) {
    return find_vowel(c) || find_consonant(c) || c == SOFT_SIGN || is_apostrophe(c) ||
           is_word_break(c);
}

// ь, і and the iotated є ю я soften the consonant before them.
bool softens(char32_t c) {
    if (c == SOFT_SIGN) return true;
    const VowelSound* vowel = find_vowel(c);
    // і is named outright because its row in the table is not iotated; ї is iotated in every place
    // and so leaves the consonant hard.
    return vowel && (c == U'і' || (vowel->iotated && !vowel->always_iotated));
}

// Prefixes ending in д: at their end дж and дз are two sounds in two syllables (від-жити,
// над-звичайний), not one affricate.
constexpr std::array<std::u32string_view, 6> D_PREFIXES{U"від",   U"під",  U"над",
                                                        U"перед", U"пред", U"од"};
// Words that only look as if they began with such a prefix.
constexpr std::array<std::u32string_view, 2> D_PREFIX_LOOKALIKES{U"піджак", U"піджач"};

bool ends_prefix(std::u32string_view word_from_start, std::size_t d_offset) {
    // Runs from the start of the word through the д, and must equal a whole prefix: in віджити the
    // д is at 2 and this is від, while in ґедзь it is ґед, so дз stays one sound.
    const std::u32string_view before = word_from_start.substr(0, d_offset + 1);
    const bool lookalike =
        std::any_of(D_PREFIX_LOOKALIKES.begin(), D_PREFIX_LOOKALIKES.end(),
                    [&](std::u32string_view w) { return word_from_start.starts_with(w); });
    return !lookalike &&
           std::find(D_PREFIXES.begin(), D_PREFIXES.end(), before) != D_PREFIXES.end();
}

class WordWriter {
  public:
    WordWriter(std::u32string_view word, std::optional<std::size_t> stressed, std::string& out)
        : word_(word), stressed_(stressed), out_(out) {}

    void write() {
        // The stress is in another word of the headword. A word without a vowel, such as в, has
        // nothing to mark.
        if (!stressed_ && has_vowel()) out_ += '%';
        for (pos_ = 0; pos_ < word_.size(); ++pos_) {
            const char32_t c = word_[pos_];
            if (const VowelSound* vowel = find_vowel(c)) {
                write_vowel(*vowel);
            } else if (const ConsonantSound* consonant = find_consonant(c)) {
                write_consonant(*consonant);
            }
            // ь and the apostrophe have no sound of their own: they only decide what the
            // letters around them sound like.
        }
    }

  private:
    char32_t at(std::size_t i) const { return i < word_.size() ? word_[i] : U'\0'; }

    bool has_vowel() const {
        return std::any_of(word_.begin(), word_.end(), [](char32_t c) { return find_vowel(c); });
    }

    // Soft before ь, і, є, ю, я, and so is a doubled consonant before them (життя, знання).
    bool is_soft(std::size_t next) const {
        if (softens(at(next))) return true;
        // In життя the first т sees a second т and then я, so both are written soft. Past the end
        // at() gives U'\0', which neither softens nor equals a letter.
        return at(next) == word_[pos_] && softens(at(next + 1));
    }

    void write_vowel(const VowelSound& vowel) {
        const char32_t before = pos_ == 0 ? U'\0' : word_[pos_ - 1];
        // й is in the consonant table too, so an iotated letter after it gets no second [j];
        // after_j then keeps its plain vowel instead of the one for soft consonants. The
        // apostrophe and ь are not in the table, so я in м'я does get its [j].
        const bool after_consonant = find_consonant(before) != nullptr;
        const bool after_j = before == U'й';
        std::string_view sound = vowel.vowel;
        if (vowel.always_iotated || (vowel.iotated && !after_consonant)) {
            append_phoneme(out_, J_SOUND);
        } else if (vowel.iotated && !after_j) {
            sound = vowel.after_soft;
        }
        // Comes after any J_SOUND, so that the mark stands directly before the vowel. Without a
        // stress in this word the comparison is false at every position.
        if (stressed_ == pos_) out_ += '\'';
        append_phoneme(out_, sound);
    }

    void write_consonant(const ConsonantSound& consonant) {
        if (consonant.letter == U'д' && write_affricate()) return;
        const std::size_t next = pos_ + 1;
        const bool soft = is_soft(next);
        // In вовк the first в stays v before о and the second becomes w before к. An apostrophe is
        // no consonant, so в'язати keeps v. The end needs a test of its own, as at() finds no
        // consonant there.
        if (consonant.letter == U'в' && !soft &&
            (next == word_.size() || find_consonant(at(next)))) {
            append_phoneme(out_, V_GLIDE);
            return;
        }
        append_phoneme(out_, soft ? consonant.soft : consonant.hard);
    }

    // дж and дз as one sound, unless a prefix ends between the two letters.
    bool write_affricate() {
        const char32_t second = at(pos_ + 1);
        // On false nothing has been written: write_consonant goes on with the д alone, and the ж
        // or з gets its own turn in the loop.
        if ((second != U'ж' && second != U'з') || ends_prefix(word_, pos_)) return false;
        const bool soft = softens(at(pos_ + 2));
        if (second == U'ж') {
            append_phoneme(out_, soft ? DZH_SOFT : DZH_HARD);
        } else {
            append_phoneme(out_, soft ? DZ_SOFT : DZ_HARD);
        }
        // Steps over the ж or з, already said with the д; the loop in write() then moves on to the
        // letter after the pair.
        ++pos_;
        return true;
    }

    std::u32string_view word_;
    std::optional<std::size_t> stressed_;
    std::string& out_;
    std::size_t pos_ = 0;
};

std::vector<WordSpan> split_words(std::u32string_view text) {
    std::vector<WordSpan> words;
    std::size_t begin = 0;
    // Runs one step past the last letter to close the last word. Breaks in a row or at either end
    // give no empty word; будь-який gives [0, 4) and [5, 9).
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || is_word_break(text[i])) {
            if (i > begin) words.push_back({begin, i});
            begin = i + 1;
        }
    }
    return words;
}

}  // namespace

std::string_view describe_unspeakable(Unspeakable reason) {
    switch (reason) {
        case Unspeakable::foreign_letter:
            return "ウクライナ語のアルファベット以外の文字を含む単語です";
        case Unspeakable::no_stress:
            break;
    }
    return "アクセントの位置が分からない単語です";
}

SpokenForm ukrainian_phonemes(std::u32string_view plain, std::optional<int> accent_index) {
    const std::u32string word = _to_lower_keep_uk(plain);
    if (!std::all_of(word.begin(), word.end(), is_known_char)) {
        return {"", Unspeakable::foreign_letter};
    }
    // The index was given for `plain` but is used on the lowered copy, so lowering must keep every
    // letter in its place. An empty headword passes the letter check and ends here as no_stress.
    if (!accent_index || *accent_index < 0 ||
        static_cast<std::size_t>(*accent_index) >= word.size() ||
        !find_vowel(word[static_cast<std::size_t>(*accent_index)])) {
        return {"", Unspeakable::no_stress};
    }
    const auto stressed = static_cast<std::size_t>(*accent_index);
    std::string mnemonics;
    for (const WordSpan& span : split_words(word)) {
        if (!mnemonics.empty()) mnemonics += ' ';
        // The index is on a vowel, so exactly one word holds it. In будь-який with index 7 that is
        // який, where it becomes 2.
        const bool has_stress = stressed >= span.begin && stressed < span.end;
        WordWriter(std::u32string_view(word).substr(span.begin, span.end - span.begin),
                   has_stress ? std::optional(stressed - span.begin) : std::nullopt, mnemonics)
            .write();
    }
    return {mnemonics};
}

SpokenForm ukrainian_phonemes_of_accented(std::u32string_view accented) {
    const std::size_t mark = accented.find(COMBINING_ACUTE);
    std::optional<int> index;
    if (mark != std::u32string_view::npos && mark > 0) {
        // The stressed letter is the last one before the first mark: in сло́во the mark is at 3,
        // three letters come before it, and the index is 2. A mark with nothing before it leaves
        // no index, which ends as no_stress.
        index = static_cast<int>(remove_stress_marks(accented.substr(0, mark)).size()) - 1;
    }
    return ukrainian_phonemes(remove_stress_marks(accented), index);
}

std::string espeak_phoneme_input(std::string_view mnemonics) {
    std::string input = "[[";
    input += mnemonics;
    input += "]]";
    return input;
}

}  // namespace lirvanto
