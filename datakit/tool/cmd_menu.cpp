// "gen menu": the main menu's pictures and MAINMENU.PAL from datakit/gfx/menu.txt:
// the menu screen (a valley at dusk with its keep), the column of seven items in
// their normal, lit and disabled looks, and the load, difficulty and tutorial
// dialogs with their choices. Each picture has the size the menu reads it in; the
// words are the bundled font's glyphs, enlarged.
#include "datakit/tool/command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kit::Canvas;

// Where the menu shows its pictures, and their sizes.
constexpr int SCREEN_W = 640, SCREEN_H = 480;
// The column's place on the menu screen, used there for its shadow. Its width is also the width of
// each item picture.
constexpr int COLUMN_X = 172, COLUMN_Y = 165, COLUMN_W = 255, COLUMN_H = 272;
// An item picture is 62 rows high but items are only 35 apart, so neighbouring pictures overlap.
// That is why item_picture leaves colour 0 outside its band and bullet.
constexpr int ITEMS = 7, ITEM_STEP = 35, ITEM_H = 62;
// Bands of 28 rows at a step of 35 leave 7 rows between them, and 46 + 207 = 253 ends a band two
// pixels short of the column's edge.
constexpr int BAND_TOP = 15, BAND_ROWS = 28, BAND_LEFT = 46, BAND_W = 207; // inside an item picture
constexpr int BULLET_X = 25;
constexpr int LOAD_W = 402, LOAD_H = 255, SLOTS = 9, SLOT_TEXT_X = 21, SLOT_TEXT_Y = 19, SLOT_STEP = 25,
              SLOT_TEXT_W = 361;
constexpr int DIFFIC_W = 249, DIFFIC_H = 152, TUTMNU_W = 250, TUTMNU_H = 214;
// The two choices fill rows 69 to 130. In the 152-row difficulty dialog the hint's glyphs start at
// row 133, so there are only two rows to spare.
constexpr int CHOICE_X = 19, CHOICE_Y = 69, CHOICE_STEP = 31, CHOICE_W = 200, CHOICE_H = 31, CHOICES = 2;
constexpr int GLYPH_H = 12;   // rows of the font's glyphs
constexpr int TICK_ROOM = 30; // the right end of a finished tutorial's band
constexpr int WELL_H = 19;    // the well behind a slot's name

// The colours the pictures draw with (the palette of picture_kit.h).
enum : uint8_t {
    INK = kit::TITLE_TEXT,
    GOLD = kit::TITLE_LABEL,
    SHADOW = kit::TITLE_SHADOW,
    STONE_LIGHT = kit::TITLE_GREY + 11,
    STONE_DARK = kit::TITLE_GREY + 1,
    DULL_INK = kit::TITLE_GREY + 7,
    TICK = kit::TITLE_LAND + 40,
};
constexpr int LAND_USED = 48; // the land ramp's entries the pictures take; the menu's own colours lie above

// What the menu source supplies. Titles and hints are keyed by dialog name, and colours by palette
// index with red, green and blue. After read_source only the motto and the hints may be absent or
// empty.
struct Source {
    std::string name, motto;
    std::string items[ITEMS];
    std::map<std::string, std::string> titles, hints;
    std::string choices[CHOICES], tutorials[CHOICES];
    std::map<int, std::vector<int>> colours;
};

// Takes what is left of the line without the blanks around it, so the words may contain spaces. A
// trailing carriage return goes too, and a line with nothing left gives an empty string.
std::string rest_of(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t a = rest.find_first_not_of(" \t");
    size_t b = rest.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : rest.substr(a, b - a + 1);
}

