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

}  // namespace
}  // namespace lirvanto
