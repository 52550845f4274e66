// "gen launcher": the CD launcher's resources, drawn from datakit/gfx/launcher.txt
// with the bundled font: the background picture 130.BMP (256 colours; its
// painted pixels are the window's shape, colour 0 lies outside), the outline
// OUTLINE.TBL traced from that shape, the twenty button faces <CAPTION><U|D|F|X>.BMP
// and the icon 128.ICO.
//
// OUTLINE.TBL: a 32-bit point count n, then n signed 32-bit x values, then n y
// values (little-endian): a closed polygon through pixel corners, clockwise on
// the screen from the top corner of the leftmost column, its first point repeated
// as its last. Filled by pixel centres it covers exactly the painted pixels.
#include "datakit/tool/command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The palette: ramps for the panel, the brass, the landscape and the faces.
enum : uint8_t {
    // Index 0 doubles as the mark for "not painted": a fresh Canvas is filled with it,
    // Canvas::inside tests against it, and ico makes such pixels transparent. A painted pixel must
    // therefore use an index of 1 or more.
    C_OUTSIDE = 0,
    C_STEEL = 1,  // 1-48 dark to light steel
    C_BRASS = 49, // 49-80 dark to light brass
    C_SKY = 81,   // 81-112 night blue to dusk
    C_LAND = 113, // 113-144 dark to light green
    C_HILL = 145, // 145-160 blue-grey mountains
    C_RED = 161,  // 161-176 dark to light red
    C_FACE = 177, // 177-208 the buttons' faces
    C_CAPTION = 209,
    C_GOLD = 210,
    C_DISABLED = 211,
    C_SHADOW = 212,
    C_RIM = 213,
    C_ENGRAVE = 214,
    C_MOON = 215,
};
// Ramp lengths. Each first index above plus its length gives the next first index (1 + 48 = 49, 49
// + 32 = 81 and so on up to 177 + 32 = 209), so lengthening one ramp means moving those after it.
enum { STEEL_N = 48, BRASS_N = 32, SKY_N = 32, LAND_N = 32, HILL_N = 16, RED_N = 16, FACE_N = 32 };

// Returns 256 entries of three bytes in the order red, green, blue. bmp and ico turn them round to
// blue, green, red when they write.
std::vector<uint8_t> palette() {
    std::vector<uint8_t> p(768, 0);
    auto set = [&](int i, int r, int g, int b) {
        p[size_t(i) * 3] = uint8_t(r);
        p[size_t(i) * 3 + 1] = uint8_t(g);
        p[size_t(i) * 3 + 2] = uint8_t(b);
    };
    // Both end colours are part of the ramp, because t runs from 0 at k = 0 to 1 at k = n - 1. The
    // red of the steel ramp goes from 14 to 176 in 48 entries, so entry 24 gets 14 + 162 * 24 /
    // 47, rounded to 97.
    auto ramp = [&](int first, int n, int r0, int g0, int b0, int r1, int g1, int b1) {
        for (int k = 0; k < n; ++k) {
            double t = n > 1 ? double(k) / (n - 1) : 0.0;
            set(first + k, int(std::lround(r0 + (r1 - r0) * t)), int(std::lround(g0 + (g1 - g0) * t)),
                int(std::lround(b0 + (b1 - b0) * t)));
        }
    };
    ramp(C_STEEL, STEEL_N, 14, 17, 24, 176, 186, 200);
    ramp(C_BRASS, BRASS_N, 58, 36, 8, 255, 228, 150);
    ramp(C_SKY, SKY_N, 12, 18, 58, 236, 160, 110);
    ramp(C_LAND, LAND_N, 8, 26, 12, 120, 156, 70);
    ramp(C_HILL, HILL_N, 30, 36, 62, 118, 124, 150);
    ramp(C_RED, RED_N, 64, 6, 8, 232, 74, 52);
    ramp(C_FACE, FACE_N, 26, 30, 40, 196, 202, 214);
    set(C_CAPTION, 242, 238, 222);
    set(C_GOLD, 252, 212, 96);
    set(C_DISABLED, 92, 96, 106);
    set(C_SHADOW, 6, 6, 10);
    set(C_RIM, 255, 196, 56);
    set(C_ENGRAVE, 150, 154, 164);
    set(C_MOON, 250, 244, 214);
    // The remaining entries, 216 to 255, become greys equal to their own index, so that bmp always
    // has 256 defined colours to write.
    for (int i = C_MOON + 1; i < 256; ++i) set(i, i, i, i);
    return p;
}