// Goes through the keyed lines in any order, a later line replacing an earlier one for the same
// thing, and checks at the end that everything required is there. A malformed or unknown line
// throws with its path and line number.
Source read_source(const std::string& path) {
    Source s;
    for (kit::SourceLine& line : kit::source_lines(kit::read_file(path))) {
        std::string where = path + ":" + std::to_string(line.number);
        const std::string& key = line.key;
        std::istringstream& in = line.rest;
        // Reads the item or choice number from the stream, so it must run before rest_of, which
        // takes all that remains. A number out of range is refused here, before it can index an
        // array.
        auto index = [&](int count) {
            int i = -1;
            if (!(in >> i) || i < 0 || i >= count)
                throw kit::Error(where + ": " + key + " needs 0 to " + std::to_string(count - 1));
            return i;
        };
        if (key == "name") {
            s.name = rest_of(in);
        } else if (key == "motto") {
            s.motto = rest_of(in);
        } else if (key == "item") {
            int i = index(ITEMS);
            s.items[i] = rest_of(in);
        } else if (key == "choice") {
            int i = index(CHOICES);
            s.choices[i] = rest_of(in);
        } else if (key == "tutorial") {
            int i = index(CHOICES);
            s.tutorials[i] = rest_of(in);
        } else if (key == "title" || key == "hint") {
            std::string dialog;
            in >> dialog;
            // The load dialog has a title but no hint, since its title already takes the foot
            // where a hint would stand.
            bool known =
                dialog == "difficulty" || dialog == "tutorial" || (key == "title" && dialog == "load");
            if (!known) throw kit::Error(where + ": no " + key + " for \"" + dialog + "\"");
            (key == "title" ? s.titles : s.hints)[dialog] = rest_of(in);
        } else if (key == "colour") {
            int i = -1, r = -1, g = -1, b = -1;
            // The lower limit keeps a colour line from changing the ramp entries that the pictures
            // themselves draw with.
            if (!(in >> i >> r >> g >> b) || i < kit::TITLE_LAND + LAND_USED || i > 249 || r < 0 || r > 255 ||
                g < 0 || g > 255 || b < 0 || b > 255)
                throw kit::Error(where + ": colour N R G B with N in " +
                                 std::to_string(kit::TITLE_LAND + LAND_USED) + "-249 and components 0-255");
            s.colours[i] = {r, g, b};
        } else {
            throw kit::Error(where + ": unknown line \"" + key + "\"");
        }
    }
    // An empty text counts as missing, so a key with nothing after it fails the same way as an
    // absent line.
    auto need = [&](const std::string& v, const std::string& what) {
        if (v.empty()) throw kit::Error(path + ": " + what + " is missing");
    };
    need(s.name, "name");
    for (int i = 0; i < ITEMS; ++i) need(s.items[i], "item " + std::to_string(i));
    for (int i = 0; i < CHOICES; ++i) {
        need(s.choices[i], "choice " + std::to_string(i));
        need(s.tutorials[i], "tutorial " + std::to_string(i));
    }
    // Indexing adds an empty entry for an absent title, which need then refuses. Past this loop
    // titles.at() can rely on all three.
    for (const char* d : {"load", "difficulty", "tutorial"}) need(s.titles[d], std::string("title ") + d);
    for (int c : {242, 243})
        if (!s.colours.count(c)) throw kit::Error(path + ": colour " + std::to_string(c) + " is missing");
    return s;
}

// ---- drawing ----

struct Pen {
    // Only a reference, so the glyphs must outlive the pen.
    const kit::Glyphs& glyphs;
    // Text centred in [x0, x0 + width) with its middle on row cy; throws when it does not fit.
    void word(Canvas& c, const std::string& s, int x0, int width, int cy, int scale, uint8_t colour,
              uint8_t shadow) const {
        // Measured before drawing, so a word that is too long stops the command instead of running
        // into its surroundings.
        int w = kit::text_width(glyphs, s, scale);
        if (w > width)
            throw kit::Error("\"" + s + "\" is " + std::to_string(w) + " pixels, its place " +
                             std::to_string(width));
        // draw_title wants the top row, so half the enlarged glyph height is taken off: cy 62 at
        // scale 6 gives 62 - 36 = 26.
        kit::draw_title(c, glyphs, s, x0, width, cy - GLYPH_H * scale / 2, scale, colour, shadow);
    }
};

