// These run the real espeak-ng (the project's set-up installs it): the table's mnemonics
// must come back from its Ukrainian voice with the same vowels and stress, and be spoken.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lookup/text/text.h"
#include "speech/mnemonic_reading.h"
#include "speech/run_program.h"
#include "speech/ukrainian_phonemes.h"
#include "speech/word_table.h"
#include "support/temp_dir.h"

namespace lirvanto {
namespace {

using test::ReadVowel;

// The vowels of `espeak-ng -x --sep=_` output, with what the voice adds of its own taken
// out: the short `@-` it inserts before r, and A and E, its names for a stressed a and e.
std::vector<ReadVowel> voice_vowels(std::string_view word) {
    std::vector<ReadVowel> vowels;
    std::size_t begin = 0;
    // For the last piece find gives npos, which min turns into the word's length; begin then
    // becomes size + 1 and ends the loop. An empty piece, as after a trailing _, is no vowel and
    // is skipped.
    while (begin <= word.size()) {
        const std::size_t end = std::min(word.find('_', begin), word.size());
        std::string_view phoneme = word.substr(begin, end - begin);
        begin = end + 1;
        // Read before the marks are stripped. Only ' counts as the stress, so 'a gives a stressed
        // a, while ,o gives an unstressed o.
        const bool stressed = phoneme.starts_with('\'');
        while (!phoneme.empty() && (phoneme[0] == '\'' || phoneme[0] == ',')) {
            phoneme.remove_prefix(1);
        }
        // @- has to be named here because the table lists it among the vowels.
        if (phoneme == "@-" || !test::is_voice_vowel(phoneme)) continue;
        std::string vowel(phoneme);
        if (vowel == "A") vowel = "a";
        if (vowel == "E") vowel = "e";
        vowels.push_back({vowel, stressed});
    }
    return vowels;
}

// Voice output has its phonemes separated by _, while our own input runs them together and needs
// the greedy reader. Keeping one list per word makes a vowel that slips into the neighbouring word
// a mismatch.
std::vector<std::vector<ReadVowel>> words_vowels(std::string_view mnemonics, bool from_voice) {
    std::vector<std::vector<ReadVowel>> words;
    for (const std::string_view w : test::mnemonic_words(mnemonics)) {
        words.push_back(from_voice ? voice_vowels(w) : test::read_vowels(w));
    }
    return words;
}

// A newline left on the last phoneme would keep it from matching the table, and a final vowel
// would be lost from the comparison.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

TEST(EspeakVoice, TableWordsComeBackWithTheSameVowelsAndStress) {
    for (const auto& word : test::SPOKEN_WORDS) {
        SCOPED_TRACE(std::string(word.plain));
        const std::string input = espeak_phoneme_input(
            ukrainian_phonemes(utf8_to_u32(word.plain), word.accent_index).mnemonics);
        // -q keeps the run silent, -x prints the mnemonics and --sep=_ puts the separator between
        // them that voice_vowels splits on.
        const auto out = test::run_program({"espeak-ng", "-v", "uk", "-q", "-x", "--sep=_", input});
        ASSERT_TRUE(out.has_value()) << "espeak-ng could not be started; scripts/test installs it";
        ASSERT_EQ(out->exit_status, 0);
        const std::string echoed = trimmed(out->standard_output);
        // The substr takes off the [[ and ]]: of the 10 characters of [[z'amok]] it keeps the 6
        // from index 2. Consonants are not compared.
        EXPECT_EQ(words_vowels(echoed, true),
                  words_vowels(input.substr(2, input.size() - 4), false))
            << "espeak-ng read " << input << " as " << echoed;
    }
}

// Empty samples mean the file was not usable; the rate alone does not tell, as it is set before
// the format is checked.
struct Wave {
    int sample_rate = 0;
    std::vector<std::int16_t> samples;
};

// A 16-bit mono PCM WAV file as espeak-ng writes it; no samples when it is anything else.
Wave read_wave(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wave wave;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return wave;
    }
    // WAV numbers are little-endian: bytes 0x22 0x56 give 0x5622, which is 22050. The cast to
    // unsigned char keeps a byte of 0x80 or more from being sign-extended into the upper bits.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::size_t at = 12;
    unsigned bits = 0, channels = 0;
    // Chunks start after the 12 bytes of RIFF, size and WAVE, and each has an 8-byte header of id
    // and size. Unknown chunks are stepped over. A data chunk ahead of the format is ignored,
    // since bits and channels are still 0.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            channels = u16(body + 2);
            wave.sample_rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data" && bits == 16 && channels == 1) {
            // A declared size larger than the file is cut to the bytes present, and halving drops
            // an odd last byte, so 7 bytes give 3 samples.
            const std::size_t n = std::min(size, bytes.size() - body) / 2;
            wave.samples.resize(n);
            std::memcpy(wave.samples.data(), bytes.data() + body, n * 2);
        }
        // Chunks are padded to an even length: one of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return wave;
}

TEST(EspeakVoice, ASpokenSampleIsAudibleAndAsLongAsAWord) {
    const test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    for (const auto& [plain, index] :
         {std::pair{"слово", 2}, {"замок", 1}, {"замок", 3}, {"пролітати", 6}}) {
        SCOPED_TRACE(plain);
        const auto wav = dir.path() / "word.wav";
        const std::string input =
            espeak_phoneme_input(ukrainian_phonemes(utf8_to_u32(plain), index).mnemonics);
        const auto out = test::run_program({"espeak-ng", "-v", "uk", "-w", wav.string(), input});
        ASSERT_TRUE(out.has_value());
        ASSERT_EQ(out->exit_status, 0);
        const Wave wave = read_wave(wav);
        ASSERT_GT(wave.sample_rate, 0);
        ASSERT_FALSE(wave.samples.empty());
        // With one channel, samples over rate is the length: 22050 samples at 22050 Hz last one
        // second.
        const double seconds = static_cast<double>(wave.samples.size()) / wave.sample_rate;
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 3.0);
        double sum = 0;
        for (const std::int16_t s : wave.samples) sum += static_cast<double>(s) * s;
        // A clean exit and a plausible length would also fit a silent file, so the loudness is
        // measured. The limit of 300 is just under 1% of the 16-bit peak of 32767.
        const double rms = std::sqrt(sum / static_cast<double>(wave.samples.size()));
        EXPECT_GT(rms, 300.0) << "the sample is silent";
    }
}

}  // namespace
}  // namespace lirvanto