// The source's lines: a keyword and its words.
struct Source {
    // Keyword, then its occurrences in file order, then the words of that occurrence. A keyword
    // may be repeated, as "crest" is, and the "which" argument below picks the occurrence.
    std::map<std::string, std::vector<std::vector<std::string>>> lines;
    // Reads the first n words of one occurrence as numbers and lets further words stand, which
    // allows a line such as "plate" to carry text after its four numbers. A missing keyword, too
    // few words or a bad number throws.
    std::vector<int> ints(const std::string& key, size_t n, size_t which = 0) const {
        auto it = lines.find(key);
        if (it == lines.end() || which >= it->second.size())
            throw kit::Error("launcher source: no '" + key + "'");
        const std::vector<std::string>& w = it->second[which];
        if (w.size() < n)
            throw kit::Error("launcher source: '" + key + "' wants " + std::to_string(n) + " numbers");
        std::vector<int> out;
        for (size_t i = 0; i < n; ++i) {
            char* end = nullptr;
            long v = std::strtol(w[i].c_str(), &end, 10);
            // A non-zero *end means leftover characters, as in "12px". A number too big for long
            // comes back from strtol as LONG_MAX or LONG_MIN and so fails the range test as well.
            if (*end || w[i].empty() || v < -10000 || v > 10000)
                throw kit::Error("launcher source: '" + key + "' has a bad number '" + w[i] + "'");
            out.push_back(int(v));
        }
        return out;
    }
    // Joins the words from index "from" with single spaces, so wider gaps in the source are not
    // kept. A missing keyword throws, while a keyword with no words left gives an empty string.
    std::string text(const std::string& key, size_t from = 0, size_t which = 0) const {
        auto it = lines.find(key);
        if (it == lines.end() || which >= it->second.size())
            throw kit::Error("launcher source: no '" + key + "'");
        std::string out;
        for (size_t i = from; i < it->second[which].size(); ++i)
            out += (i > from ? " " : "") + it->second[which][i];
        return out;
    }
    // A missing keyword counts as 0 instead of throwing, which is what makes the crests optional
    // in read_layout.
    size_t count(const std::string& key) const {
        auto it = lines.find(key);
        return it == lines.end() ? 0 : it->second.size();
    }
};

Source read_source(const std::string& path) {
    Source s;
    for (kit::SourceLine& l : kit::source_lines(kit::read_file(path))) {
        std::vector<std::string> rest;
        for (std::string w; l.rest >> w;) rest.push_back(w);
        // A keyword without words is stored too, as an empty list, so it counts as present.
        s.lines[l.key].push_back(rest);
    }
    return s;
}

using kit::Glyphs;
using kit::read_glyphs;

// Palette indexes row by row, top row first. put drops points outside the canvas, so the drawing
// code may run over the edges. at has no such check and needs a valid point; inside tests the
// range first and answers false beyond the edges, which trace_outline relies on when it looks past
// the border.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), C_OUTSIDE) {}
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && at(x, y) != C_OUTSIDE; }
};

// Dither thresholds: each value from 0 to 15 stands once in the 4 x 4 tile, so a fraction of k/16
// raises exactly k pixels of every tile.
const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Entry t (0..1) of a ramp, ordered-dithered between neighbours.
uint8_t dithered(uint8_t first, int n, double t, int x, int y) {
    // Callers pass values beyond 0..1, for instance near the rim of the seal or low in the sky,
    // and count on this clamp to stay inside the ramp.
    t = std::clamp(t, 0.0, 1.0);
    double v = t * (n - 1);
    int base = int(v);
    // With v = 10.5 the left side is 8, which beats the thresholds 0 to 7, so half the pixels get
    // entry 11 and half entry 10. The strict comparison leaves an exact entry undithered. Masking
    // with 3 also gives a valid index for negative coordinates.
    if ((v - base) * 16 > BAYER[y & 3][x & 3] && base < n - 1) ++base;
    return uint8_t(first + base);
}

// The text's width without the empty column after its last character.
int text_width(const Glyphs& g, const std::string& s, int scale) {
    int w = kit::text_width(g, s, scale);
    // One font column is scale pixels wide. Empty text stays at 0 instead of going negative.
    return w > 0 ? w - scale : 0;
}

void draw_text(Canvas& c, const Glyphs& g, const std::string& s, int x, int y, int scale, uint8_t colour) {
    kit::draw_text(g, s, x, y, scale, [&](int px, int py) { c.put(px, py, colour); });
}

// Centred on cx with its shadow one step below and to the right.
void shadowed_text(Canvas& c, const Glyphs& g, const std::string& s, int cx, int y, int scale, uint8_t colour,
                   uint8_t shadow) {
    int x = cx - text_width(g, s, scale) / 2;
    // The shadow goes first so that the text covers it where they overlap. The offset is half the
    // scale, 2 pixels at scale 4, but at least 1, since at scale 1 the halving gives 0 and would
    // hide the shadow.
    draw_text(c, g, s, x + std::max(1, scale / 2), y + std::max(1, scale / 2), scale, shadow);
    draw_text(c, g, s, x, y, scale, colour);
}