// A face shaded from top to bottom over entries [light, light - span], bevelled.
void plate(Canvas& c, int x, int y, int w, int h, uint8_t top, uint8_t bottom, uint8_t light, uint8_t dark) {
    // dither takes a first entry and a count going upwards, so a face that runs down the palette
    // starts from its lower end with t turned round. From TITLE_GREY + 8 to + 4 that means first
    // TITLE_GREY + 4, count 5, and t = 1 in the top row.
    bool down = bottom < top;
    int count = (down ? top - bottom : bottom - top) + 1;
    uint8_t first = down ? bottom : top;
    for (int j = 0; j < h; ++j) {
        // A plate of one row would divide by zero, so it takes t = 0.
        double t = h > 1 ? double(j) / (h - 1) : 0.0;
        if (down) t = 1.0 - t;
        for (int i = 0; i < w; ++i) c.put(x + i, y + j, kit::dither(t, first, count, x + i, y + j));
    }
    // The bevel comes last because it overwrites the face along the edges.
    c.bevel(x, y, w, h, light, dark, 2);
}

// The normal look is drawn into the backgrounds; the other two are drawn for separate pictures.
enum class Look { normal, lit, disabled };

// A band with its word; reserve keeps pixels free at the right (for a tick).
void band(Canvas& c, const Pen& pen, const std::string& s, int x, int y, int w, int h, Look look, int scale,
          int reserve = 0) {
    // Four pixels stay free on each side, and the reserve comes off the right only, so the word is
    // centred in what remains. A band 200 wide with a reserve of 30 leaves 162 for the word.
    int text_x = x + 4, text_w = w - 8 - reserve, middle = y + h / 2;
    switch (look) {
    case Look::normal:
        plate(c, x, y, w, h, kit::TITLE_GREY + 8, kit::TITLE_GREY + 4, STONE_LIGHT, STONE_DARK);
        pen.word(c, s, text_x, text_w, middle, scale, INK, SHADOW);
        break;
    case Look::lit:
        plate(c, x, y, w, h, kit::TITLE_WARM + 58, kit::TITLE_WARM + 34, kit::TITLE_WARM + 63,
              kit::TITLE_WARM + 14);
        pen.word(c, s, text_x, text_w, middle, scale, kit::TITLE_WARM + 3, kit::TITLE_WARM + 62);
        break;
    case Look::disabled:
        plate(c, x, y, w, h, kit::TITLE_GREY + 3, kit::TITLE_GREY + 3, kit::TITLE_GREY + 5, STONE_DARK);
        pen.word(c, s, text_x, text_w, middle, scale, DULL_INK, kit::TITLE_GREY + 1);
        break;
    }
}

// Distance is counted in steps along x and y, which gives the diamond its shape. The entry climbs
// from first at the rim to first + count - 1 in the middle: with radius 8 and count 8, d = 8 adds
// 0 and d = 0 adds 7. The radius must not be 0.
void diamond(Canvas& c, int cx, int cy, int radius, uint8_t first, int count) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            int d = std::abs(x - cx) + std::abs(y - cy);
            if (d <= radius) c.put(x, y, uint8_t(first + (radius - d) * (count - 1) / radius));
        }
}

void bullet(Canvas& c, int cy, Look look) {
    // One pixel larger than the diamond drawn over it, so a dark outline remains.
    diamond(c, BULLET_X, cy, 9, SHADOW, 1);
    if (look == Look::lit)
        diamond(c, BULLET_X, cy, 8, kit::TITLE_WARM + 30, 34);
    else if (look == Look::normal)
        diamond(c, BULLET_X, cy, 8, kit::TITLE_GREY + 5, 8);
    else
        diamond(c, BULLET_X, cy, 8, kit::TITLE_GREY + 2, 3);
}

