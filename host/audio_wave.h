// RIFF WAVE PCM files as the streams and the CD tracks read them: the header up
// to the data chunk, and one frame of PCM as 16-bit left and right.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

struct WavFormat {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    uint32_t data_bytes = 0;
};

inline uint32_t wav_rd32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t wav_rd16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// 1 or 2 channels of 8 or 16 bits at 1000-192000 Hz.
bool wav_format_ok(const WavFormat& f);

// Reads the header through read(n, buf) up to the first byte of the data chunk.
template <typename ReadFn> bool wav_read_header(ReadFn read, WavFormat& f, uint32_t& header_bytes) {
    uint8_t h[12];
    if (!read(12, h) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
    uint32_t riff_left = wav_rd32(h + 4) >= 4 ? wav_rd32(h + 4) - 4 : 0;
    header_bytes = 12;
    bool have_fmt = false;
    for (int chunks = 0; chunks < 64; ++chunks) {
        uint8_t c[8];
        if (riff_left < 8 || !read(8, c)) return false;
        header_bytes += 8;
        riff_left -= 8;
        uint32_t size = wav_rd32(c + 4);
        if (std::memcmp(c, "data", 4) == 0) {
            if (!have_fmt || !wav_format_ok(f)) return false;
            // The RIFF length bounds the data too: never read past the file's own end.
            f.data_bytes = std::min(size, riff_left);
            f.data_bytes -= f.data_bytes % uint32_t(f.channels * f.bits / 8);
            return true;
        }
        // In 64 bits: a size of FFFFFFFFh padded in 32 bits would wrap to 0 and pass.
        uint64_t padded64 = uint64_t(size) + (size & 1);
        if (padded64 > riff_left || padded64 > (1u << 20)) return false;
        uint32_t padded = uint32_t(padded64);
        std::vector<uint8_t> body(padded);
        if (padded && !read(padded, body.data())) return false;
        header_bytes += padded;
        riff_left -= padded;
        if (std::memcmp(c, "fmt ", 4) == 0) {
            if (size < 16 || wav_rd16(body.data()) != 1) return false; // PCM only
            f.channels = wav_rd16(body.data() + 2);
            f.rate = int(wav_rd32(body.data() + 4));
            f.bits = wav_rd16(body.data() + 14);
            have_fmt = true;
        }
    }
    return false;
}

// One frame of a PCM buffer as 16-bit left and right.
inline void pcm_frame(const uint8_t* p, int channels, int bits, int32_t& l, int32_t& r) {
    if (bits == 8) {
        l = (int32_t(p[0]) - 128) << 8;
        r = channels == 2 ? (int32_t(p[1]) - 128) << 8 : l;
    } else {
        l = int16_t(wav_rd16(p));
        r = channels == 2 ? int16_t(wav_rd16(p + 2)) : l;
    }
}
