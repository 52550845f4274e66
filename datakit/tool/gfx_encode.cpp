// Run-length encoding of pictures for .BTN and .ICO entries.
#include "datakit/tool/gfx_encode.h"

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