// A tick, thick strokes down to the bottom of a V and up to the right.
void tick(Canvas& c, int x, int y, int size, uint8_t colour) {
    // Stamps a disc of radius 2 about every half pixel along the line, so the stroke has no gaps.
    // The + 1 keeps steps from being 0 for a very short line. The lower rows of each disc are in
    // the shadow colour, and later discs paint over earlier ones.
    auto stroke = [&](double x0, double y0, double x1, double y1) {
        int steps = int(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
        for (int k = 0; k <= steps; ++k) {
            double t = double(k) / steps;
            int px = int(std::lround(x0 + (x1 - x0) * t)), py = int(std::lround(y0 + (y1 - y0) * t));
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (dx * dx + dy * dy <= 4) c.put(px + dx, py + dy, dy >= 1 ? uint8_t(SHADOW) : colour);
        }
    };
    // Both strokes meet at the same corner. At size 18 it lies 6.3 pixels right and 16.2 down,
    // with the long stroke rising from there to the top right.
    stroke(x, y + size * 0.55, x + size * 0.35, y + size * 0.9);
    stroke(x + size * 0.35, y + size * 0.9, x + size, y);
}

// The panels behind the column and the dialogs: deep blue, a stone frame, a gold line.
void panel(Canvas& c, int x, int y, int w, int h) {
    // The shade falls from 0.75 at the top towards 0.15 at the foot. The frame and the gold line
    // go over this face, so they have to follow it.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.put(x + i, y + j, kit::dither(0.75 - 0.6 * j / h, kit::TITLE_DARK, 15, x + i, y + j));
    c.bevel(x, y, w, h, STONE_LIGHT, STONE_DARK, 3);
    c.bevel(x + 5, y + 5, w - 10, h - 10, GOLD, kit::TITLE_WARM + 20, 1);
}

// Returns a copy, so later drawing on the source does not reach it; choice_dialog depends on that.
Canvas crop(const Canvas& from, int x, int y, int w, int h) {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.put(i, j, from.at(x + i, y + j));
    return out;
}

// ---- the screen ----

uint32_t noise(uint32_t& state) {
    // A linear congruential step; unsigned overflow does the wrapping. The low bits of such a
    // sequence repeat quickly, so they are shifted away before callers take a remainder.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A ridge line: a sum of waves, its height at x.
double ridge(double x, double base, const std::vector<std::pair<double, double>>& waves) {
    // Each pair is a wave's length divisor and its height. Rows count downwards, so subtracting
    // makes a positive wave a rise. The far ridge, base 268 with heights 22, 9 and 3, stays within
    // rows 234 to 302; the shift of 1.7 per wave keeps them from all starting at zero together.
    double y = base;
    for (size_t k = 0; k < waves.size(); ++k)
        y -= waves[k].second * std::sin(x / waves[k].first + 1.7 * double(k));
    return y;
}

// Paints each column from its ridge row to the bottom of the screen, over whatever was there, so
// layers must be drawn from far to near. The shade starts at light and loses fall per 120 rows:
// with 0.85 and 0.9 it is 0.40 sixty rows down.
void fill_below(Canvas& c, const std::vector<int>& top, uint8_t first, int count, double light, double fall) {
    for (int x = 0; x < SCREEN_W; ++x)
        for (int y = std::max(0, top[size_t(x)]); y < SCREEN_H; ++y) {
            double t = light - fall * (y - top[size_t(x)]) / 120.0;
            c.put(x, y, kit::dither(t, first, count, x, y));
        }
}

// x0 is the wall's left edge and base the row at its foot; heights are measured upwards from base.
// Later parts cover earlier ones, so the towers go over the wall and the windows and gate over
// both.
void keep(Canvas& c, int x0, int base) {
    // The two leftmost columns are two entries up the ramp, giving each block an edge on the side
    // of the sun.
    auto block = [&](int x, int y, int w, int h, uint8_t face) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) c.put(x + i, y + j, i < 2 ? uint8_t(face + 2) : face);
    };
    // Merlons are 4 wide at a step of 7, and the test keeps the last one on the wall: a width of
    // 24 takes those at 0, 7 and 14, as 21 + 4 would stick out.
    auto battlements = [&](int x, int y, int w, uint8_t face) {
        for (int i = 0; i + 4 <= w; i += 7) block(x + i, y - 5, 4, 5, face);
    };
    uint8_t wall = kit::TITLE_GREY + 3, tower = kit::TITLE_GREY + 4;
    block(x0, base - 46, 90, 46, wall);
    battlements(x0, base - 46, 90, wall);
    block(x0 - 16, base - 78, 24, 78, tower);
    battlements(x0 - 16, base - 78, 24, tower);
    block(x0 + 82, base - 66, 22, 66, tower);
    battlements(x0 + 82, base - 66, 22, tower);
    block(x0 + 30, base - 104, 30, 58, tower);
    battlements(x0 + 30, base - 104, 30, tower);
    // A pennant on the great tower, lit windows in the walls.
    block(x0 + 44, base - 128, 2, 24, kit::TITLE_GREY + 2);
    // Each row is two pixels shorter than the one above, from 14 down to 2, so the pennant ends in
    // a slant.
    for (int j = 0; j < 7; ++j) block(x0 + 46, base - 127 + j, 14 - 2 * j, 1, kit::TITLE_WARM + 20);
    // Each pair is the distance right of x0 and the height above base of a window's top row.
    const int windows[][2] = {{40, 90}, {50, 90}, {-8, 60}, {-8, 40}, {90, 50}, {20, 30}, {64, 30}};
    for (const auto& w : windows) block(x0 + w[0], base - w[1], 3, 5, kit::TITLE_WARM + 60);
    block(x0 + 38, base - 18, 14, 18, kit::TITLE_GREY + 1);
}

