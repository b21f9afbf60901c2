#include "audio/audio_content.h"

#include <array>
#include <cstddef>
#include <optional>

namespace lirvanto::audio {

namespace {

bool has_at(std::string_view body, std::size_t offset, std::string_view signature) {
    return body.size() >= offset + signature.size() &&
           body.substr(offset, signature.size()) == signature;
}

struct MpegFrame {
    int version;  // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    int layer;    // 1: Layer III, 2: Layer II, 3: Layer I
    std::size_t length;
};

// Bit rates in kbit/s by bit-rate index 1..14.
constexpr std::array<int, 14> MPEG1_L1 = {32,  64,  96,  128, 160, 192, 224,
                                          256, 288, 320, 352, 384, 416, 448};
constexpr std::array<int, 14> MPEG1_L2 = {32,  48,  56,  64,  80,  96,  112,
                                          128, 160, 192, 224, 256, 320, 384};
constexpr std::array<int, 14> MPEG1_L3 = {32,  40,  48,  56,  64,  80,  96,
                                          112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 14> MPEG2_L1 = {32,  48,  56,  64,  80,  96,  112,
                                          128, 144, 160, 176, 192, 224, 256};
constexpr std::array<int, 14> MPEG2_L23 = {8,  16, 24, 32,  40,  48,  56,
                                           64, 80, 96, 112, 128, 144, 160};

// The frame header at `offset`, if it is a valid one with a computable length (free-format
// bit rates and reserved fields are refused).
std::optional<MpegFrame> mpeg_frame_at(std::string_view body, std::size_t offset) {
    if (body.size() < offset + 4) return std::nullopt;
    const auto h1 = static_cast<unsigned char>(body[offset + 1]);
    const auto h2 = static_cast<unsigned char>(body[offset + 2]);
    if (static_cast<unsigned char>(body[offset]) != 0xFF || (h1 & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (h1 >> 3) & 3;
    const int layer = (h1 >> 1) & 3;
    const int bitrate_index = h2 >> 4;
    const int rate_index = (h2 >> 2) & 3;
    const int padding = (h2 >> 1) & 1;
    if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
        return std::nullopt;

    const bool mpeg1 = version == 3;
    const auto& rates = mpeg1 ? (layer == 3   ? MPEG1_L1
                                 : layer == 2 ? MPEG1_L2
                                              : MPEG1_L3)
                              : (layer == 3 ? MPEG2_L1 : MPEG2_L23);
    constexpr std::array<int, 3> MPEG1_RATES = {44100, 48000, 32000};
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const long bitrate = rates[static_cast<std::size_t>(bitrate_index - 1)] * 1000L;
    const long sample_rate = MPEG1_RATES[static_cast<std::size_t>(rate_index)] / divisor;

    long length = 0;
    if (layer == 3) {
        length = (12 * bitrate / sample_rate + padding) * 4;
    } else if (layer == 1 && !mpeg1) {
        length = 72 * bitrate / sample_rate + padding;
    } else {
        length = 144 * bitrate / sample_rate + padding;
    }
    return MpegFrame{version, layer, static_cast<std::size_t>(length)};
}

// One frame header alone is too weak a sign: a UTF-16 byte-order mark followed by text can
// pass for one. A second frame of the same kind right where the first one ends cannot
// happen by chance.
bool starts_with_mpeg_frames(std::string_view body) {
    const auto first = mpeg_frame_at(body, 0);
    if (!first) return false;
    const auto second = mpeg_frame_at(body, first->length);
    return second && second->version == first->version && second->layer == first->layer;
}

}  // namespace

bool looks_like_audio(std::string_view body) {
    return has_at(body, 0, "ID3") || has_at(body, 0, "OggS") || has_at(body, 0, "fLaC") ||
           (has_at(body, 0, "RIFF") && has_at(body, 8, "WAVE")) || has_at(body, 4, "ftyp") ||
           starts_with_mpeg_frames(body);
}

}  // namespace lirvanto::audio