// Moves the point's nearest corner centre along with it: in the straight parts cx or cy equals the
// point's own coordinate, so the distance counts just in the corners. Bounds are inclusive. The
// extra 0.25 fattens the arc a little: with r = 6 the offset (6, 1) gives 37, which is over 36 but
// within 39.06, and is kept.
bool in_rounded(int x, int y, int x0, int y0, int x1, int y1, int r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    int cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
    int cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
    double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= (r + 0.25) * (r + 0.25);
}

// A shield: flat top, straight sides, the lower 45 per cent narrowing to a point.
bool in_crest(int x, int y, int x0, int x1, int top, int bottom) {
    if (x < x0 || x > x1 || y < top || y > bottom) return false;
    double half = (x1 - x0) / 2.0, mid = x0 + half;
    // The minimum of 1 keeps the division below defined when top and bottom are equal.
    double depth = std::max(1.0, (bottom - top) * 0.45);
    double shoulder = bottom - depth;
    if (y <= shoulder) return true;
    // The half width shrinks linearly to 0 at the bottom, and the 0.5 keeps the tip from
    // vanishing. For x 0 to 20 and y 0 to 40, depth is 18 and the shoulder lies at 22; row 31
    // allows 10 * 9 / 18 + 0.5 = 5.5 from the middle, that is x 5 to 15, and row 40 just x 10.
    return std::fabs(x - mid) <= half * (bottom - y) / depth + 0.5;
}

// Number order as the drawing code reads it, with inclusive edges: body is left, top, right,
// bottom, corner radius; view and band are left, top, right, bottom; seal is centre x, centre y,
// radius. Plate differs with left, right, top, bottom; pendant is left, right, bottom; a crest is
// left, right, top. Faces holds width and height, and buttons one shared top followed by each
// button's left edge.
struct Layout {
    int w, h;
    std::vector<int> body, view, band, seal, plate, pendant;
    std::vector<std::vector<int>> crests;
    std::string plate_text, title, motto, maker;
    std::vector<int> faces;
    std::vector<std::string> captions;
    std::vector<int> buttons;
    int icon = 32;
};

Layout read_layout(const Source& s) {
    Layout l;
    std::vector<int> size = s.ints("picture", 2);
    l.w = size[0];
    l.h = size[1];
    if (l.w < 64 || l.h < 64 || l.w > 2048 || l.h > 2048)
        throw kit::Error("launcher source: bad picture size");
    l.body = s.ints("body", 5);
    l.view = s.ints("view", 4);
    l.band = s.ints("band", 4);
    l.seal = s.ints("seal", 3);
    l.plate = s.ints("plate", 4);
    // The plate's text follows its four numbers on the same line, hence the start at word 4.
    l.plate_text = s.text("plate", 4);
    l.pendant = s.ints("pendant", 3);
    for (size_t i = 0; i < s.count("crest"); ++i) l.crests.push_back(s.ints("crest", 3, i));
    l.title = s.text("title");
    l.motto = s.text("motto");
    l.maker = s.text("maker");
    l.faces = s.ints("faces", 2);
    std::istringstream caps(s.text("captions"));
    for (std::string c; caps >> c;) l.captions.push_back(c);
    // One top row plus one left edge per caption, so the captions must be read before this line.
    l.buttons = s.ints("buttons", 1 + l.captions.size());
    l.icon = s.ints("icon", 1)[0];
    // The face minimum leaves room for the three nested lines draw_face puts along each side and
    // keeps its division by h - 1 valid. The icon's upper limit of 256 is the largest size the
    // .ICO size byte can express.
    if (l.captions.empty() || l.faces[0] < 16 || l.faces[1] < 16 || l.icon < 16 || l.icon > 256)
        throw kit::Error("launcher source: bad faces, captions or icon");
    return l;
}

// Paints the panel all others are laid on. Its colours come from the steel ramp, which starts at
// 1, so each pixel painted here belongs to the window's shape.
void draw_body(Canvas& c, const Layout& l) {
    const std::vector<int>& b = l.body;
    for (int y = b[1]; y <= b[3]; ++y)
        for (int x = b[0]; x <= b[2]; ++x) {
            if (!in_rounded(x, y, b[0], b[1], b[2], b[3], b[4])) continue;
            // Lit from the top left: a two-pixel bevel around a vertical gradient.
            bool top_left = !in_rounded(x - 2, y - 2, b[0], b[1], b[2], b[3], b[4]);
            // Testing the point moved two pixels along the diagonal finds the rim on straight
            // sides and round corners alike. Where both tests hold, the light top-left edge wins.
            bool bottom_right = !in_rounded(x + 2, y + 2, b[0], b[1], b[2], b[3], b[4]);
            uint8_t col = dithered(C_STEEL, STEEL_N, 0.42 - 0.22 * (y - b[1]) / double(b[3] - b[1]), x, y);
            if (top_left)
                col = uint8_t(C_STEEL + 40);
            else if (bottom_right)
                col = uint8_t(C_STEEL + 3);
            c.put(x, y, col);
        }
}

