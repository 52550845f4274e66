/*
 * Paints the installer's pictures pixel by pixel as palette indices, without any source images but
 * the font. Two index ranges share the work: slides draw with the SC_ colours and carry a palette
 * of their own, while the background, bar, arrows, frame pieces and icon draw with the IC_
 * colours. Each picture is built from back to front, so the order of the calls decides what covers
 * what. The slide painters share the sky, hills, field, tank and caption helpers, and
 * installer_slides gathers their results.
 */
#include "datakit/tool/installer_art.h"

#include <cmath>

namespace kit {

namespace {

// The slide size is 6 pixels smaller each way than the 610 x 278 well that installer_background
// fills.
constexpr int W = 640, H = 480, SW = 604, SH = 272;

// Slide colours (0-165).
enum : uint8_t {
    SC_SKY = 1,    // 1-48
    SC_LAND = 49,  // 49-96
    SC_WARM = 97,  // 97-128
    SC_GREY = 129, // 129-150
    SC_WHITE = 151,
    SC_GOLD = 152,
    SC_SHADOW = 153,
    SC_RED = 154,
    SC_BLUE = 155,
    SC_RED_DARK = 156,
    SC_BLUE_DARK = 157,
    SC_ROAD = 158,
};

// A fixed pseudo-random sequence, so every build draws the same pictures.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    // The unsigned product wraps modulo 2^32, which is well defined. Each call moves the state on,
    // so adding or reordering calls changes everything drawn after them.
    uint32_t next() { return s = s * 1103515245u + 12345u; }
    // Drops the lowest 8 bits, which repeat soonest in a generator of this kind, and maps the next
    // 16 to 0 through 1, both ends included.
    double unit() { return double((next() >> 8) & 0xFFFF) / 65535.0; }
};

void arrow_shape(Canvas& c, int x0, int y0, bool up, uint8_t colour) {
    // A triangle 10 wide and 6 high in a 20 x 20 plate.
    for (int r = 0; r < 6; ++r) {
        int half = up ? r : 5 - r;
        // Columns right of the middle shift left by one, so k = 0 and k = 1 share a column and the
        // width is even: half = 5 covers columns 5 to 14 of the plate, which is centred.
        for (int k = -half; k <= half; ++k) c.put(x0 + 10 + k - (k > 0 ? 1 : 0), y0 + 7 + r, colour);
    }
}

// Only the sky ramp differs between slides. The ramp lengths have to match the ranges noted at the
// SC_ colours, since the painters pass the same lengths to dither.
Palette slide_palette(int sky_r0, int sky_g0, int sky_b0, int sky_r1, int sky_g1, int sky_b1) {
    Palette p;
    p.ramp(SC_SKY, 48, sky_r0, sky_g0, sky_b0, sky_r1, sky_g1, sky_b1);
    p.ramp(SC_LAND, 48, 18, 42, 16, 196, 184, 120);
    p.ramp(SC_WARM, 32, 60, 12, 4, 255, 220, 110);
    p.ramp(SC_GREY, 22, 6, 8, 12, 170, 176, 186);
    p.set(SC_WHITE, 245, 244, 232);
    p.set(SC_GOLD, 236, 196, 84);
    p.set(SC_SHADOW, 10, 10, 14);
    p.set(SC_RED, 200, 56, 40);
    p.set(SC_BLUE, 56, 100, 210);
    p.set(SC_RED_DARK, 100, 24, 18);
    p.set(SC_BLUE_DARK, 24, 44, 110);
    p.set(SC_ROAD, 150, 128, 92);
    return p;
}

// Runs from the first level on the top row to the second on the bottom row. The division needs a
// canvas more than one row high.
void sky(Canvas& c, double from, double to) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            c.put(x, y, dither(from + (to - from) * y / (c.h - 1), SC_SKY, 48, x, y));
}

// The two wave weights add up to 1, so the crest stays within amplitude of base: base 200 with
// amplitude 26 keeps it between rows 174 and 226. Everything below the crest is filled, so nearer
// hills have to be drawn after farther ones.
void hills(Canvas& c, int base, int amplitude, double phase, double shade) {
    for (int x = 0; x < c.w; ++x) {
        int top =
            base - int(amplitude * (0.6 * std::sin(x / 61.0 + phase) + 0.4 * std::sin(x / 19.0 + 2 * phase)));
        for (int y = top; y < c.h; ++y)
            c.put(x, y, dither(shade - 0.25 * (y - top) / c.h, SC_LAND, 48, x, y));
    }
}