// Builds the picture from back to front: sky, stars, sun, far mountains, middle hills, river,
// keep, near hills, trees, then the words and the column's shadow. Each step paints over the
// earlier ones, so their order decides what hides what.
Canvas menu_screen(const Source& s, const Pen& pen) {
    Canvas c(SCREEN_W, SCREEN_H);
    // The sky, dark at the top and glowing at the horizon, with stars.
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            c.put(x, y, kit::dither(std::pow(std::min(1.0, y / 300.0), 1.4), kit::TITLE_SKY, 64, x, y));
    // The fixed seed makes each run give the same stars and trees. The trees go on from the state
    // the stars leave behind, so a change in the number of draws here moves the trees too.
    uint32_t state = 7;
    for (int k = 0; k < 140; ++k) {
        int x = int(noise(state) % SCREEN_W), y = int(noise(state) % 170);
        // Two out of three remainders give the sky entry, the third the ink colour.
        c.put(x, y, noise(state) % 3 ? uint8_t(kit::TITLE_SKY + 40) : uint8_t(INK));
    }
    // The setting sun behind the far mountains.
    for (int y = 180; y < 330; ++y)
        for (int x = 0; x < 260; ++x) {
            // A disc of radius 58 around 118,286. The loop cuts it off at row 330, which does not
            // show: the far ridge never lies below row 302 and is painted over it.
            double d = std::hypot(x - 118, y - 286) / 58.0;
            if (d <= 1.0) c.put(x, y, kit::dither(1.0 - 0.55 * d * d, kit::TITLE_WARM, 64, x, y));
        }
    // Each ridge is kept as one top row per column, because the river, the keep and the trees are
    // placed by these rows as well as the fills.
    std::vector<int> far(SCREEN_W), mid(SCREEN_W), near(SCREEN_W), valley(SCREEN_W);
    for (int x = 0; x < SCREEN_W; ++x) {
        // The bell-shaped term lifts a peak of 30 rows around column 330.
        far[size_t(x)] =
            int(ridge(x, 268, {{61, 22}, {23, 9}, {9, 3}}) - 30 * std::exp(-std::pow((x - 330) / 60.0, 2)));
        // This one lifts the hill by 26 rows around column 540, where the keep is set.
        mid[size_t(x)] =
            int(ridge(x, 318, {{97, 18}, {41, 7}, {13, 2}}) - 26 * std::exp(-std::pow((x - 540) / 70.0, 2)));
        near[size_t(x)] = int(ridge(x, 408, {{131, 16}, {47, 6}, {17, 2}}));
    }
    fill_below(c, far, kit::TITLE_DUSK, 11, 0.85, 0.9);
    fill_below(c, mid, kit::TITLE_LAND, 24, 0.55, 0.6);
    // The river winds from the foot of the mountains down the left of the valley.
    for (int y = 300; y < SCREEN_H; ++y) {
        // t runs from 0 at row 300 to nearly 1 at the bottom. The sine bends the river, the linear
        // term draws it left, and the square widens it towards the viewer: at row 390, t is 0.5
        // and the half width 13.
        double t = (y - 300) / 180.0;
        double centre = 150 - 40 * std::sin(t * 3.6) - 70 * t;
        double half = 3 + 40 * t * t;
        for (int x = int(centre - half); x <= int(centre + half); ++x)
            if (x >= 0 && x < SCREEN_W && y >= mid[size_t(x)] + 6)
                c.put(x, y,
                      kit::dither(0.55 + 0.3 * std::sin(x * 0.3 + y * 0.7), kit::TITLE_SKY + 20, 36, x, y));
    }
    // The foot is set six rows below the ridge at column 540, near the middle of the wall, so the
    // building sits in the hill and not on its outline.
    keep(c, 500, mid[540] + 6);
    fill_below(c, near, kit::TITLE_LAND, 16, 0.9, 0.7);
    // Trees along the near hills.
    for (int x = 6; x < SCREEN_W; x += 13 + int(noise(state) % 9)) {
        // The foot is four rows below the ridge so that no tree floats. Heights run from 14 to 25,
        // and the half width grows from 0 at the tip to 4 at the foot, which gives a pointed
        // shape.
        int base = near[size_t(x)] + 4, h = 14 + int(noise(state) % 12);
        for (int j = 0; j < h; ++j)
            for (int i = -(j * 5 / h); i <= j * 5 / h; ++i) c.put(x + i, base - h + j, kit::TITLE_LAND + 2);
    }
    // The name and the motto over the sky.
    pen.word(c, s.name, 0, SCREEN_W, 62, 6, GOLD, SHADOW);
    if (!s.motto.empty()) pen.word(c, s.motto, 0, SCREEN_W, 126, 2, INK, SHADOW);
    // The shadow the column casts.
    for (int y = COLUMN_Y + 6; y < COLUMN_Y + COLUMN_H + 6; ++y)
        for (int x = COLUMN_X + 6; x < COLUMN_X + COLUMN_W + 6; ++x) c.put(x, y, SHADOW);
    return c;
}

