#include "lookup/text/word_form.h"

#include <gtest/gtest.h>

#include "lookup/lookup_test_util.h"

namespace lirvanto {
namespace {

using test::u32;

TEST(IsSameWord, IgnoresCaseStressMarksAndTheApostrophesKindOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"рука", "рука\u0301", true},
        {"Слово", "сло\u0301во", true},
        {"СЛО\u0300ВО", "слово", true},
        {"п’ять", "п'ять", true},
        {"пʼять", "п’ять", true},
        {"Ґанок", "ґа\u0301нок", true},
        {"руки", "рука\u0301", false},
        {"пять", "п'ять", false},  // an apostrophe is a letter of the word, not nothing
        {"слово", "слово ", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(is_same_word(u32(c.a), u32(c.b)), c.same);
        EXPECT_EQ(is_same_word(u32(c.b), u32(c.a)), c.same);
    }
    EXPECT_EQ(comparable_word(u32("П’Я\u0301ТЬ")), u32("п'ять"));
}

// What learners copy from textbooks and type on a Latin layout, and the word the sites are
// asked for.
TEST(WrittenWordForm, TakesStressSignsAndLookAlikesAsTheWordTheyMark) {
    const struct {
        const char* written;
        const char* form;
    } cases[] = {
        {"за+мок", "замок"},
        {"замо+к", "замок"},
        {"зАмок", "замок"},
        {"замОк", "замок"},
        {"за\u0300мок", "замок"},
        {"за\u0301мок", "замок"},
        {"за\u00B4мок", "замок"},
        {"c\u043bово", "слово"},  // a Latin c
        {"ПРИВIТ", "ПРИВІТ"},     // a Latin I
        {"Привiт", "Привіт"},     // a Latin i
        {"зAмок", "замок"},       // a Latin capital A, as a stress sign
        {"hello", "hello"},
        {"cope", "cope"},              // look-alikes only: no Cyrillic letter to go by
        {"слово-word", "слово-word"},  // another Latin letter: sent as typed
        {"cлово-q", "cлово-q"},
        // Case that is no stress sign stays.
        {"Замок", "Замок"},
        {"ЗАМОК", "ЗАМОК"},
        {"зАмОк", "зАмОк"},  // two capitals: which one?
        {"зaМок", "заМок"},  // a capital consonant marks nothing
        {"ЗАмок", "Замок"},
        // "+" and U+00B4 mark only the vowel before them.
        {"з+амок", "з+амок"},
        {"+замок", "+замок"},
        {"п’я+ть", "п'ять"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(u32_to_utf8(written_word_form(u32(c.written))), c.form);
    }
}

TEST(IsSameWord, TakesAWordAsALearnerWroteIt) {
    EXPECT_TRUE(is_same_word(u32("зАмок"), u32("за\u0301мок")));
    EXPECT_TRUE(is_same_word(u32("cлово"), u32("слово")));
    EXPECT_TRUE(is_same_word(u32("за+мок"), u32("замок")));
    EXPECT_FALSE(is_same_word(u32("руки"), u32("рука")));
}

}  // namespace
}  // namespace lirvanto
