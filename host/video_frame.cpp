#include "host/video_frame.h"

#include <cstring>

void host_frame_build_colours(const uint8_t* dac, uint32_t colours[256]) {
    for (int i = 0; i < 256; ++i) {
        uint32_t r = dac[i * 3], g = dac[i * 3 + 1], b = dac[i * 3 + 2];
        r = (r << 2) | (r >> 4);
        g = (g << 2) | (g >> 4);
        b = (b << 2) | (b >> 4);
        colours[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

void host_frame_convert_row(const uint8_t* src, uint32_t* dst, int width, const uint32_t colours[256]) {
    int x = 0;
    // Eight pixels a step: one load of the indexes, eight independent look-ups.
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, src + x, 8);
        for (int i = 0; i < 8; ++i) dst[x + i] = colours[(v >> (8 * i)) & 0xFF];
    }
    for (; x < width; ++x) dst[x] = colours[src[x]];
}

HostFrameRows host_frame_take_changes(HostFrameKeeper& k, const uint8_t* page, int width, int height,
                                      const uint8_t* dac) {
    size_t bytes = size_t(width) * size_t(height);
    bool all =
        !k.valid || k.width != width || k.height != height || std::memcmp(k.dac, dac, HOST_DAC_BYTES) != 0;
    if (all) {
        k.page.assign(page, page + bytes);
        std::memcpy(k.dac, dac, HOST_DAC_BYTES);
        host_frame_build_colours(dac, k.colours);
        k.width = width;
        k.height = height;
        k.valid = true;
        return {0, height};
    }
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* now = page + size_t(y) * width;
        uint8_t* kept = k.page.data() + size_t(y) * width;
        if (std::memcmp(now, kept, size_t(width)) == 0) continue;
        std::memcpy(kept, now, size_t(width));
        if (first < 0) first = y;
        last = y;
    }
    if (first < 0) return {0, 0};
    return {first, last - first + 1};
}

void host_frame_convert_rows(const HostFrameKeeper& k, HostFrameRows rows, uint32_t* dst, int pitch_pixels) {
    for (int i = 0; i < rows.count; ++i)
        host_frame_convert_row(k.page.data() + size_t(rows.first + i) * k.width,
                               dst + size_t(i) * pitch_pixels, k.width, k.colours);
}

void host_frame_forget(HostFrameKeeper& k) {
    k.valid = false;
}