// ---- the column and its items ----

int band_middle(int item) {
    // Item 2 gives 70 + 15 + 14 = 99. The bullets are centred on this row, level with the words.
    return ITEM_STEP * item + BAND_TOP + BAND_ROWS / 2;
}

// Holds all items in their normal look. Item i sits ITEM_STEP * i lower than in its own picture,
// so a picture from item_picture laid at that height covers its band exactly.
Canvas column_background(const Source& s, const Pen& pen) {
    Canvas c(COLUMN_W, COLUMN_H);
    panel(c, 0, 0, COLUMN_W, COLUMN_H);
    for (int i = 0; i < ITEMS; ++i) {
        band(c, pen, s.items[i], BAND_LEFT, ITEM_STEP * i + BAND_TOP, BAND_W, BAND_ROWS, Look::normal, 2);
        bullet(c, band_middle(i), Look::normal);
    }
    return c;
}

// An item's picture: its band and bullet in the look, colour 0 everywhere else.
Canvas item_picture(const Source& s, const Pen& pen, int item, Look look) {
    Canvas c(COLUMN_W, ITEM_H);
    band(c, pen, s.items[item], BAND_LEFT, BAND_TOP, BAND_W, BAND_ROWS, look, 2);
    // The bullet is drawn on a canvas of its own and only its coloured pixels are copied, so the
    // rest of the picture keeps colour 0. It spans columns 16 to 34 and rows 20 to 38, well inside
    // the area copied below.
    Canvas bullets(COLUMN_W, ITEM_H);
    bullet(bullets, BAND_TOP + BAND_ROWS / 2, look);
    for (int y = BAND_TOP; y < BAND_TOP + BAND_ROWS; ++y)
        for (int x = 0; x < BAND_LEFT; ++x)
            if (bullets.at(x, y)) c.put(x, y, bullets.at(x, y));
    return c;
}

