#include "audio/audio_content.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvanto::audio {
namespace {

// `count` MPEG audio frames of `length` bytes, each starting with the header h1 h2.
std::string frames(unsigned char h1, unsigned char h2, std::size_t length, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string frame(length, '\x55');
        frame[0] = '\xFF';
        frame[1] = static_cast<char>(h1);
        frame[2] = static_cast<char>(h2);
        frame[3] = '\x00';
        out += frame;
    }
    return out;
}

using namespace std::string_literals;

TEST(LooksLikeAudio, AcceptsTheKnownRecordingFormats) {
    const std::string accepted[] = {
        "ID3\x04\x00\x00\x00\x00\x00\x00"s + "rest",
        frames(0xFB, 0x90, 417, 2),  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz
        frames(0xFB, 0x92, 418, 3),  // the same with padding
        frames(0xF3, 0x90, 261, 2),  // MPEG-2 Layer III, 80 kbit/s, 22.05 kHz
        frames(0xFD, 0x94, 480, 2),  // MPEG-1 Layer II, 160 kbit/s, 48 kHz
        "OggS\x00\x02"s,
        "RIFF\x24\x00\x00\x00WAVEfmt "s,
        "fLaC\x00\x00\x00\x22"s,
        "\x00\x00\x00\x20"
        "ftypM4A \x00\x00\x00\x00"s,
    };
    for (const auto& body : accepted) EXPECT_TRUE(looks_like_audio(body)) << body.size();
}

TEST(LooksLikeAudio, RefusesEverythingElse) {
    const std::string refused[] = {
        "",
        "ID",
        "<!DOCTYPE html><html><body>Not Found</body></html>",
        "#!/bin/sh\nrm -rf ~\n",
        "RIFF\x24\x00\x00\x00"
        "AVI LIST"s,
        "ftyp\x00\x00\x00\x00M4A "s,
        "\xFF\xFE<\x00h\x00t\x00m\x00l\x00>\x00"s,  // UTF-16 text after its byte-order mark
        "\xFF\xFEh\x00t\x00m\x00l\x00"s + std::string(600, 'x'),
        frames(0xFB, 0x90, 417, 1) + std::string(100, 'x'),  // one frame, then no other
        frames(0xFB, 0x90, 416, 2),                          // second header misplaced
        frames(0xFB, 0xF0, 417, 2),                          // bit-rate index 15
        frames(0xFB, 0x9C, 417, 2),                          // reserved sample rate
        frames(0xEB, 0x90, 417, 2),                          // reserved MPEG version
    };
    for (const auto& body : refused) EXPECT_FALSE(looks_like_audio(body)) << body.substr(0, 20);
}

}  // namespace
}  // namespace lirvanto::audio
