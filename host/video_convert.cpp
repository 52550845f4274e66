// 8-bit pixels through the colour table into 32-bit window pixels: a portable loop,
// and on processors with 512-bit byte permutes one that looks up 64 pixels a step.
#include "host/video_frame.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TV_FRAME_VECTOR 1
#endif

namespace {

void convert_block_portable(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                            int rows, const uint32_t colours[256], uint8_t* copy) {
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = src + size_t(y) * size_t(src_pitch);
        uint32_t* d = dst + size_t(y) * size_t(dst_pitch);
        if (copy) std::memcpy(copy + size_t(y) * size_t(width), s, size_t(width));
        int x = 0;
        // Eight pixels a step: one load of the indexes, eight independent look-ups.
        for (; x + 8 <= width; x += 8) {
            uint64_t v;
            std::memcpy(&v, s + x, 8);
            for (int i = 0; i < 8; ++i) d[x + i] = colours[(v >> (8 * i)) & 0xFF];
        }
        for (; x < width; ++x) d[x] = colours[s[x]];
    }
}

#ifdef TV_FRAME_VECTOR

#define TV_VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// One channel's 256 bytes in four registers: indexes 0-127 in the first two, 128-255
// in the last two.
struct ChannelTable {
    __m512i part[4];
};

TV_VECTOR_TARGET ChannelTable channel_table(const uint32_t colours[256], int shift) {
    alignas(64) uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = uint8_t(colours[i] >> shift);
    ChannelTable t;
    for (int p = 0; p < 4; ++p) t.part[p] = _mm512_load_si512(bytes + p * 64);
    return t;
}

// Indexes 0-127 from the first pair, then the others (bit 7 set) from the second:
// the second permute takes its indexes from the first one's result, where those kept them.
TV_VECTOR_TARGET inline __m512i look_up(const ChannelTable& t, __m512i idx, __mmask64 high) {
    const __m512i low = _mm512_mask2_permutex2var_epi8(t.part[0], idx, __mmask64(~high), t.part[1]);
    return _mm512_mask2_permutex2var_epi8(t.part[2], low, high, t.part[3]);
}

struct Tables {
    ChannelTable blue, green, red;
};

// The byte indexes that interleave the looked-up channels into pixels. The blue and
// green of pixels 0-31 (then 32-63) as pairs: blue p from the first register, green
// p from the second (64 + p). Then each pixel of a quarter of 16: its pair, its red
// from the second register (64 + p), and 0xFF, passed through unmasked, for alpha.
struct InterleaveBytes {
    alignas(64) uint8_t bytes[6][64];
    constexpr InterleaveBytes() : bytes{} {
        for (int half = 0; half < 2; ++half) {
            for (int n = 0; n < 32; ++n) {
                bytes[half][2 * n] = uint8_t(32 * half + n);
                bytes[half][2 * n + 1] = uint8_t(64 + 32 * half + n);
            }
        }
        for (int q = 0; q < 4; ++q) {
            for (int n = 0; n < 16; ++n) {
                const int p = 16 * q + n, pair_at = 2 * (p % 32);
                bytes[2 + q][4 * n] = uint8_t(pair_at);
                bytes[2 + q][4 * n + 1] = uint8_t(pair_at + 1);
                bytes[2 + q][4 * n + 2] = uint8_t(64 + p);
                bytes[2 + q][4 * n + 3] = 0xFF;
            }
        }
    }
};
constexpr InterleaveBytes INTERLEAVE;

struct Interleave {
    __m512i pairs[2];
    __m512i pixels[4];
};

TV_VECTOR_TARGET Interleave interleave_indexes() {
    Interleave v;
    for (int h = 0; h < 2; ++h) v.pairs[h] = _mm512_load_si512(INTERLEAVE.bytes[h]);
    for (int q = 0; q < 4; ++q) v.pixels[q] = _mm512_load_si512(INTERLEAVE.bytes[2 + q]);
    return v;
}

// Every byte but each pixel's fourth (alpha) from the permute.
constexpr __mmask64 COLOUR_BYTES = 0x7777777777777777ull;

// 64 pixels as four registers of 16: the indexes looked up in the blue, green and red
// tables, the blue and green paired, then each pair, its red and the opaque alpha
// into a pixel.
TV_VECTOR_TARGET inline void convert_64(const Tables& t, const Interleave& v, __m512i idx, __m512i out[4]) {
    const __mmask64 high = _mm512_movepi8_mask(idx);
    const __m512i b = look_up(t.blue, idx, high);
    const __m512i g = look_up(t.green, idx, high);
    const __m512i r = look_up(t.red, idx, high);
    const __m512i pairs[2] = {_mm512_permutex2var_epi8(b, v.pairs[0], g),
                              _mm512_permutex2var_epi8(b, v.pairs[1], g)};
    for (int q = 0; q < 4; ++q)
        out[q] = _mm512_mask2_permutex2var_epi8(pairs[q / 2], v.pixels[q], COLOUR_BYTES, r);
}