// Covers the bottom 38 rows, the upper two as a checkerboard that softens the edge, so it belongs
// after the scene has been drawn.
void caption(Canvas& c, const Glyphs& g, const std::string& text) {
    for (int y = SH - 38; y < SH; ++y)
        for (int x = 0; x < SW; ++x)
            if ((x + y) % 2 == 0 || y >= SH - 36) c.put(x, y, uint8_t(SC_GREY + 2));
    draw_title(c, g, text, 0, SW, SH - 31, 2, SC_WHITE, SC_SHADOW);
}

// A tank seen from the side, twice the size of a map cell's marker: tracks, hull,
// turret and barrel, with its shadow.
void tank(Canvas& c, int x, int y, uint8_t body, uint8_t dark, bool facing_right) {
    int dir = facing_right ? 1 : -1;
    c.fill(x - 18, y + 6, 36, 4, SC_SHADOW);
    c.fill(x - 18, y - 2, 36, 8, dark);
    for (int k = -16; k < 16; k += 5) c.fill(x + k, y + 1, 3, 3, SC_SHADOW); // road wheels
    c.fill(x - 16, y - 10, 32, 8, body);
    c.bevel(x - 16, y - 10, 32, 8, SC_WHITE, dark);
    c.fill(x - 8, y - 18, 16, 8, body);
    c.bevel(x - 8, y - 18, 16, 8, SC_WHITE, dark);
    for (int k = 8; k < 26; ++k) {
        c.put(x + dir * k, y - 15, dark);
        c.put(x + dir * k, y - 14, dark);
    }
}

// An isometric field of cells 40 x 20 with heights; fog darkens what lies beyond
// `sight` cells from (fx, fy) when sight > 0.
void iso_field(Canvas& c, double phase, int fx, int fy, double sight) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Cell coordinates of the pixel.
            double u = (x / 20.0 + y / 10.0) / 2.0, v = (y / 10.0 - x / 20.0) / 2.0;
            // v is negative over much of the right side, where a plain cast would round toward
            // zero and merge the cells on both sides of 0.
            int cu = int(std::floor(u)), cv = int(std::floor(v));
            double height = 0.5 + 0.3 * std::sin(cu * 0.7 + phase) * std::cos(cv * 0.5 - phase);
            double fu = u - cu, fv = v - cv;
            bool edge = fu < 0.04 || fv < 0.04;
            double shade = height + (fu - fv) * 0.08;
            uint8_t colour = dither(edge ? shade - 0.2 : shade, SC_LAND, 48, x, y);
            if ((cu + 3 * cv) % 11 == 0 && !edge) colour = dither(0.5 + 0.3 * fu, SC_ROAD - 0, 1, x, y);
            if (sight > 0) {
                double du = cu - fx, dv = cv - fy;
                // The distance is taken between whole cells, so the fog's border follows cell
                // edges. It replaces the land or road colour with a darker grey.
                if (std::sqrt(du * du + dv * dv) > sight) colour = dither(shade * 0.45, SC_GREY, 22, x, y);
            }
            c.put(x, y, colour);
        }
}

// Together with iso_y, turns a cell into the pixel position at which tanks are placed: cell (8, 2)
// gives x 140 and y 110.
int iso_x(int cu, int cv) {
    return (cu - cv) * 20 + 20;
}
int iso_y(int cu, int cv) {
    return (cu + cv) * 10 + 10;
}

Slide default_slide(const Glyphs& g) {
    Slide s{"DEFAULT.PCX", Canvas(SW, SH), slide_palette(40, 20, 70, 250, 160, 90)};
    Canvas& c = s.picture;
    sky(c, 0.0, 1.0);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            double d = std::hypot(x - 430, y - 170);
            // The disc fades from level 1.0 at its centre to about 0.43 at its rim, and the hills
            // drawn next hide its foot.
            if (d < 46) c.put(x, y, dither(1.0 - d / 80.0, SC_WARM, 32, x, y));
        }
    hills(c, 200, 26, 0.4, 0.35);
    hills(c, 236, 18, 2.1, 0.22);
    draw_title(c, g, "TARNVALE", 0, SW, 48, 6, SC_WHITE, SC_SHADOW);
    draw_title(c, g, "Setup", 0, SW, 138, 3, SC_GOLD, SC_SHADOW);
    return s;
}

