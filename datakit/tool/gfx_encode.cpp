// Run-length encoding of pictures for .BTN and .ICO entries.
#include "datakit/tool/gfx_encode.h"

#include <cstddef>

// Boxes in the set pixels first, then writes a 7-byte header (top, left and width as 16-bit
// values, low byte first, and a one-byte row count) and each row as skip, length and pixels until
// 0xFF. Skips count from the picture's column 0, not from left.
std::vector<uint8_t> gfx_encode_runs(const uint8_t* px, int w, int h) {
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[y * w + x]) {
                if (top < 0) top = y;
                bottom = y;
                if (x < left) left = x;
                if (x > right) right = x;
            }
    std::vector<uint8_t> out;
    if (top < 0) { // an empty picture: one empty row
        out = {0, 0, 0, 0, 0, 0, 1, 0xFF};
        return out;
    }
    int width = right - left + 1, rows = bottom - top + 1;
    // The row count is a single byte, so rows after the first 255 are not stored.
    if (rows > 255) rows = 255;
    out = {uint8_t(top),   uint8_t(top >> 8),   uint8_t(left), uint8_t(left >> 8),
           uint8_t(width), uint8_t(width >> 8), uint8_t(rows)};
    for (int y = top; y < top + rows; ++y) {
        int pen = 0, x = 0;
        while (x < w) {
            if (!px[y * w + x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && px[y * w + end] && end - x < 255) ++end;
            int skip = x - pen;
            // 0xFF in the skip position ends the row, so a skip byte goes no higher than 254. A
            // gap of 600 becomes 254 0, 254 0 and then the real run with skip 92.
            while (skip > 254) { // a long gap: empty runs carry the pen forward
                out.push_back(254);
                out.push_back(0);
                skip -= 254;
            }
            out.push_back(uint8_t(skip));
            out.push_back(uint8_t(end - x));
            for (int i = x; i < end; ++i) out.push_back(px[y * w + i]);
            pen = end;
            x = end;
        }
        out.push_back(0xFF);
    }
    return out;
}

std::vector<uint8_t> gfx_encode_masked_runs(const uint8_t* px, int w, int h, int y_offset) {
    int left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[y * w + x]) {
                if (x < left) left = x;
                if (x > right) right = x;
            }
    if (right < 0) left = right = 0;
    std::vector<uint8_t> out = {uint8_t(h), uint8_t(h >> 8), uint8_t(left), uint8_t(right - left + 1)};
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(y_offset) >> (8 * i)));
    // Columns past the right edge read as transparent, which fills up a last dword that overhangs
    // the picture.
    auto pixel = [&](int y, int x) -> uint8_t { return x < w ? px[y * w + x] : 0; };
    for (int y = 0; y < h; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (px[y * w + x]) {
                if (first < 0) first = x;
                last = x;
            }
        size_t row = out.size();
        // The row header is held open and filled in by index at the end, because the counts come
        // later and growing the vector may move its storage.
        out.insert(out.end(), 4, 0);
        if (first < 0) continue; // an empty row: x skip 0 and no dwords
        // With first 2, last 10 and only column 7 clear between them, the dwords start at columns
        // 2, 6 and 10. The first is opaque, the other two are masked, and the row header becomes 2
        // 0 1 2.
        int dwords = (last - first) / 4 + 1;
        int opaque = 0;
        while (opaque < dwords) {
            bool solid = true;
            for (int i = 0; i < 4; ++i) solid = solid && pixel(y, first + 4 * opaque + i) != 0;
            if (!solid) break;
            ++opaque;
        }
        for (int d = 0; d < opaque; ++d)
            for (int i = 0; i < 4; ++i) out.push_back(pixel(y, first + 4 * d + i));
        for (int d = opaque; d < dwords; ++d) {
            for (int i = 0; i < 4; ++i) out.push_back(pixel(y, first + 4 * d + i));
            for (int i = 0; i < 4; ++i) out.push_back(pixel(y, first + 4 * d + i) ? 0 : 0xFF);
        }
        out[row] = uint8_t(first);
        out[row + 1] = uint8_t(first >> 8);
        out[row + 2] = uint8_t(opaque);
        out[row + 3] = uint8_t(dwords - opaque);
    }
    return out;
}