void draw_crests(Canvas& c, const Layout& l, const Glyphs& g) {
    for (const std::vector<int>& cr : l.crests) {
        // The point reaches down to the top of the view's frame.
        int x0 = cr[0], x1 = cr[1], top = cr[2];
        // The brass frame begins two rows above the view, so minus 3 is the row directly over it.
        // Moving the frame in draw_view means changing this number too.
        int bottom = l.view[1] - 3;
        for (int y = top; y <= bottom; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!in_crest(x, y, x0, x1, top, bottom)) continue;
                // A pixel belongs to the dark rim when a step of two pixels in one of the four
                // directions leaves the shield, which makes the rim follow the slanted sides as
                // well.
                bool edge =
                    !in_crest(x - 2, y, x0, x1, top, bottom) || !in_crest(x + 2, y, x0, x1, top, bottom) ||
                    !in_crest(x, y - 2, x0, x1, top, bottom) || !in_crest(x, y + 2, x0, x1, top, bottom);
                // Brightness falls by 0.55 from top to bottom and by 0.15 from left to right, from
                // 0.85 at the upper left to 0.15 at the lower right.
                double t = 0.85 - 0.55 * (y - top) / double(bottom - top) - 0.15 * (x - x0) / double(x1 - x0);
                c.put(x, y, edge ? uint8_t(C_BRASS + 4) : dithered(C_BRASS, BRASS_N, t, x, y));
            }
        shadowed_text(c, g, "T", (x0 + x1) / 2 + 1, top + 3, 2, uint8_t(C_RED + 6), C_SHADOW);
    }
}

void draw_seal(Canvas& c, const Layout& l, const Glyphs& g) {
    int cx = l.seal[0], cy = l.seal[1], r = l.seal[2];
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            double d = std::hypot(x - cx, y - cy);
            if (d > r + 0.25) continue;
            // The outer four pixels form a brass ring, shaded from 0.9 at the top to 0.3 at the
            // bottom. Inside it the red is brightest at the centre and darkens with the distance.
            if (d > r - 4)
                c.put(x, y, dithered(C_BRASS, BRASS_N, 0.9 - 0.6 * (y - cy + r) / (2.0 * r), x, y));
            else
                c.put(x, y, dithered(C_RED, RED_N, 1.0 - d / r - 0.2 * (y - cy) / r, x, y));
        }
    shadowed_text(c, g, "T", cx + 1, cy - 12, 2, C_GOLD, C_SHADOW);
}

void draw_view(Canvas& c, const Layout& l, const Glyphs& g) {
    int x0 = l.view[0], y0 = l.view[1], x1 = l.view[2], y1 = l.view[3];
    int hh = y1 - y0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // A dusk sky, far mountains and near hills.
            double fx = x / 37.0;
            // Ridge row for this column, and a smaller row is higher. The sines add up to between
            // -10 and 28, so the ridge runs from 28 rows above to 10 rows below the 55 per cent
            // line. They depend on the canvas x, so moving the view sideways changes the skyline.
            int mountain =
                y0 + hh * 55 / 100 - int(18 * std::fabs(std::sin(fx * 0.9)) + 10 * std::sin(fx * 2.3 + 1));
            int hill = y0 + hh * 78 / 100 - int(9 * std::sin(x / 61.0 + 0.5) + 5 * std::sin(x / 17.0));
            uint8_t col;
            // The nearest layer is tested first, so a hill hides the mountain behind it. The + 1
            // in the divisor keeps it at 1 or more even where the hill begins in the last row.
            if (y >= hill)
                col = dithered(C_LAND, LAND_N, 0.65 - 0.5 * (y - hill) / double(y1 - hill + 1), x, y);
            else if (y >= mountain)
                col = dithered(C_HILL, HILL_N, 0.2 + 0.5 * (y - mountain) / double(hh), x, y);
            else
                col = dithered(C_SKY, SKY_N, double(y - y0) / (hh * 0.62), x, y);
            c.put(x, y, col);
        }
    // The moon, and a keep on the hill.
    for (int y = y0 + 14; y <= y0 + 34; ++y)
        for (int x = x1 - 74; x <= x1 - 54; ++x)
            if (std::hypot(x - (x1 - 64), y - (y0 + 24)) <= 10) c.put(x, y, C_MOON);
    int kx = x0 + 86, ky = y0 + hh * 70 / 100;
    for (int y = ky - 26; y <= y1; ++y)
        for (int x = kx - 14; x <= kx + 14; ++x) {
            bool tower = x >= kx - 5 && x <= kx + 5 && y >= ky - 26;
            bool wall = y >= ky - 12;
            bool merlon =
                (y >= ky - 30 && y < ky - 26 && x >= kx - 5 && x <= kx + 5 && ((x - kx + 5) / 2) % 2 == 0) ||
                (y >= ky - 16 && y < ky - 12 && ((x - kx + 14) / 3) % 2 == 0);
            // The keep is put four rows higher than it is tested, so the tower's top row lands at
            // ky - 30. The window below is drawn without that shift and begins six rows under the
            // top.
            if (tower || wall || merlon) c.put(x, y - 4, uint8_t(C_STEEL + 4));
        }
    for (int y = ky - 24; y <= ky - 20; ++y) c.put(kx, y, C_GOLD); // a lit window
    // A frame of brass around the view.
    for (int y = y0 - 2; y <= y1 + 2; ++y)
        for (int x = x0 - 2; x <= x1 + 2; ++x)
            if (x < x0 || x > x1 || y < y0 || y > y1)
                c.put(x, y, (x < x0 - 1 || y < y0 - 1) ? uint8_t(C_BRASS + 8) : uint8_t(C_BRASS + 24));
    // The texts come last so that the sky, the moon and the mountains cannot cover them.
    shadowed_text(c, g, l.title, (x0 + x1) / 2, y0 + 8, 4, C_GOLD, C_SHADOW);
    shadowed_text(c, g, l.motto, (x0 + x1) / 2, y0 + 60, 1, C_CAPTION, C_SHADOW);
}

