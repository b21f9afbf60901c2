// The clipboard's first word, from any UTF-16 (unpaired surrogates included).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "clipboard/first_word.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::u16string word = lirvanto::_extract_first_word(text);
    // Whatever the word is, it comes from the first line, perhaps without its stress
    // marks.
    const std::u16string first_line = text.substr(0, text.find_first_of(u"\r\n"));
    std::u16string unmarked_line;
    for (const char16_t c : first_line)
        if (c != u'\u0301' && c != u'\u0300') unmarked_line.push_back(c);
    if (!word.empty() && first_line.find(word) == std::u16string::npos &&
        unmarked_line.find(word) == std::u16string::npos) {
        std::fprintf(stderr, "invariant broken: the word is not from the first line\n");
        std::abort();
    }
    return 0;
}