// Up to 63 pixels, the loads and stores masked to them.
TV_VECTOR_TARGET inline void convert_part(const Tables& t, const Interleave& v, const uint8_t* s, uint32_t* d,
                                          uint8_t* c, int n) {
    const __mmask64 mask = (__mmask64(1) << n) - 1;
    const __m512i idx = _mm512_maskz_loadu_epi8(mask, s);
    if (c) _mm512_mask_storeu_epi8(c, mask, idx);
    __m512i out[4];
    convert_64(t, v, idx, out);
    for (int q = 0; q * 16 < n; ++q) {
        const int left = n - q * 16 < 16 ? n - q * 16 : 16;
        _mm512_mask_storeu_epi32(d + q * 16, __mmask16((1u << left) - 1), out[q]);
    }
}

// n pixels that lie end to end in the source, the destination and the copy. A store
// across two cache lines costs about twice one within a line, and the destination (a
// locked texture) need not start on one: the pixels up to its first 64-byte boundary
// go first, so that each step's four stores of 64 bytes each fill one line.
TV_VECTOR_TARGET void convert_run(const Tables& tables, const Interleave& interleave, const uint8_t* s,
                                  uint32_t* d, uint8_t* c, size_t n) {
    // Copies the compiler can keep in registers: the stores through d might otherwise
    // be taken to change the caller's tables, which would be loaded again every step.
    const Tables t = tables;
    const Interleave v = interleave;
    const size_t to_line = (size_t(64) - (reinterpret_cast<uintptr_t>(d) & 63)) % 64 / sizeof(uint32_t);
    size_t x = to_line < n ? to_line : n;
    if (x) convert_part(t, v, s, d, c, int(x));
    for (; x + 64 <= n; x += 64) {
        const __m512i idx = _mm512_loadu_si512(s + x);
        if (c) _mm512_storeu_si512(c + x, idx);
        __m512i out[4];
        convert_64(t, v, idx, out);
        _mm512_storeu_si512(d + x, out[0]);
        _mm512_storeu_si512(d + x + 16, out[1]);
        _mm512_storeu_si512(d + x + 32, out[2]);
        _mm512_storeu_si512(d + x + 48, out[3]);
    }
    if (x < n) convert_part(t, v, s + x, d + x, c ? c + x : nullptr, int(n - x));
}

TV_VECTOR_TARGET void convert_block_vector(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch,
                                           int width, int rows, const uint32_t colours[256], uint8_t* copy) {
    const Tables t{channel_table(colours, 0), channel_table(colours, 8), channel_table(colours, 16)};
    const Interleave v = interleave_indexes();
    // Rows without a gap between them (a whole texture, a whole page) are one run.
    if (src_pitch == width && dst_pitch == width) {
        convert_run(t, v, src, dst, copy, size_t(width) * size_t(rows));
        return;
    }
    for (int y = 0; y < rows; ++y)
        convert_run(t, v, src + size_t(y) * size_t(src_pitch), dst + size_t(y) * size_t(dst_pitch),
                    copy ? copy + size_t(y) * size_t(width) : nullptr, size_t(width));
}

bool vector_supported() {
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return supported;
}

#endif

} // namespace

bool host_frame_vector_conversion() {
#ifdef TV_FRAME_VECTOR
    return vector_supported();
#else
    return false;
#endif
}

void host_frame_convert_block_portable(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch,
                                       int width, int rows, const uint32_t colours[256], uint8_t* copy) {
    if (width <= 0 || rows <= 0) return;
    convert_block_portable(src, src_pitch, dst, dst_pitch, width, rows, colours, copy);
}

void host_frame_convert_block(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                              int rows, const uint32_t colours[256], uint8_t* copy) {
    if (width <= 0 || rows <= 0) return;
#ifdef TV_FRAME_VECTOR
    if (vector_supported()) {
        convert_block_vector(src, src_pitch, dst, dst_pitch, width, rows, colours, copy);
        return;
    }
#endif
    convert_block_portable(src, src_pitch, dst, dst_pitch, width, rows, colours, copy);
}

void host_frame_convert_row(const uint8_t* src, uint32_t* dst, int width, const uint32_t colours[256]) {
    host_frame_convert_block(src, width, dst, width, width, 1, colours);
}