void draw_band(Canvas& c, const Layout& l) {
    int x0 = l.band[0], y0 = l.band[1], x1 = l.band[2], y1 = l.band[3];
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Sunken: dark at the top and left, light at the bottom and right.
            uint8_t col = dithered(C_STEEL, STEEL_N, 0.10 + 0.06 * (y - y0) / double(y1 - y0), x, y);
            // The top and left edges are tested first and so own the two corners they share with
            // the light edges.
            if (x == x0 || y == y0)
                col = uint8_t(C_STEEL + 1);
            else if (x == x1 || y == y1)
                col = uint8_t(C_STEEL + 30);
            c.put(x, y, col);
        }
    // Each button stands in a dark socket one pixel wider than its face.
    int fw = l.faces[0], fh = l.faces[1], top = l.buttons[0];
    // Entry 0 is the shared top row, so the buttons start at 1. The dark margin measures two
    // pixels on each side: a face 80 wide at x 100 gets a socket from x 98 to 181.
    for (size_t i = 1; i < l.buttons.size(); ++i)
        for (int y = top - 2; y < top + fh + 2; ++y)
            for (int x = l.buttons[i] - 2; x < l.buttons[i] + fw + 2; ++x) c.put(x, y, C_SHADOW);
}

void draw_plate(Canvas& c, const Layout& l, const Glyphs& g) {
    int x0 = l.plate[0], x1 = l.plate[1], y0 = l.plate[2], y1 = l.plate[3];
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // The tested box starts eight rows above the plate, more than its corner radius of 6,
            // so the upper corners stay square and no dark line runs along the top; the rounding
            // and the line appear at the sides and below.
            if (!in_rounded(x, y, x0, y0 - 8, x1, y1, 6)) continue;
            bool edge = !in_rounded(x - 1, y - 1, x0, y0 - 8, x1, y1, 6) ||
                        !in_rounded(x + 1, y + 1, x0, y0 - 8, x1, y1, 6);
            c.put(x, y,
                  edge ? uint8_t(C_BRASS + 4)
                       : dithered(C_BRASS, BRASS_N, 0.75 - 0.4 * (y - y0) / double(y1 - y0), x, y));
        }
    // Dark letters with a light brass shadow look cut into the metal, the reverse of the other
    // captions.
    shadowed_text(c, g, l.plate_text, (x0 + x1) / 2, y0 + 7, 1, C_SHADOW, uint8_t(C_BRASS + 28));
    int p0 = l.pendant[0], p1 = l.pendant[1], bottom = l.pendant[2];
    // Starting four rows above the body's lower edge makes the pendant overlap the body it hangs
    // from. That keeps the painted shape in one piece, which check_outline insists on.
    for (int y = l.body[3] - 4; y <= bottom; ++y)
        for (int x = p0; x <= p1; ++x) {
            bool lit = x == p0 || y == l.body[3] - 4, shade = x == p1 || y == bottom;
            c.put(x, y, lit ? uint8_t(C_BRASS + 28) : shade ? uint8_t(C_BRASS + 4) : uint8_t(C_BRASS + 16));
        }
    shadowed_text(c, g, l.maker, l.body[0] + 60, l.body[3] - 20, 1, uint8_t(C_STEEL + 36), C_SHADOW);
}

