// The window's outline: a closed polygon in the background picture's
// coordinates (two tables of signed 32-bit x and y values, the first point
// repeated as the last), turned into the window region.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum { LAUNCHER_OUTLINE_MIN_POINTS = 4, LAUNCHER_OUTLINE_MAX_POINTS = 65536 };

struct LauncherOutline {
    std::vector<int32_t> x, y;
};

// OUTLINE.TBL: a 32-bit count n, then n x values, then n y values. False when the
// size does not match the count or the polygon is not closed.
bool launcher_outline_read(const uint8_t* data, size_t size, LauncherOutline& out);

// The region of a w x h window: 1 for every pixel whose centre lies inside the
// polygon moved by (dx, dy) (even-odd rule), else 0.
std::vector<uint8_t> launcher_outline_region(const LauncherOutline& outline, int dx, int dy, int w, int h);