Slide campaign_slide(const Glyphs& g) {
    Slide s{"SLIDE1.PCX", Canvas(SW, SH), slide_palette(10, 30, 70, 70, 120, 170)};
    Canvas& c = s.picture;
    Noise n(7);
    struct Seed {
        int x, y;
        double land;
        int side;
    };
    std::vector<Seed> seeds;
    // The first five seeds belong to side 1, the last three to side 2 and the rest to nobody. The
    // braces evaluate their values from left to right, so the noise always goes to x, y and land
    // in that order.
    for (int i = 0; i < 16; ++i)
        seeds.push_back({int(30 + n.unit() * (SW - 60)), int(20 + n.unit() * (SH - 80)), 0.3 + 0.5 * n.unit(),
                         i < 5 ? 1 : (i > 12 ? 2 : 0)});
    std::vector<int> owner(size_t(SW) * SH);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            int best = 0;
            double bd = 1e18;
            for (size_t k = 0; k < seeds.size(); ++k) {
                // Weighting the vertical distance by 1.3 makes the territories wider than they are
                // tall. On a tie the earlier seed keeps the pixel.
                double d = std::hypot(x - seeds[k].x, (y - seeds[k].y) * 1.3);
                if (d < bd) bd = d, best = int(k);
            }
            owner[size_t(y) * SW + size_t(x)] = best;
        }
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            int o = owner[size_t(y) * SW + size_t(x)];
            // Comparing only with the right and lower neighbours marks one side of each boundary,
            // which keeps the line thin. It needs the owner table finished beforehand.
            bool border = (x + 1 < SW && owner[size_t(y) * SW + size_t(x + 1)] != o) ||
                          (y + 1 < SH && owner[size_t(y + 1) * SW + size_t(x)] != o);
            uint8_t colour = dither(seeds[size_t(o)].land + 0.05 * std::sin(x / 9.0) * std::cos(y / 7.0),
                                    SC_LAND, 48, x, y);
            if (seeds[size_t(o)].side == 1 && (x + y) % 6 == 0) colour = SC_BLUE;
            // These stripes slant the other way from side 1's. Adding 600, a multiple of 6, keeps
            // the value positive without moving them.
            if (seeds[size_t(o)].side == 2 && (x - y + 600) % 6 == 0) colour = SC_RED;
            c.put(x, y, border ? uint8_t(SC_GREY + 1) : colour);
        }
    for (const Seed& sd : seeds) {
        if (sd.side == 0) continue;
        c.fill(sd.x - 5, sd.y - 5, 10, 10, SC_SHADOW);
        c.fill(sd.x - 4, sd.y - 4, 8, 8, sd.side == 1 ? SC_BLUE : SC_RED);
        c.bevel(sd.x - 4, sd.y - 4, 8, 8, SC_WHITE, sd.side == 1 ? SC_BLUE_DARK : SC_RED_DARK);
    }
    caption(c, g, "Lead your army across the territories");
    return s;
}

Slide battle_slide(const Glyphs& g) {
    Slide s{"SLIDE2.PCX", Canvas(SW, SH), slide_palette(30, 60, 110, 160, 210, 230)};
    Canvas& c = s.picture;
    // A sight of 0 switches the fog off.
    iso_field(c, 0.8, 0, 0, 0);
    const int blue[][2] = {{4, 2}, {6, 3}, {7, 5}, {8, 2}};
    const int red[][2] = {{10, -2}, {11, 0}, {12, -4}};
    for (const auto& p : blue) tank(c, iso_x(p[0], p[1]), iso_y(p[0], p[1]), SC_BLUE, SC_BLUE_DARK, true);
    for (const auto& p : red) tank(c, iso_x(p[0], p[1]), iso_y(p[0], p[1]), SC_RED, SC_RED_DARK, false);
    caption(c, g, "Battles on an isometric map, turn by turn");
    return s;
}