// Each step paints over the ones before it, so the body has to come first. Whatever gets a
// non-zero index here, text and shadows included, becomes part of the window's shape when
// trace_outline walks the result.
Canvas draw_background(const Layout& l, const Glyphs& g) {
    Canvas c(l.w, l.h);
    draw_body(c, l);
    draw_view(c, l, g);
    draw_crests(c, l, g);
    draw_seal(c, l, g);
    draw_band(c, l);
    draw_plate(c, l, g);
    return c;
}

// One face: U up, D pressed, F focused, X disabled.
Canvas draw_face(const Layout& l, const Glyphs& g, const std::string& caption, char kind) {
    int w = l.faces[0], h = l.faces[1];
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double t = 0.62 - 0.36 * y / double(h - 1);
            // A pressed face uses the same gradient 0.2 darker; a disabled one is a flat colour.
            uint8_t col =
                kind == 'X' ? uint8_t(C_FACE + 9) : dithered(C_FACE, FACE_N, kind == 'D' ? t - 0.2 : t, x, y);
            bool outer = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            bool light = x == 1 || y == 1, dark = x == w - 2 || y == h - 2;
            if (outer)
                col = uint8_t(C_FACE + 1);
            else if (kind == 'D' && (light || dark))
                col = light ? uint8_t(C_FACE + 3) : uint8_t(C_FACE + 22);
            else if (kind != 'X' && (light || dark))
                col = light ? uint8_t(C_FACE + 30) : uint8_t(C_FACE + 6);
            // The focus ring is the third line from the edge, inside the outer line and the bevel,
            // and replaces the gradient there.
            if (kind == 'F' && !outer && (x == 2 || y == 2 || x == w - 3 || y == h - 3)) col = C_RIM;
            c.put(x, y, col);
        }
    // The first glyph's row count stands for the height of the whole font, and the map must hold
    // at least one glyph because begin() is dereferenced.
    int glyph_rows = int(g.begin()->second.size());
    int y = (h - glyph_rows) / 2, cx = w / 2 + 1;
    switch (kind) {
    case 'U': shadowed_text(c, g, caption, cx, y, 1, C_CAPTION, C_SHADOW); break;
    // Text and shadow move one pixel right and down, so the caption seems to sink with the button.
    case 'D': shadowed_text(c, g, caption, cx + 1, y + 1, 1, C_CAPTION, C_SHADOW); break;
    case 'F': shadowed_text(c, g, caption, cx, y, 1, C_GOLD, C_SHADOW); break;
    default: shadowed_text(c, g, caption, cx, y, 1, uint8_t(C_FACE + 3), uint8_t(C_FACE + 16)); break;
    }
    return c;
}

void put16(std::string& o, uint32_t v) {
    o += char(v & 0xFF);
    o += char((v >> 8) & 0xFF);
}
void put32(std::string& o, uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

// A 256-colour Windows bitmap: file header, info header, palette, bottom-up rows.
std::string bmp(const Canvas& c, const std::vector<uint8_t>& pal) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8. The
    // file size, the image size and the rows written below all depend on this value.
    uint32_t stride = (uint32_t(c.w) + 3) & ~3u;
    // The pixels start after the two headers and 256 palette entries of four bytes: 14 + 40 + 1024
    // = 1078.
    uint32_t offset = 14 + 40 + 256 * 4;
    std::string o = "BM";
    put32(o, offset + stride * uint32_t(c.h));
    put32(o, 0);
    put32(o, offset);
    put32(o, 40);
    put32(o, uint32_t(c.w));
    // A positive height declares the rows as bottom-up, which is why the pixel loop below runs
    // from the last row to the first.
    put32(o, uint32_t(c.h));
    put16(o, 1);
    put16(o, 8);
    put32(o, 0); // no compression
    put32(o, stride * uint32_t(c.h));
    put32(o, 2835);
    put32(o, 2835);
    put32(o, 256);
    put32(o, 0);
    for (int i = 0; i < 256; ++i) {
        o += char(pal[size_t(i) * 3 + 2]);
        o += char(pal[size_t(i) * 3 + 1]);
        o += char(pal[size_t(i) * 3]);
        o += '\0';
    }
    for (int y = c.h - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        for (int x = 0; x < c.w; ++x) row[size_t(x)] = char(c.at(x, y));
        o += row;
    }
    return o;
}

