/*
 * Reads the window's outline from a byte table and fills it into a mask of one byte per pixel, row
 * by row. Each row collects the x positions where the polygon's edges cross it, sorts them and
 * fills between pairs.
 */
#include "launcher/core/outline.h"

#include <algorithm>
#include <cmath>

namespace {
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

bool launcher_outline_read(const uint8_t* data, size_t size, LauncherOutline& out) {
    if (!data || size < 4) return false;
    uint32_t n = le32(data);
    // The size must match exactly: 4 points need 4 + 4 * 8 = 36 bytes.
    if (n < LAUNCHER_OUTLINE_MIN_POINTS || n > LAUNCHER_OUTLINE_MAX_POINTS || size != 4 + size_t(n) * 8)
        return false;
    out.x.resize(n);
    out.y.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        out.x[i] = int32_t(le32(data + 4 + size_t(i) * 4));
        out.y[i] = int32_t(le32(data + 4 + size_t(n) * 4 + size_t(i) * 4));
    }
    return out.x.front() == out.x.back() && out.y.front() == out.y.back();
}

std::vector<uint8_t> launcher_outline_region(const LauncherOutline& outline, int dx, int dy, int w, int h) {
    std::vector<uint8_t> inside(size_t(w) * size_t(h), 0);
    size_t n = std::min(outline.x.size(), outline.y.size());
    std::vector<double> xs;
    for (int row = 0; row < h; ++row) {
        double yc = row + 0.5;
        xs.clear();
        for (size_t i = 0; i + 1 < n; ++i) {
            double x0 = double(outline.x[i]) + dx, y0 = double(outline.y[i]) + dy;
            double x1 = double(outline.x[i + 1]) + dx, y1 = double(outline.y[i + 1]) + dy;
            // An end point lying on the row counts as above it, so a corner shared by two edges is
            // not counted twice. Horizontal edges never pass the test, which keeps the division
            // from meeting zero.
            if ((y0 <= yc) != (y1 <= yc)) xs.push_back(x0 + (yc - y0) * (x1 - x0) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // The pixels whose centres lie between the two crossings.
            double from = std::max(xs[k] - 0.5, 0.0), to = std::min(xs[k + 1] - 0.5, double(w));
            // Crossings at 2.0 and 5.0 give 1.5 and 4.5, so pixels 2, 3 and 4 are set.
            for (int x = int(std::ceil(from)); x < w && x < to; ++x)
                inside[size_t(row) * size_t(w) + size_t(x)] = 1;
        }
    }
    return inside;
}