// ---- the dialogs ----

void dialog_frame(Canvas& c, const Pen& pen, const std::string& title, const std::string& hint, int title_y,
                  int title_scale) {
    // The panel fills the whole canvas, so it must come before the words. An empty hint leaves the
    // foot free.
    panel(c, 0, 0, c.w, c.h);
    pen.word(c, title, 8, c.w - 16, title_y, title_scale, GOLD, SHADOW);
    if (!hint.empty()) pen.word(c, hint, 8, c.w - 16, c.h - 13, 1, DULL_INK + 3, SHADOW);
}

Canvas load_dialog(const Source& s, const Pen& pen) {
    Canvas c(LOAD_W, LOAD_H);
    // The names fill the dialog from its top: the title goes to the foot.
    dialog_frame(c, pen, s.titles.at("load"), "", LOAD_H - 14, 1);
    // A dark well behind each slot's name, which the game writes in colours 242 and 243.
    for (int i = 0; i < SLOTS; ++i) {
        // Wells start at rows 16, 41 and so on to 216. The last ends at row 234 and the title's
        // glyphs begin at 235 (241 - 6), so a taller well or wider step would run into the title.
        int y = SLOT_TEXT_Y + SLOT_STEP * i - 3;
        for (int j = 0; j < WELL_H; ++j)
            for (int x = SLOT_TEXT_X - 4; x < SLOT_TEXT_X + SLOT_TEXT_W + 4; ++x)
                c.put(x, y + j, kit::dither(0.15 + 0.1 * j / (WELL_H - 1.0), kit::TITLE_DARK, 15, x, y + j));
        // Light and dark change places compared with the panel's bevel, so the well looks sunken.
        c.bevel(SLOT_TEXT_X - 4, y, SLOT_TEXT_W + 8, WELL_H, STONE_DARK, kit::TITLE_DARK + 8, 1);
    }
    return c;
}

// The pictures of one dialog, with the vectors indexed by choice. The dialog already shows the
// choices in their normal look; done and done_lit stay empty when the dialog has no ticks.
struct ChoiceSet {
    Canvas dialog;
    std::vector<Canvas> normal, lit, done, done_lit;
};

// A dialog of two choices; each choice picture is the dialog's own background at its
// place with the choice drawn in another look.
ChoiceSet choice_dialog(const Pen& pen, int w, int h, const std::string& title, const std::string& hint,
                        const std::string* names, bool ticks) {
    ChoiceSet set{Canvas(w, h), {}, {}, {}, {}};
    dialog_frame(set.dialog, pen, title, hint, 40, 2);
    for (int i = 0; i < CHOICES; ++i) {
        int y = CHOICE_Y + CHOICE_STEP * i;
        // Taken before this choice is drawn into the dialog, so it holds bare background. The
        // choices are as high as their step, so they touch but do not overlap.
        Canvas under = crop(set.dialog, CHOICE_X, y, CHOICE_W, CHOICE_H);
        auto draw = [&](Look look, bool done) {
            // Each look starts from a fresh copy, so nothing of one shows through in another.
            Canvas p = under;
            // The band leaves one background row above and below it, which keeps neighbouring
            // choices two rows apart. With a tick, the right 30 pixels are kept clear of the word.
            band(p, pen, names[i], 0, 1, CHOICE_W, CHOICE_H - 2, look, 2, done ? TICK_ROOM : 0);
            if (done) tick(p, CHOICE_W - TICK_ROOM, 6, 18, TICK);
            return p;
        };
        set.normal.push_back(draw(Look::normal, false));
        set.lit.push_back(draw(Look::lit, false));
        if (ticks) {
            set.done.push_back(draw(Look::normal, true));
            set.done_lit.push_back(draw(Look::lit, true));
        }
        // The normal look goes back into the dialog at the same place, so a lit picture laid there
        // changes only the choice.
        for (int j = 0; j < CHOICE_H; ++j)
            for (int x = 0; x < CHOICE_W; ++x)
                set.dialog.put(CHOICE_X + x, y + j, set.normal.back().at(x, j));
    }
    return set;
}