// An icon file with one 32-bit image (BGRA rows bottom-up, then the AND mask).
std::string ico(const Canvas& c, const std::vector<uint8_t>& pal) {
    // The width serves for both directions, so the canvas must be square, as draw_icon makes it.
    uint32_t n = uint32_t(c.w);
    // The mask has one bit per pixel, each row padded to 32 bits: 4 bytes for a width of 32, 8 for
    // 48. The whole image at 32 is 40 + 4096 + 128 = 4264 bytes.
    uint32_t mask_stride = ((n + 31) / 32) * 4;
    uint32_t image = 40 + n * n * 4 + mask_stride * n;
    std::string o;
    put16(o, 0);
    put16(o, 1); // icon
    put16(o, 1); // one image
    // The size field is a single byte in which 0 means 256.
    o += char(n >= 256 ? 0 : n);
    o += char(n >= 256 ? 0 : n);
    o += '\0';
    o += '\0';
    put16(o, 1);
    put16(o, 32);
    put32(o, image);
    put32(o, 6 + 16);
    put32(o, 40);
    put32(o, n);
    put32(o, n * 2); // the colour rows and the mask rows
    put16(o, 1);
    put16(o, 32);
    put32(o, 0);
    put32(o, n * n * 4 + mask_stride * n);
    put32(o, 0);
    put32(o, 0);
    put32(o, 0);
    put32(o, 0);
    for (int y = c.h - 1; y >= 0; --y)
        for (int x = 0; x < c.w; ++x) {
            uint8_t i = c.at(x, y);
            o += char(pal[size_t(i) * 3 + 2]);
            o += char(pal[size_t(i) * 3 + 1]);
            o += char(pal[size_t(i) * 3]);
            o += char(i == C_OUTSIDE ? 0 : 255);
        }
    for (int y = c.h - 1; y >= 0; --y) {
        // The leftmost pixel is the highest bit, so x = 9 sets 0x40 in byte 1. A set bit means
        // transparent and agrees with the alpha of 0 written above.
        std::string row(mask_stride, '\0');
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y) == C_OUTSIDE) row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
        o += row;
    }
    return o;
}

Canvas draw_icon(const Layout& l, const Glyphs& g) {
    int n = l.icon;
    Canvas c(n, n);
    // Margins scale with the icon: at 32 the shield spans x 4 to 27 and y 2 to 30, and the letter
    // gets scale 2.
    int x0 = n / 8, x1 = n - 1 - n / 8, top = n / 16, bottom = n - 1 - n / 32;
    for (int y = top; y <= bottom; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!in_crest(x, y, x0, x1, top, bottom)) continue;
            bool edge = !in_crest(x - 1, y, x0, x1, top, bottom) ||
                        !in_crest(x + 1, y, x0, x1, top, bottom) ||
                        !in_crest(x, y - 1, x0, x1, top, bottom) || !in_crest(x, y + 1, x0, x1, top, bottom);
            c.put(x, y,
                  edge ? uint8_t(C_BRASS + 2)
                       : dithered(C_BRASS, BRASS_N, 0.9 - 0.6 * (y - top) / double(bottom - top), x, y));
        }
    shadowed_text(c, g, "T", n / 2 + 1, top + n / 10, std::max(1, n / 16), uint8_t(C_RED + 8), C_SHADOW);
    return c;
}

// The outline of the painted pixels through pixel corners, clockwise.
std::vector<std::pair<int, int>> trace_outline(const Canvas& c) {
    // Scanning column by column finds the topmost painted pixel of the leftmost column. Nothing is
    // painted above it or to its left, so its upper left corner lies on the outer edge and the
    // walk can set off to the right.
    int sx = -1, sy = -1;
    for (int x = 0; x < c.w && sx < 0; ++x)
        for (int y = 0; y < c.h; ++y)
            if (c.inside(x, y)) {
                sx = x;
                sy = y;
                break;
            }
    if (sx < 0) throw kit::Error("launcher background: nothing is painted");
    // Directions right, down, left, up; the pixels ahead of a corner on the left
    // and on the right of the way on.
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    // Corner (x, y) is the upper left corner of pixel (x, y), so the four pixels around it have x
    // or x - 1 and y or y - 1. The walk keeps the painted side on its right.
    auto ahead_left = [&](int x, int y, int d) {
        switch (d) {
        case 0: return c.inside(x, y - 1);
        case 1: return c.inside(x, y);
        case 2: return c.inside(x - 1, y);
        default: return c.inside(x - 1, y - 1);
        }
    };
    auto ahead_right = [&](int x, int y, int d) {
        switch (d) {
        case 0: return c.inside(x, y);
        case 1: return c.inside(x - 1, y);
        case 2: return c.inside(x - 1, y - 1);
        default: return c.inside(x, y - 1);
        }
    };
    std::vector<std::pair<int, int>> pts{{sx, sy}};
    int x = sx, y = sy, d = 0;
    // There are (w + 1) * (h + 1) corners and four directions, so a walk longer than this would be
    // repeating itself.
    size_t limit = size_t(c.w + 1) * size_t(c.h + 1) * 4;
    for (size_t step = 0; step < limit; ++step) {
        x += dx[d];
        y += dy[d];
        // Turns left if the pixel ahead on the left is painted, goes straight on if just the right
        // one is, and otherwise turns right. Trying left first makes pixels that touch at a corner
        // count as joined. A lone pixel at (3, 5) gives (3,5), (4,5), (4,6), (3,6), (3,5).
        int nd = ahead_left(x, y, d) ? (d + 3) % 4 : ahead_right(x, y, d) ? d : (d + 1) % 4;
        // No other painted pixel touches the start corner, so the first return to it closes the
        // outline.
        if (x == sx && y == sy) {
            pts.push_back({sx, sy});
            return pts;
        }
        // Corners on a straight run are left out, so the table holds a point just where the
        // direction changes.
        if (nd != d) pts.push_back({x, y});
        d = nd;
    }
    throw kit::Error("launcher background: the outline does not close");
}

