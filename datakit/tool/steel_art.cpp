/*
 * Paints brushed-metal frames, pages and sunken panels in palette indices. The surfaces turn a
 * brightness of 0 to 1 into a dithered ramp entry, with grain computed from the pixel's position,
 * so the same call draws the same picture each time. Fills cover what is beneath them, so rims,
 * rivets and bevels are drawn after.
 */
#include "datakit/tool/steel_art.h"

#include <algorithm>
#include <cstdint>

namespace kit {

namespace {

constexpr int SCREEN_H = 480;
constexpr int FRAME_W = 575;
constexpr int CONTENT_Y = 8;
constexpr int CONTENT_H = 464;

} // namespace

// Hashes the position in wrapping unsigned arithmetic to a value from 0 to 0.99. Halving y gives
// rows 2 and 3 the same grain, so the specks are two pixels high.
double steel_grain(int x, int y) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y / 2) * 40503u;
    return double((h >> 13) % 100) / 100.0;
}

uint8_t steel_grey(double t, int x, int y) {
    return dither(t, STEEL_GREY, 16, x, y);
}

uint8_t steel_night(double t, int x, int y) {
    return dither(t, STEEL_NIGHT, 15, x, y);
}

// The grain adds less than 0.08 to the base: at 0.3 the brightness stays under 0.38, which dithers
// among entries 4 to 6 of the 16 greys.
void steel_fill(Canvas& c, int x0, int y0, int w, int h, double base) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) c.put(x, y, steel_grey(base + 0.08 * steel_grain(x, y), x, y));
}

void steel_well(Canvas& c, int x, int y, int w, int h, double depth) {
    // The shade runs from 0.1 in the top row to 0.1 + depth in the bottom one; max keeps a well
    // one row high from dividing by zero.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.put(x + i, y + j, steel_night(0.1 + depth * j / std::max(h - 1, 1), x + i, y + j));
    c.bevel(x, y, w, h, STEEL_GREY + 2, STEEL_GREY + 11);
}

void steel_rivet(Canvas& c, int x, int y) {
    c.put(x, y, STEEL_GREY + 14);
    c.put(x + 1, y, STEEL_GREY + 10);
    c.put(x, y + 1, STEEL_GREY + 10);
    c.put(x + 1, y + 1, STEEL_GREY + 3);
}

// The content fills rows 8 to 471, so its rims lie just outside, on rows 7 and 472. A content_x of
// 0 draws no seam; otherwise the seam takes the column left of the content, over the full height
// or beside the content only.
void steel_frame_rims(Canvas& c, int content_x, bool seam_through_bands) {
    for (int x = 0; x < FRAME_W; ++x) {
        c.put(x, 0, STEEL_GREY + 13);
        c.put(x, SCREEN_H - 1, STEEL_GREY + 1);
        c.put(x, CONTENT_Y - 1, STEEL_GREY + 2);
        c.put(x, CONTENT_Y + CONTENT_H, STEEL_GREY + 12);
    }
    for (int y = 0; y < SCREEN_H; ++y) {
        c.put(0, y, STEEL_GREY + 13);
        bool beside_content = y >= CONTENT_Y && y < CONTENT_Y + CONTENT_H;
        if (content_x > 0 && (seam_through_bands || beside_content)) c.put(content_x - 1, y, STEEL_GREY + 2);
    }
}

Canvas steel_frame(double base, int content_x) {
    Canvas c(FRAME_W, SCREEN_H);
    steel_fill(c, 0, 0, FRAME_W, SCREEN_H, base);
    steel_frame_rims(c, content_x, true);
    // Rivets stand every 40 pixels from 20 to 540. Being 2 pixels high, they cover rows 2-3 and
    // 475-476, inside the bands and clear of the rims.
    for (int x = 20; x < FRAME_W - 10; x += 40)
        for (int y : {2, SCREEN_H - 5}) steel_rivet(c, x, y);
    return c;
}

Canvas steel_page(int w, int h) {
    Canvas c(w, h);
    steel_fill(c, 0, 0, w, h, 0.3);
    for (int x = 0; x < w; ++x) c.put(x, h - 1, STEEL_GREY + 1);
    return c;
}

// Builds the ramps at their real places in a full palette, then cuts out only the bytes of the
// picture's own colours, three per entry.
std::string steel_own_colours(const SteelRamp& low, const SteelRamp& high) {
    Palette p;
    p.ramp(STEEL_OWN_LOW, STEEL_OWN_RAMP, low.r0, low.g0, low.b0, low.r1, low.g1, low.b1);
    p.ramp(STEEL_OWN_HIGH, STEEL_OWN_RAMP, high.r0, high.g0, high.b0, high.r1, high.g1, high.b1);
    return p.rgb.substr(STEEL_OWN_FIRST * 3, STEEL_OWN_COLOURS * 3);
}

} // namespace kit
