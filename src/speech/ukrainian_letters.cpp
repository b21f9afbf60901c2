#include "speech/ukrainian_letters.h"

#include <algorithm>
#include <array>

#include "lookup/text/text.h"

// The Ukrainian letters as phoneme mnemonics of espeak-ng's Ukrainian voice ("uk", which
// in espeak-ng 1.51 is the Russian phoneme table over the base tables). Each choice was
// checked with `espeak-ng -v uk -q -x --sep=_ "[[…]]"` and `--ipa`; the reasons say what
// the voice does with the other candidates.
//
// The voice's own quirks that every row lives with:
// - A soft consonant without a phoneme of its own is written as the consonant and the
//   voice's palatal glide `;`. The voice drops that `;` before a consonant and at the end
//   of a word, so the soft л and н, common at the end (сіль, день), use the palatal
//   phonemes `l^` and `n^`, which it keeps everywhere.
// - `|` separates two phonemes the voice would otherwise read as one (j|a is [j] and [a],
//   ja is one vowel); the voice says nothing for it.
// - The voice writes stressed a as A and inserts a short `@-` before r after a consonant on
//   its own; neither is ours to write.

namespace lirvanto {

namespace {

constexpr std::array VOWELS{
    // а: [ɑ]. After a soft consonant `ja`, the voice's a after a palatal consonant, with
    // its front onset, and kept unreduced: an `a` written after l^, n^, t;, d;, z; or a `;`
    // becomes `ja` when stressed and the Russian reduced `I` when not (пісня as
    // p;'isn^I), and after m; and s; it stays a back [ɑ] with no soft onset.
    VowelSound{U'а', "a", "ja", false, false},
    // е: [e] in every syllable. The voice's letter rules reduce unstressed е to [ɪ]; `E`
    // is its Russian э, twice as long, and drags in unstressed syllables.
    VowelSound{U'е', "e", "", false, false},
    // и: `I`, the voice's open [ɪ]. Its letter rules give и the same `i` as і.
    VowelSound{U'и', "I", "", false, false},
    VowelSound{U'і', "i", "", false, false},
    // о: [o] in every syllable. The voice's letter rules reduce unstressed о the Russian
    // way (слово as sl'ovV); written as `o` it stays full.
    VowelSound{U'о', "o", "", false, false},
    VowelSound{U'у', "u", "", false, false},
    VowelSound{U'є', "e", "e", true, false},
    // ю: `u` after a soft consonant too. The voice's `ju` is the fronted Russian ю, and it
    // keeps a `u` written after a soft consonant as it is.
    VowelSound{U'ю', "u", "u", true, false},
    VowelSound{U'я', "a", "ja", true, false},
    // ї: [ji] everywhere. Its letter rules say a bare i at the start (їжак as iZ'Ak).
    VowelSound{U'ї', "i", "", true, true},
};

constexpr std::array CONSONANTS{
    ConsonantSound{U'б', "b", "b;"},
    // в: v before a vowel; before a consonant or at the end it is the glide w (see V_GLIDE).
    ConsonantSound{U'в', "v", "v;"},
    // г: the voice's [h]. It has no [ɦ]: `h<` and `H` silently cut off the rest of the
    // input.
    ConsonantSound{U'г', "h", "h;"},
    ConsonantSound{U'ґ', "g", "g;"},
    // д, т, с, м: the voice's own soft phonemes, kept at the end of a word (мить, ось).
    ConsonantSound{U'д', "d", "d;"},
    // ж, ш: `Z;` and `S;` are the voice's [ʑ] and [ɕ], other sounds; `Z|;` keeps [ʒ] and
    // softens it with the glide.
    ConsonantSound{U'ж', "Z", "Z|;"},
    // з: `z;`, the voice's soft з ([ʑ]), kept at the end of a word (мазь).
    ConsonantSound{U'з', "z", "z;"},
    ConsonantSound{U'й', "j", "j"},
    ConsonantSound{U'к', "k", "k;"},
    // л: `l^`, the voice's palatal l, kept at the end of a word and before a consonant
    // (сіль, пальці), where `l;` loses its softness.
    ConsonantSound{U'л', "l", "l^"},
    ConsonantSound{U'м', "m", "m;"},
    // н: `n^`, the voice's palatal nasal [ɲ], for the same reason as л (день, кінь).
    ConsonantSound{U'н', "n", "n^"},
    ConsonantSound{U'п', "p", "p;"},
    // р: the voice's trill; it adds its own short `@-` before it after a consonant.
    ConsonantSound{U'р', "r", "r;"},
    ConsonantSound{U'с', "s", "s;"},
    ConsonantSound{U'т', "t", "t;"},
    ConsonantSound{U'ф', "f", "f;"},
    ConsonantSound{U'х', "x", "x;"},
    // ц: the voice has no soft [ts]; at the end of a word (палець) it drops the `;` and
    // the ц sounds hard, the best this voice can do.
    ConsonantSound{U'ц', "ts", "ts;"},
    // ч: `tS;` is the voice's own [tʃʲ].
    ConsonantSound{U'ч', "tS", "tS;"},
    ConsonantSound{U'ш', "S", "S|;"},
    // щ: [ʃtʃ]. The voice's `S;` is the Russian щ [ɕ], one soft sound.
    ConsonantSound{U'щ', "StS", "StS;"},
};

template <typename Table>
auto find_letter(const Table& table, char32_t letter) -> decltype(&table[0]) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [letter](const auto& row) { return row.letter == letter; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

const VowelSound* find_vowel(char32_t letter) { return find_letter(VOWELS, letter); }

const ConsonantSound* find_consonant(char32_t letter) { return find_letter(CONSONANTS, letter); }

bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'\u2019' || c == U'\u02BC'; }

bool is_word_break(char32_t c) {
    return c == U'-' || c == U'\u2010' || c == U'\u2011' || is_white_space(c);
}

}  // namespace lirvanto