// The polygon filled by pixel centres (even-odd) must give the painted pixels back.
void check_outline(const Canvas& c, const std::vector<std::pair<int, int>>& pts) {
    for (int y = 0; y < c.h; ++y) {
        // Outline corners have whole coordinates, so a line at half a pixel never meets one and no
        // crossing is counted twice.
        double yc = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            auto [x0, y0] = pts[i];
            auto [x1, y1] = pts[i + 1];
            // Horizontal edges fail the test, so the division cannot be by zero.
            if ((y0 <= yc) != (y1 <= yc)) xs.push_back(x0 + (yc - y0) * (x1 - x0) / double(y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        for (int x = 0; x < c.w; ++x) {
            double xc = x + 0.5;
            // An odd number of crossings to the left means inside: for the lone pixel (3, 5) they
            // lie at 3 and 4, so 3.5 sees one and 4.5 sees two. A hole is enclosed but unpainted
            // and a second part is painted but never traced, so either one disagrees here.
            size_t crossings = size_t(std::count_if(xs.begin(), xs.end(), [&](double v) { return v < xc; }));
            if ((crossings % 2 == 1) != c.inside(x, y))
                throw kit::Error("launcher background: the shape has a hole or a second part at (" +
                                 std::to_string(x) + "," + std::to_string(y) + ")");
        }
    }
}

// The count includes the repeated last point, and the table takes 4 + 8n bytes: 44 for the five
// points of a lone pixel.
std::string outline_table(const std::vector<std::pair<int, int>>& pts) {
    std::string o;
    put32(o, uint32_t(pts.size()));
    for (auto& p : pts) put32(o, uint32_t(int32_t(p.first)));
    for (auto& p : pts) put32(o, uint32_t(int32_t(p.second)));
    return o;
}

// Returns the word after the first match. A missing option, or one standing last without a value,
// gives an empty string, which gen_launcher treats as not given.
std::string arg(const TvkitArgs& a, const char* name) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == name) return a[i + 1];
    return "";
}

// Returns 2 for missing options, 1 when a kit::Error stops the work and 0 on success.
int gen_launcher(const TvkitArgs& args) {
    std::string src = arg(args, "--src"), font = arg(args, "--font"), out = arg(args, "--out");
    if (src.empty() || font.empty() || out.empty()) {
        std::fprintf(stderr,
                     "usage: tvkit gen launcher --src LAUNCHER_SOURCE --font FONT_SOURCE --out DIR\n");
        return 2;
    }
    try {
        Layout l = read_layout(read_source(src));
        Glyphs g = read_glyphs(font);
        std::vector<uint8_t> pal = palette();
        kit::fs::path dir(out);
        Canvas background = draw_background(l, g);
        std::vector<std::pair<int, int>> outline = trace_outline(background);
        // Tracing and checking come before the first write, so a shape with a hole or a second
        // part leaves the output directory as it was.
        check_outline(background, outline);
        kit::write_file_atomic(dir / "130.BMP", bmp(background, pal));
        kit::write_file_atomic(dir / "OUTLINE.TBL", outline_table(outline));
        // Each caption is also the stem of its four file names, with the kind letter appended: a
        // caption PLAY would give PLAYU.BMP, PLAYD.BMP, PLAYF.BMP and PLAYX.BMP. A repeated
        // caption would write the same names again.
        for (const std::string& caption : l.captions)
            for (char kind : {'U', 'D', 'F', 'X'})
                kit::write_file_atomic(dir / (caption + kind + ".BMP"),
                                       bmp(draw_face(l, g, caption, kind), pal));
        kit::write_file_atomic(dir / "128.ICO", ico(draw_icon(l, g), pal));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen launcher: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen launcher", "--src LAUNCHER_SOURCE --font FONT_SOURCE --out DIR", gen_launcher);