void write_picture(const std::string& dir, const std::string& name, const Canvas& c) {
    kit::write_file_atomic(kit::fs::path(dir) / name, c.bytes());
}

// Both sources are read and checked before the output directory is made, so a bad line writes
// nothing. A word too wide for its place is found only when its picture is drawn, and the files
// written before that stay.
int gen_menu(const TvkitArgs& args) {
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tvkit gen menu OUTDIR FONT_SOURCE MENU_SOURCE\n");
        return 2;
    }
    try {
        kit::Glyphs g = kit::read_glyphs(args[1]);
        Source s = read_source(args[2]);
        Pen pen{g};
        const std::string& out = args[0];
        kit::fs::create_directories(out);

        kit::Palette pal = kit::title_palette();
        // The source's colours are laid over the built-in palette; indexes without a line keep
        // their built-in values.
        for (const auto& [i, rgb] : s.colours) pal.set(i, rgb[0], rgb[1], rgb[2]);
        kit::write_file_atomic(kit::fs::path(out) / "MAINMENU.PAL", pal.rgb);

        write_picture(out, "MAINMENU.LZ", menu_screen(s, pen));
        write_picture(out, "MAINM_BG.LZ", column_background(s, pen));
        // Only two looks get files here, because the normal one is already part of MAINM_BG.LZ.
        for (int i = 0; i < ITEMS; ++i) {
            write_picture(out, "MAINM_" + std::to_string(i) + ".LZ", item_picture(s, pen, i, Look::lit));
            write_picture(out, "MAINMD" + std::to_string(i) + ".LZ", item_picture(s, pen, i, Look::disabled));
        }
        write_picture(out, "MM_LOAD.LZ", load_dialog(s, pen));
        // Hints are optional, so each is looked up with count first; at() would throw on an absent
        // one.
        ChoiceSet diff =
            choice_dialog(pen, DIFFIC_W, DIFFIC_H, s.titles.at("difficulty"),
                          s.hints.count("difficulty") ? s.hints.at("difficulty") : "", s.choices, false);
        write_picture(out, "DIFFIC.LZ", diff.dialog);
        ChoiceSet tut =
            choice_dialog(pen, TUTMNU_W, TUTMNU_H, s.titles.at("tutorial"),
                          s.hints.count("tutorial") ? s.hints.at("tutorial") : "", s.tutorials, true);
        write_picture(out, "TUTMNU.LZ", tut.dialog);
        for (int i = 0; i < CHOICES; ++i) {
            // File numbers start at 1 while choices start at 0: choice 0 gives DIFF01.LZ, T01.LZ,
            // T01C.LZ and T01CH.LZ. Only the tutorials were built with ticks, so only they have
            // the C and CH pictures.
            std::string n = "0" + std::to_string(i + 1);
            write_picture(out, "DIFF" + n + ".LZ", diff.lit[size_t(i)]);
            write_picture(out, "T" + n + ".LZ", tut.lit[size_t(i)]);
            write_picture(out, "T" + n + "C.LZ", tut.done[size_t(i)]);
            write_picture(out, "T" + n + "CH.LZ", tut.done_lit[size_t(i)]);
        }
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen menu: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen menu", "OUTDIR FONT_SOURCE MENU_SOURCE", gen_menu);