Slide fog_slide(const Glyphs& g) {
    Slide s{"SLIDE3.PCX", Canvas(SW, SH), slide_palette(20, 20, 40, 90, 90, 120)};
    Canvas& c = s.picture;
    iso_field(c, 2.3, 8, 2, 4.5);
    tank(c, iso_x(8, 2), iso_y(8, 2), SC_BLUE, SC_BLUE_DARK, true);
    // This cell is 5 cells from the viewer at (8, 2), beyond the sight of 4.5, so the tank takes
    // fog greys instead of a side's colours.
    tank(c, iso_x(13, 2), iso_y(13, 2), uint8_t(SC_GREY + 5), uint8_t(SC_GREY + 2),
         false); // only a shape in the fog
    for (int a = 0; a < 360; a += 3) {
        double r = a * 3.14159265 / 180.0;
        // A circle of 4.5 cells projects to an ellipse with half axes of 4.5 * 1.414 * 20, about
        // 127, and half of that, so 126 x 63 follows the sight limit closely. Change it together
        // with the sight passed to iso_field.
        int x = iso_x(8, 2) + int(std::cos(r) * 126), y = iso_y(8, 2) + int(std::sin(r) * 63);
        c.put(x, y, SC_GOLD);
    }
    caption(c, g, "Scout ahead: the fog of war hides the enemy");
    return s;
}

Slide research_slide(const Glyphs& g) {
    Slide s{"SLIDE4.PCX", Canvas(SW, SH), slide_palette(8, 16, 30, 40, 70, 110)};
    Canvas& c = s.picture;
    sky(c, 0.1, 0.7);
    auto gear = [&](int cx, int cy, int radius, int teeth, double turn) {
        for (int y = cy - radius - 8; y <= cy + radius + 8; ++y)
            for (int x = cx - radius - 8; x <= cx + radius + 8; ++x) {
                double d = std::hypot(x - cx, y - cy), a = std::atan2(y - cy, x - cx) + turn;
                // The rim grows by 8 wherever the cosine is above 0.3, once per tooth. A whole
                // number of teeth keeps the pattern unbroken where atan2 jumps from pi to -pi.
                double edge = radius + (std::cos(a * teeth) > 0.3 ? 8 : 0);
                if (d > edge || d < radius * 0.35) continue;
                c.put(x, y, dither(0.35 + 0.5 * (1.0 - d / (radius + 8)), SC_WARM, 32, x, y));
            }
    };
    gear(150, 110, 56, 10, 0.0);
    gear(246, 150, 34, 7, 0.3);
    const int heights[] = {40, 70, 95, 130, 170};
    for (int k = 0; k < 5; ++k) {
        int x = 360 + k * 44, h = heights[k];
        c.fill(x + 3, 220 - h + 3, 30, h, SC_SHADOW);
        for (int y = 220 - h; y < 220; ++y)
            for (int i = 0; i < 30; ++i)
                c.put(x + i, y, dither(0.3 + 0.6 * (220 - y) / 180.0, SC_LAND, 48, x + i, y));
        c.bevel(x, 220 - h, 30, h, SC_WHITE, uint8_t(SC_GREY + 3));
    }
    // Drawn after the bars, so it covers the three shadow rows that reach below the base line.
    c.fill(340, 220, 240, 3, SC_GOLD);
    caption(c, g, "Research, production and upgrades");
    return s;
}

} // namespace

// Fills every index from 166 to 255 and leaves the lower ones to the slides. Each ramp's length
// has to match the range noted at its IC_ colour, or it would run into the next one.
Palette installer_palette() {
    Palette p;
    p.set(IC_PANEL, 20, 24, 32);
    p.set(IC_PRESSED, 255, 204, 64);
    p.set(IC_ACCENT, 44, 52, 68);
    p.set(IC_SELECTED, 36, 64, 140);
    p.ramp(IC_STEEL, 32, 14, 18, 26, 176, 188, 204);
    p.ramp(IC_BAR, 32, 18, 84, 36, 250, 222, 96);
    p.ramp(IC_BRONZE, 10, 58, 34, 14, 240, 192, 112);
    p.set(IC_TOO_SMALL, 236, 72, 56);
    p.set(IC_FIELD, 10, 12, 18);
    p.set(IC_FIELD_EDGE, 120, 134, 156);
    p.set(IC_INSET, 4, 5, 8);
    p.ramp(IC_BLUE, 4, 30, 50, 96, 120, 160, 230);
    p.set(IC_ROOM, 140, 232, 120);
    p.set(IC_TEXT, 236, 236, 222);
    p.set(IC_SHADOW, 6, 6, 10);
    p.set(IC_BOX_TEXT, 255, 255, 255);
    return p;
}

