#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace lirvanto::test {

// A headword, its stress index (code points) and its exact mnemonics.
struct SpokenWord {
    std::string_view plain;
    int accent_index;
    std::string_view mnemonics;
};

// Common words and the real pages' shapes. Worked out by hand from the letter rules, so a
// change to a rule shows up here as a word that changed.
inline constexpr std::array SPOKEN_WORDS{
    // One and two syllables, unreduced о and е.
    SpokenWord{"слово", 2, "sl'ovo"},
    SpokenWord{"вода", 3, "vod'a"},
    SpokenWord{"кров", 2, "kr'ow"},
    SpokenWord{"дуб", 1, "d'ub"},
    SpokenWord{"ніж", 1, "n^'iZ"},
    SpokenWord{"мед", 1, "m'ed"},
    SpokenWord{"рука", 3, "ruk'a"},
    SpokenWord{"мати", 1, "m'atI"},
    SpokenWord{"колесо", 1, "k'oleso"},
    SpokenWord{"хата", 1, "x'ata"},
    SpokenWord{"фото", 1, "f'oto"},
    SpokenWord{"чорний", 1, "tS'ornIj"},
    SpokenWord{"майже", 1, "m'ajZe"},
    SpokenWord{"цей", 1, "ts'ej"},
    // The same letters, two stresses.
    SpokenWord{"замок", 1, "z'amok"},
    SpokenWord{"замок", 3, "zam'ok"},
    // The voice's own stress is wrong on these.
    SpokenWord{"пролітати", 6, "prol^it'atI"},
    SpokenWord{"кропива", 6, "kropIv'a"},
    SpokenWord{"випадок", 1, "v'Ipadok"},
    SpokenWord{"кілометр", 5, "k;ilom'etr"},
    SpokenWord{"новий", 3, "nov'Ij"},
    // Iotated vowels at the start, after a vowel, after the apostrophe and ь, after a
    // consonant.
    SpokenWord{"яскравий", 4, "j|askr'avIj"},
    SpokenWord{"яблуко", 0, "j'abluko"},
    SpokenWord{"ясно", 0, "j'asno"},
    SpokenWord{"ягода", 0, "j'ahoda"},
    SpokenWord{"їжак", 2, "jiZ'ak"},
    SpokenWord{"їсти", 0, "j'istI"},
    SpokenWord{"європа", 3, "jewr'opa"},
    SpokenWord{"юнак", 2, "j|un'ak"},
    SpokenWord{"юність", 0, "j'un^ist;"},
    SpokenWord{"моя", 2, "moj'a"},
    SpokenWord{"моє", 2, "moj'e"},
    SpokenWord{"твоя", 3, "tvoj'a"},
    SpokenWord{"її", 1, "jij'i"},
    SpokenWord{"знаю", 2, "zn'aj|u"},
    SpokenWord{"синє", 1, "s'In^e"},
    SpokenWord{"україна", 4, "ukraj'ina"},
    SpokenWord{"п'ять", 2, "pj'at;"},
    SpokenWord{"м’ясо", 2, "mj'aso"},
    SpokenWord{"подвір'я", 4, "podv;'irj|a"},
    SpokenWord{"сім'я", 4, "s;imj'a"},
    SpokenWord{"бур'ян", 4, "burj'an"},
    SpokenWord{"обʼєкт", 3, "obj'ekt"},
    SpokenWord{"м'який", 4, "mj|ak'Ij"},
    SpokenWord{"в'язати", 4, "vj|az'atI"},
    SpokenWord{"в'їзд", 2, "vj'izd"},
    SpokenWord{"з'їсти", 2, "zj'istI"},
    SpokenWord{"пісня", 1, "p;'isn^ja"},
    SpokenWord{"дядько", 1, "d;'jad;ko"},
    SpokenWord{"люди", 1, "l^'udI"},
    SpokenWord{"любов", 3, "l^ub'ow"},
    // Softening: ь, і, doubled consonants.
    SpokenWord{"день", 1, "d'en^"},
    SpokenWord{"кінь", 1, "k;'in^"},
    SpokenWord{"сіль", 1, "s;'il^"},
    SpokenWord{"тінь", 1, "t;'in^"},
    SpokenWord{"рік", 1, "r;'ik"},
    SpokenWord{"діти", 1, "d;'itI"},
    SpokenWord{"хліб", 2, "xl^'ib"},
    SpokenWord{"синій", 1, "s'In^ij"},
    SpokenWord{"ціна", 3, "ts;in'a"},
    SpokenWord{"пальці", 1, "p'al^ts;i"},
    SpokenWord{"палець", 1, "p'alets;"},
    SpokenWord{"сьогодні", 4, "s;oh'odn^i"},
    SpokenWord{"вчитель", 2, "wtS'Itel^"},
    SpokenWord{"життя", 4, "ZIt;t;'ja"},
    SpokenWord{"знання", 5, "znan^n^'ja"},
    SpokenWord{"шість", 1, "S|;'ist;"},
    SpokenWord{"жінка", 1, "Z|;'inka"},
    // в as a glide before a consonant and at the end.
    SpokenWord{"вовк", 1, "v'owk"},
    SpokenWord{"правда", 2, "pr'awda"},
    SpokenWord{"автор", 0, "'awtor"},
    // щ, дж, дз, г, ґ.
    SpokenWord{"щука", 1, "StS'uka"},
    SpokenWord{"ще", 1, "StS'e"},
    SpokenWord{"щастя", 1, "StS'ast;ja"},
    SpokenWord{"щітка", 1, "StS;'itka"},
    SpokenWord{"джерело", 6, "dZerel'o"},
    SpokenWord{"бджола", 5, "bdZol'a"},
    SpokenWord{"ходжу", 4, "xodZ'u"},
    SpokenWord{"піджак", 4, "p;idZ'ak"},
    SpokenWord{"віджати", 4, "v;id|Z'atI"},
    SpokenWord{"дзвін", 3, "dzv;'in"},
    SpokenWord{"дзеркало", 2, "dz'erkalo"},
    SpokenWord{"дзюрчати", 5, "dz;urtS'atI"},
    SpokenWord{"ґудзик", 1, "g'udzIk"},
    SpokenWord{"надзвичайний", 7, "nadzvItS'ajnIj"},
    SpokenWord{"гарний", 1, "h'arnIj"},
    SpokenWord{"ґанок", 1, "g'anok"},
    SpokenWord{"ґрунт", 2, "gr'unt"},
    // Words split by a hyphen or a space; only the stressed one carries a stress.
    SpokenWord{"північно-західний", 10, "%p;iwn^itSno z'ax;idnIj"},
    SpokenWord{"будь-який", 7, "%bud; j|ak'Ij"},
    SpokenWord{"добрий день", 8, "%dobrIj d'en^"},
};

}  // namespace lirvanto::test
