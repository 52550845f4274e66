/*
 * Finds the rows of an 8-bit page that differ from a kept copy and turns them into 32-bit pixels
 * through the palette. The keeper holds the last page, its size, its DAC and the colour table
 * built from that DAC. Written memory blocks are first mapped to suspect rows, the changed span is
 * then found among those, and keeping the span updates copy and pixels together. Finding leaves
 * the keeper untouched, so the span must be found before it is kept.
 */
#include "host/video_frame.h"

#include <algorithm>
#include <cstring>

void host_frame_build_colours(const uint8_t* dac, uint32_t colours[256]) {
    for (int i = 0; i < 256; ++i) {
        uint32_t r = dac[i * 3], g = dac[i * 3 + 1], b = dac[i * 3 + 2];
        // The top two of the six bits refill the low two, so 63 becomes 252 | 3 = 255 rather than
        // stopping at 252.
        r = (r << 2) | (r >> 4);
        g = (g << 2) | (g >> 4);
        b = (b << 2) | (b >> 4);
        colours[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

namespace {

// A new DAC recolours pixels whose indexes stay the same, so comparing page bytes alone would miss
// it.
bool every_row_changes(const HostFrameKeeper& k, int width, int height, const uint8_t* dac) {
    return !k.valid || k.width != width || k.height != height || std::memcmp(k.dac, dac, HOST_DAC_BYTES) != 0;
}

} // namespace

namespace {

bool row_changed(const HostFrameKeeper& k, const uint8_t* page, int width, const uint8_t* suspect_rows,
                 int y) {
    // An unmarked row counts as unchanged without a compare; a null array means every row is
    // compared.
    if (suspect_rows && !suspect_rows[y]) return false;
    size_t at = size_t(y) * size_t(width);
    return std::memcmp(page + at, k.page.data() + at, size_t(width)) != 0;
}

} // namespace

HostFrameRows host_frame_find_changes(const HostFrameKeeper& k, const uint8_t* page, int width, int height,
                                      const uint8_t* dac, const uint8_t* suspect_rows) {
    if (width <= 0 || height <= 0) return {0, 0};
    if (every_row_changes(k, width, height, dac)) return {0, height};
    // The first changed row from the top, the last from the bottom: the rows between
    // are converted either way, so they need no compare.
    int first = 0;
    while (first < height && !row_changed(k, page, width, suspect_rows, first)) ++first;
    if (first == height) return {0, 0};
    // Row first is known to differ, so the search can stop there. Changes in rows 3 and 9 give {3,
    // 7}.
    int last = height - 1;
    while (last > first && !row_changed(k, page, width, suspect_rows, last)) --last;
    return {first, last - first + 1};
}

void host_frame_keep_rows(HostFrameKeeper& k, const uint8_t* page, int width, int height, const uint8_t* dac,
                          HostFrameRows rows, uint32_t* dst, int pitch_pixels) {
    if (width <= 0 || height <= 0) return;
    // Rows outside the page would be kept past its end.
    int first = std::max(rows.first, 0), end = std::min(rows.first + rows.count, height);
    if (every_row_changes(k, width, height, dac)) {
        k.page.resize(size_t(width) * size_t(height));
        std::memcpy(k.dac, dac, HOST_DAC_BYTES);
        host_frame_build_colours(dac, k.colours);
        k.width = width;
        k.height = height;
        k.valid = true;
        // Rows found before the change of size or DAC: every row is kept all the same.
        if (first != 0 || end != height) {
            // The keeper is valid from here on, so rows outside the span must match the page too,
            // or later compares would use stale bytes.
            std::memcpy(k.page.data(), page, k.page.size());
            if (dst && end > first)
                host_frame_convert_block(page + size_t(first) * size_t(width), width,
                                         dst + size_t(first - rows.first) * size_t(pitch_pixels),
                                         pitch_pixels, width, end - first, k.colours);
            return;
        }
    }
    if (end <= first) return;
    size_t at = size_t(first) * size_t(width);
    if (!dst) {
        std::memcpy(k.page.data() + at, page + at, size_t(end - first) * size_t(width));
        return;
    }
    // dst stands for row rows.first, so a span starting at -2 is clipped to 0 and written two
    // pitches in. The same pass refreshes the kept copy.
    host_frame_convert_block(page + at, width, dst + size_t(first - rows.first) * size_t(pitch_pixels),
                             pitch_pixels, width, end - first, k.colours, k.page.data() + at);
}

HostFrameRows host_frame_take_changes(HostFrameKeeper& k, const uint8_t* page, int width, int height,
                                      const uint8_t* dac) {
    HostFrameRows rows = host_frame_find_changes(k, page, width, height, dac, nullptr);
    host_frame_keep_rows(k, page, width, height, dac, rows, nullptr, 0);
    return rows;
}

// Reads the kept copy, not the live page; rows must lie within it, as nothing is clipped here.
void host_frame_convert_rows(const HostFrameKeeper& k, HostFrameRows rows, uint32_t* dst, int pitch_pixels) {
    if (rows.count <= 0) return;
    host_frame_convert_block(k.page.data() + size_t(rows.first) * size_t(k.width), k.width, dst, pitch_pixels,
                             k.width, rows.count, k.colours);
}

void host_frame_forget(HostFrameKeeper& k) {
    k.valid = false;
}

void host_frame_rows_in_blocks(const uint8_t* written, int block_count, uint32_t block_size,
                               uint32_t page_offset, int width, int height, uint8_t* suspect_rows) {
    std::memset(suspect_rows, 0, size_t(std::max(height, 0)));
    if (width <= 0 || height <= 0 || block_size == 0) return;
    const uint64_t page_end = uint64_t(page_offset) + uint64_t(width) * uint64_t(height);
    for (int b = 0; b < block_count; ++b) {
        if (!written[b]) continue;
        uint64_t start = uint64_t(b) * block_size, end = start + block_size; // [start, end)
        if (end <= page_offset || start >= page_end) continue;
        uint64_t from = std::max(start, uint64_t(page_offset)) - page_offset;
        uint64_t to = std::min(end, page_end) - page_offset; // exclusive
        // Rows straddling a block edge are marked by either block. With 64 KB blocks and a
        // 640-wide page at offset 0, block 1 marks rows 102 to 204.
        int y0 = int(from / uint64_t(width)), y1 = int((to - 1) / uint64_t(width));
        std::memset(suspect_rows + y0, 1, size_t(y1 - y0 + 1));
    }
}