Canvas installer_background(const Glyphs& g) {
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Stays between about 0.15 and 0.37, the darker part of the steel ramp, so that raised
            // rims and text stand out.
            double t = 0.18 + 0.16 * y / H + 0.03 * std::sin(x / 37.0 + y / 53.0);
            c.put(x, y, dither(t, IC_STEEL, 32, x, y));
        }
    // The slide window: a raised rim around a dark well that the slides fill.
    c.bevel(11, 12, 618, 286, uint8_t(IC_STEEL + 26), uint8_t(IC_STEEL + 2), 3);
    c.bevel(14, 15, 612, 280, uint8_t(IC_STEEL + 3), uint8_t(IC_STEEL + 20), 1);
    c.fill(15, 16, 610, 278, IC_INSET);
    for (int x = 0; x < W; ++x) c.put(x, 298, uint8_t(IC_STEEL + 22));
    // The drive list and its scroll column, sunken.
    c.bevel(26, 321, 243, 108, uint8_t(IC_STEEL + 2), uint8_t(IC_STEEL + 24), 2);
    // Inside the 2-pixel rim lie 239 columns: 218 for the list, 1 for the divider and 20 for the
    // scroll column.
    c.fill(28, 323, 218, 104, IC_FIELD);
    c.fill(246, 323, 1, 104, IC_INSET);
    c.fill(247, 343, 20, 65, IC_PANEL);
    for (int y = 346; y < 405; y += 4) c.fill(253, y, 8, 1, IC_ACCENT);
    Canvas up = installer_arrow(true, false), down = installer_arrow(false, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            c.put(247 + x, 323 + y, up.at(x, y));
            c.put(247 + x, 408 + y, down.at(x, y));
        }
    // The path field and the bar's trough.
    c.bevel(288, 324, 324, 23, uint8_t(IC_STEEL + 2), IC_FIELD_EDGE, 2);
    c.fill(290, 326, 320, 19, IC_FIELD);
    c.bevel(277, 362, 346, 36, uint8_t(IC_STEEL + 2), IC_FIELD_EDGE, 2);
    // The trough's inside is 342 x 32, the size of the picture from installer_bar; the two have to
    // change together.
    c.fill(279, 364, 342, 32, IC_INSET);
    for (int x = 279; x < 621; x += 34) c.fill(x, 394, 1, 2, IC_ACCENT);
    // The three buttons: a plate that holds the label on its top rows, and its foot.
    for (int bx : {306, 414, 526}) {
        c.fill(bx, 418, 66, 17, uint8_t(IC_STEEL + 9));
        c.bevel(bx, 418, 66, 17, uint8_t(IC_STEEL + 24), uint8_t(IC_STEEL + 2), 1);
        c.fill(bx + 2, 435, 62, 3, IC_BRONZE + 3);
        c.fill(bx + 2, 438, 62, 1, IC_SHADOW);
    }
    draw_title(c, g, "TARNVALE", 360, 270, 452, 2, uint8_t(IC_BRONZE + 8), IC_SHADOW);
    return c;
}

Canvas installer_bar() {
    Canvas c(342, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 342; ++x) {
            // The glow peaks on row 10 and fades to both sides. Together with the rise from left
            // to right, the level reaches 1.0 at the right end of that row.
            double glow = 1.0 - std::abs(y - 10) / 22.0;
            c.put(x, y, dither(0.15 + 0.55 * x / 341.0 + 0.3 * glow, IC_BAR, 32, x, y));
        }
    for (int x = 0; x < 342; ++x) {
        c.put(x, 0, uint8_t(IC_BAR + 31));
        c.put(x, 31, IC_BAR);
    }
    return c;
}

// The pressed state darkens the plate, swaps the light and dark rims and moves the triangle one
// pixel right and down, so the button seems to sink.
Canvas installer_arrow(bool up, bool pressed) {
    Canvas c(20, 20, uint8_t(IC_STEEL + (pressed ? 6 : 10)));
    if (pressed)
        c.bevel(0, 0, 20, 20, uint8_t(IC_STEEL + 1), uint8_t(IC_STEEL + 20), 2);
    else
        c.bevel(0, 0, 20, 20, uint8_t(IC_STEEL + 26), uint8_t(IC_STEEL + 2), 2);
    arrow_shape(c, pressed ? 1 : 0, pressed ? 1 : 0, up,
                pressed ? uint8_t(IC_PRESSED) : uint8_t(IC_BLUE + 3));
    return c;
}

Canvas installer_mask() {
    Canvas c(SW, SH, 1);
    const int r = 14;
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            // The distance runs from 1 to 14 inside a corner band and is 0 elsewhere, so only the
            // corners can exceed the radius. Pixel (4, 4) gives 100 + 100 = 200, above 196, and is
            // cleared; (5, 4) gives 181 and stays.
            int dx = x < r ? r - x : (x >= SW - r ? x - (SW - r - 1) : 0);
            int dy = y < r ? r - y : (y >= SH - r ? y - (SH - r - 1) : 0);
            if (dx * dx + dy * dy > r * r) c.put(x, y, 0);
        }
    return c;
}

Canvas installer_cursor() {
    // The loop below reads 16 characters from each of the 16 strings, so an edited row must keep
    // its full length.
    static const char* const rows[16] = {
        "X...............", "XX..............", "X#X.............", "X##X............",
        "X###X...........", "X####X..........", "X#####X.........", "X######X........",
        "X#######X.......", "X####XXXXX......", "X##X##X.........", "X#X.X##X........",
        "XX..X##X........", "X....X##X.......", ".....X##X.......", "......XX........",
    };
    Canvas c(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            c.put(x, y,
                  rows[y][x] == 'X'   ? uint8_t(IC_SHADOW)
                  : rows[y][x] == '#' ? uint8_t(IC_BOX_TEXT)
                                      : uint8_t(0));
    return c;
}

Canvas installer_frame_corner() {
    Canvas c(10, 10, uint8_t(IC_BRONZE + 4));
    c.bevel(0, 0, 10, 10, uint8_t(IC_BRONZE + 9), IC_BRONZE, 1);
    c.fill(3, 3, 4, 4, uint8_t(IC_BRONZE + 8));
    c.bevel(3, 3, 4, 4, uint8_t(IC_BRONZE + 9), uint8_t(IC_BRONZE + 1), 1);
    return c;
}

Canvas installer_frame_edge() {
    static const uint8_t rows[10] = {0, 2, 4, 6, 8, 8, 6, 4, 2, 0};
    Canvas c(76, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 76; ++x)
            c.put(x, y, uint8_t(IC_BRONZE + rows[y] + ((x / 4 + y) % 5 == 0 ? 1 : 0)));
    return c;
}

// The same profile as the edge, turned to run across the columns.
Canvas installer_frame_side() {
    static const uint8_t cols[10] = {0, 2, 4, 6, 8, 8, 6, 4, 2, 0};
    Canvas c(10, 69);
    for (int y = 0; y < 69; ++y)
        for (int x = 0; x < 10; ++x)
            c.put(x, y, uint8_t(IC_BRONZE + cols[x] + ((y / 4 + x) % 5 == 0 ? 1 : 0)));
    return c;
}

Canvas installer_frame_texture() {
    Canvas c(85, 79);
    Noise n(3);
    for (int y = 0; y < 79; ++y)
        for (int x = 0; x < 85; ++x) {
            // Three whole waves across and two down let the pattern meet itself when the texture
            // is repeated; the noise only adds a fine grain.
            double t = 0.16 + 0.06 * std::sin(x * 2 * 3.14159265 / 85.0 * 3) *
                                  std::cos(y * 2 * 3.14159265 / 79.0 * 2);
            c.put(x, y, dither(t + 0.05 * n.unit(), IC_STEEL, 32, x, y));
        }
    return c;
}

Canvas installer_icon() {
    Canvas c(32, 32);
    for (int y = 1; y < 31; ++y) {
        // A shield: straight sides down to the middle, then a curve to its point.
        int half = y < 18 ? 13 : int(13 * std::sqrt(std::max(0.0, 1.0 - (y - 18) * (y - 18) / 169.0)));
        for (int x = 16 - half; x < 16 + half; ++x) {
            bool rim = x < 16 - half + 2 || x >= 16 + half - 2 || y < 3;
            c.put(x, y, rim ? uint8_t(IC_BRONZE + 8) : dither(0.3 + 0.5 * (31 - y) / 30.0, IC_BLUE, 4, x, y));
        }
    }
    c.fill(9, 7, 14, 3, IC_TEXT);
    c.fill(14, 7, 4, 18, IC_TEXT);
    return c;
}

std::vector<Slide> installer_slides(const Glyphs& g) {
    std::vector<Slide> out;
    out.push_back(default_slide(g));
    out.push_back(campaign_slide(g));
    out.push_back(battle_slide(g));
    out.push_back(fog_slide(g));
    out.push_back(research_slide(g));
    return out;
}

} // namespace kit
