// "gen bar": the war-map screen's bottom bar and what it shows, in the war map's
// palette (datakit/gfx/warmap_palette.txt, colours 128-239 so that every terrain set
// leaves them alone): the clean bar LISTA_0.LZ with the wells of both unit cards, the
// button well and the status line; the button plate LISTA_0B.LZ0; the side pattern
// LISTAPAT.LZ of wide screens; the attack, entrenchment and rank lamps; the state and
// formation badges; the action chooser's tab and icons; the radar's frames; the
// statistics panel; the go-to list's card GU_LISTA.LZ and button strip GOTOLSTA.LZ;
// and a 60 x 50 portrait of every unit type in use, its model drawn large on a
// ground in its side's colours.
#include "datakit/tool/command.h"
#include "datakit/tool/gfx_encode.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"
#include "datakit/tool/unit_models.h"
#include "datakit/tool/war_palette.h"
#include "platform/lzw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using kit::Canvas;

constexpr double PI = 3.14159265358979323846;

enum : int {
    BAR_W = 640,
    BAR_H = 100,
    TOP_ROWS = 20, // over the view: transparent but for the lip and the badge tabs
    LIP_ROW = 16,
    PORTRAIT_W = 60,
    PORTRAIT_H = 50,
    RADAR_W = 78,
    RADAR_H = 76,
    RADAR_FRAMES = 12,
    STAT_W = 408,
    STAT_H = 175,
    ICON = 20,
    BANNER_W = 340, // the mission's end: accomplished or failed
    BANNER_H = 80,
    GLYPH_ROWS = 12, // rows of a glyph of the bundled font
};

// The bar's colours: the metal ramp for its body (16 steps, dark to light) and a few
// named colours of the units' and system ranges.
struct Ink {
    uint8_t metal[16];
    uint8_t khaki[8];
    uint8_t blue_a[16]; // the player's side
    uint8_t red_d[16];  // the other side
    uint8_t grey[6];    // the system greys
    uint8_t lamp_on, lamp_dim, lamp_core, green, green_dark, white, officer, officer_own, red, sky[4];
};

Ink ink_from(const kit::WarPalette& p) {
    Ink k{};
    auto fill = [&](uint8_t* out, int n, const char* ramp) {
        const kit::Ramp& r = p.ramp(ramp);
        for (int i = 0; i < n; ++i) out[i] = uint8_t(r.first + std::min(i * r.count / n, r.count - 1));
    };
    fill(k.metal, 16, "metal");
    fill(k.khaki, 8, "khaki");
    fill(k.blue_a, 16, "side_a");
    fill(k.red_d, 16, "side_d");
    fill(k.grey, 6, "system_grey");
    fill(k.sky, 4, "system_blue");
    k.lamp_on = uint8_t(p.colour("ap_ready"));
    k.lamp_dim = uint8_t(p.colour("ap_spent"));
    k.lamp_core = uint8_t(p.colour("muzzle"));
    k.green = uint8_t(p.colour("strength_ready"));
    k.green_dark = uint8_t(p.colour("strength_spent"));
    k.white = uint8_t(p.colour("unit_white"));
    k.officer = uint8_t(p.colour("officer"));
    k.officer_own = uint8_t(p.colour("officer_own"));
    k.red = uint8_t(p.colour("system_red"));
    return k;
}

// ---- drawing steps ----

// A raised face: light on the top and left, dark on the bottom and right.
void raised(Canvas& c, const Ink& k, int x, int y, int w, int h, int face = 6) {
    c.fill(x, y, w, h, k.metal[face]);
    c.bevel(x, y, w, h, k.metal[face + 4], k.metal[face - 3]);
}
// A sunk well: dark inside, its upper and left edge in shadow, its lower and right
// edge catching the light.
void well(Canvas& c, const Ink& k, int x, int y, int w, int h, int depth = 1) {
    c.fill(x, y, w, h, k.metal[depth]);
    c.bevel(x, y, w, h, k.metal[0], k.metal[9]);
}
void rivet(Canvas& c, const Ink& k, int x, int y) {
    c.put(x, y, k.metal[11]);
    c.put(x + 1, y, k.metal[9]);
    c.put(x, y + 1, k.metal[8]);
    c.put(x + 1, y + 1, k.metal[3]);
}
// A brushed face: the metal ramp dithered in long streaks along the rows.
void brushed(Canvas& c, const Ink& k, int x, int y, int w, int h, double base) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            double streak = 0.04 * std::sin(i * 0.31 + j * 1.7) + 0.03 * std::sin(i * 0.047 + j * 0.9);
            double t = base + streak - 0.10 * double(j - y) / std::max(1, h);
            c.put(i, j, kit::dither(t, k.metal[0], 16, i, j));
        }
}
void line(Canvas& c, double x0, double y0, double x1, double y1, uint8_t colour) {
    int n = int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int s = 0; s <= n; ++s) {
        double t = double(s) / n;
        c.put(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), colour);
    }
}
// A shape given as rows of characters: '#' ink, '+' the second ink, other none.
void stamp(Canvas& c, int x, int y, const std::vector<std::string>& rows, uint8_t a, uint8_t b = 0) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i) {
            if (rows[j][i] == '#') c.put(x + int(i), y + int(j), a);
            if (rows[j][i] == '+' && b) c.put(x + int(i), y + int(j), b);
        }
}

// The small signs beside the card's values: infantry, vehicles, aircraft, defence.
const std::vector<std::string> SIGN_INFANTRY = {
    "..##...", "..##...", ".####..", "#.##.#.", "#.##.#.", "..##...", ".#..#..", ".#..#..", "#....#.",
};
const std::vector<std::string> SIGN_VEHICLE = {
    "......##.........", ".....##########..", "..###########....", "################.",
    "#++++++++++++++#.", ".#+#+#+#+#+#+#+#.", "..##############.",
};
const std::vector<std::string> SIGN_AIRCRAFT = {
    "........#.........", "........##........", "#.......###.......", "##################",
    "#...#####++++####.", "........###.......", "........##........", "........#.........",
};
const std::vector<std::string> SIGN_SHIELD = {
    "###########", "#+++++++++#", "#+++###+++#", "#++#####++#", ".#+#####+#.",
    ".#++###++#.", "..#+++++#..", "...#+++#...", "....###....",
};

// ---- the clean bar ----

// Where a card's parts lie, x counted from the card's offset (0 left, 336 right);
// the portrait, its badge, the rank pips and the experience bar are absolute.
struct CardPlaces {
    int x;          // 0 or 336
    int portrait_x; // 1 or 579
    int pips_x;     // 1 or 580
    int exp_x;      // 5 or 584
    int tab_x;      // the state badges' tab over the view
};
constexpr CardPlaces LEFT_CARD = {0, 1, 1, 5, 8};
constexpr CardPlaces RIGHT_CARD = {336, 579, 580, 584, 588};

void draw_card_wells(Canvas& c, const Ink& k, const CardPlaces& p) {
    const int X = p.x;
    // The state badges' tab: two 10 x 10 badges at 5 rows from the top.
    raised(c, k, p.tab_x, 2, 45, LIP_ROW + 2, 6);
    well(c, k, p.tab_x + 3, 4, 39, 12, 1);
    // Portrait, rank pips, experience.
    well(c, k, p.portrait_x - 1, 22, PORTRAIT_W + 2, PORTRAIT_H + 2, 0);
    well(c, k, p.exp_x - 1, 76, 54, 4, 0);
    for (int row = 0; row < 2; ++row)
        for (int j = 0; j < 6; ++j) well(c, k, p.pips_x + 10 * j, 81 + 9 * row, 9, 9, 2);
    // Morale, action points, attacks left: three upright wells.
    well(c, k, X + 72, 34, 8, 50, 0);
    well(c, k, X + 80, 25, 8, 47, 0);
    well(c, k, X + 87, 21, 6, 37, 1);
    // Entrenchment sockets along an arc.
    const int arc[6][2] = {{97, 79}, {102, 77}, {106, 73}, {108, 68}, {109, 63}, {109, 58}};
    for (const auto& a : arc) well(c, k, X + a[0] - 1, a[1] - 1, 6, 6, 1);
    // The name plate, the strength bar and its three figures.
    well(c, k, X + 94, 24, 139, 17, 1);
    well(c, k, X + 117, 53, 114, 9, 0);
    for (int f = 0; f < 3; ++f) well(c, k, X + 131 + 36 * f, 60, 19, 14, 1);
    // The attack and defence values with their signs.
    struct Value {
        int x, w;
        const std::vector<std::string>* sign;
        int sign_x, sign_y;
    };
    const Value values[4] = {{98, 26, &SIGN_INFANTRY, 100, 86},
                             {125, 35, &SIGN_VEHICLE, 127, 87},
                             {160, 36, &SIGN_AIRCRAFT, 161, 86},
                             {202, 29, &SIGN_SHIELD, 203, 86}};
    for (const Value& v : values) {
        well(c, k, X + v.x, 83, v.w, 15, 2);
        stamp(c, X + v.sign_x, v.sign_y, *v.sign, k.metal[11], k.metal[6]);
    }
}

Canvas clean_bar(const Ink& k) {
    Canvas c(BAR_W, BAR_H, 0);
    // The body, and a lip whose top edge catches the light three rows over the view.
    brushed(c, k, 0, LIP_ROW, BAR_W, BAR_H - LIP_ROW, 0.44);
    for (int x = 0; x < BAR_W; ++x) {
        c.put(x, LIP_ROW, k.metal[12]);
        c.put(x, LIP_ROW + 1, k.metal[9]);
        c.put(x, TOP_ROWS - 1, k.metal[4]);
        c.put(x, BAR_H - 1, k.metal[1]);
    }
    // The grooves between the three parts.
    for (int y = TOP_ROWS; y < BAR_H - 1; ++y) {
        c.put(233, y, k.metal[1]);
        c.put(234, y, k.metal[10]);
        c.put(406, y, k.metal[1]);
        c.put(407, y, k.metal[10]);
    }
    draw_card_wells(c, k, LEFT_CARD);
    draw_card_wells(c, k, RIGHT_CARD);
    // The middle: the well of the four panel buttons and the status line's strip.
    well(c, k, 242, 23, 149, 35, 2);
    well(c, k, 236, 76, 169, 23, 0);
    for (int x : {238, 401})
        for (int y : {62, 70}) rivet(c, k, x, y);
    return c;
}

// The bar of the other side's turn: the clean bar with the middle's buttons and
// status line under one sunken plate that names whose turn it is, in the other
// side's red, so a glance at the bar tells that the player waits.
Canvas other_side_bar(const Ink& k, const kit::Glyphs& g) {
    Canvas c = clean_bar(k);
    well(c, k, 242, 23, 149, 76, 2);
    c.fill(245, 26, 143, 70, k.metal[1]);
    kit::draw_title(c, g, "ENEMY", 242, 149, 34, 2, k.red, k.metal[0]);
    kit::draw_title(c, g, "TURN", 242, 149, 34 + GLYPH_ROWS * 2 + 6, 2, k.red, k.metal[0]);
    return c;
}

// The button plate: eight buttons of 35 x 29 at (5, 1), (41, 1), (77, 1), (126, 1)
// and 34 rows lower, on a raised plate with a groove before the fourth column.
Canvas button_plate(const Ink& k) {
    Canvas c(160, 68, 0);
    raised(c, k, 0, 0, 160, 68, 7);
    for (int y = 2; y < 66; ++y) {
        c.put(117, y, k.metal[2]);
        c.put(118, y, k.metal[11]);
    }
    for (int row = 0; row < 2; ++row)
        for (int x : {4, 40, 76, 125}) well(c, k, x, row * 34, 37, 31, 1);
    for (int y : {8, 30, 52}) rivet(c, k, 120, y);
    return c;
}

// The wide screens' sides: the bar's body and lip, with a rivet and a rib each 32
// pixels, so that it repeats seamlessly.
Canvas side_pattern(const Ink& k) {
    Canvas c(32, BAR_H, 0);
    brushed(c, k, 0, LIP_ROW, 32, BAR_H - LIP_ROW, 0.40);
    for (int x = 0; x < 32; ++x) {
        c.put(x, LIP_ROW, k.metal[12]);
        c.put(x, LIP_ROW + 1, k.metal[9]);
        c.put(x, TOP_ROWS - 1, k.metal[4]);
        c.put(x, BAR_H - 1, k.metal[1]);
        c.put(x, 58, k.metal[2]);
        c.put(x, 59, k.metal[10]);
    }
    rivet(c, k, 15, 36);
    rivet(c, k, 15, 78);
    return c;
}

// ---- lamps and badges ----

Canvas lamp(uint8_t rim, uint8_t body, uint8_t core) {
    Canvas c(4, 4, body);
    for (int i : {0, 3})
        for (int j : {0, 3}) c.put(i, j, rim);
    c.put(1, 1, core);
    return c;
}

Canvas rank_pip(const Ink& k) {
    Canvas c(9, 9, 0);
    stamp(c, 0, 0,
          {"....#....", "...#+#...", "..#+++#..", "##+++++##", ".#+++++#.", "..#+++#..", ".#+#.#+#.",
           ".##...##.", "#.......#"},
          k.officer_own, k.officer);
    return c;
}

// Formation badges: one, two and three chevrons on a dark shield.
Canvas formation_badge(const Ink& k, int level) {
    Canvas c(10, 10, k.metal[1]);
    c.bevel(0, 0, 10, 10, k.metal[8], k.metal[0]);
    for (int n = 0; n < level; ++n) {
        int y = 2 + 3 * n - (level - 1);
        for (int i = 0; i < 4; ++i) {
            c.put(1 + i, y + i / 2 + 1, k.officer);
            c.put(8 - i, y + i / 2 + 1, k.officer);
        }
    }
    return c;
}

Canvas paralysed_badge(const Ink& k) {
    Canvas c(10, 10, k.metal[1]);
    c.bevel(0, 0, 10, 10, k.metal[8], k.metal[0]);
    stamp(c, 1, 1,
          {"....##..", "...##...", "..##....", ".######.", "....##..", "...##...", "..##....", ".#......"},
          k.lamp_on);
    return c;
}

Canvas frost_badge(const Ink& k) {
    Canvas c(10, 10, k.metal[1]);
    c.bevel(0, 0, 10, 10, k.metal[8], k.metal[0]);
    stamp(c, 1, 1,
          {"...##...", ".#.##.#.", "..####..", "########", "########", "..####..", ".#.##.#.", "...##..."},
          k.white, k.blue_a[12]);
    return c;
}

// ---- the action chooser ----

Canvas chooser_tab(const Ink& k) {
    Canvas c(60, 45, 0);
    raised(c, k, 0, 0, 60, 45, 7);
    well(c, k, 5, 3, 22, 22, 0);
    well(c, k, 33, 3, 22, 22, 0);
    well(c, k, 4, 29, 52, 13, 1);
    return c;
}

// Twenty by twenty: a sign in light on a dark ground.
Canvas action_icon(const Ink& k, const std::string& which) {
    Canvas c(ICON, ICON, k.metal[2]);
    const uint8_t hi = k.metal[14], mid = k.metal[10];
    if (which == "I_MOVE") { // an arrow ahead along a track
        for (int x = 2; x < 18; x += 3) c.fill(x, 15, 2, 2, mid);
        c.fill(3, 8, 9, 3, hi);
        for (int i = 0; i < 6; ++i) line(c, 11 + i, 3 + i, 11 + i, 15 - i, hi);
    } else if (which == "I_SELECT") { // the pointer's arrow
        for (int j = 0; j < 13; ++j) line(c, 5, 3 + j, 5 + j * 0.7, 3 + j, hi);
        line(c, 9, 13, 13, 18, hi);
        line(c, 10, 13, 14, 18, hi);
    } else if (which == "I_ATTACK") { // a crosshair
        for (int a = 0; a < 360; a += 4) {
            double r = a * PI / 180;
            c.put(int(std::lround(10 + 6.5 * std::cos(r))), int(std::lround(10 + 6.5 * std::sin(r))), k.red);
        }
        line(c, 10, 1, 10, 7, hi);
        line(c, 10, 13, 10, 19, hi);
        line(c, 1, 10, 7, 10, hi);
        line(c, 13, 10, 19, 10, hi);
        c.put(10, 10, k.red);
    } else if (which == "I_LOWER") { // down to the ground
        c.fill(2, 16, 16, 2, mid);
        c.fill(8, 2, 4, 7, hi);
        for (int i = 0; i < 6; ++i) line(c, 4 + i, 9 + i, 15 - i, 9 + i, hi);
    } else if (which == "I_UPPER") { // up into the air
        c.fill(2, 16, 16, 2, mid);
        c.fill(8, 9, 4, 7, hi);
        for (int i = 0; i < 6; ++i) line(c, 4 + i, 8 - i, 15 - i, 8 - i, hi);
    }
    c.bevel(0, 0, ICON, ICON, k.metal[0], k.metal[7]);
    return c;
}

// ---- the radar ----

// A scope under a bezel: rings and a cross, the beam sweeping one twelfth of a turn a
// frame with its fading trail, and three contacts that glow as it passes them.
Canvas radar_frame(const Ink& k, int frame) {
    Canvas c(RADAR_W, RADAR_H, 0);
    brushed(c, k, 0, 0, RADAR_W, RADAR_H, 0.45);
    c.bevel(0, 0, RADAR_W, RADAR_H, k.metal[11], k.metal[2]);
    const double cx = 38.5, cy = 37.5, r = 33;
    const double beam = 2 * PI * frame / double(RADAR_FRAMES) - PI / 2;
    const double contacts[3][2] = {{0.6, 14}, {2.3, 24}, {4.4, 19}};
    for (int y = 0; y < RADAR_H; ++y)
        for (int x = 0; x < RADAR_W; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d > r + 2.5) continue;
            if (d > r) {
                c.put(x, y, d > r + 1.2 ? k.metal[1] : k.metal[12]);
                continue;
            }
            uint8_t px = k.metal[0];
            // How far behind the beam this point lies, 0 .. 2 pi.
            double behind = std::fmod(beam - std::atan2(dy, dx) + 8 * PI, 2 * PI);
            if (behind < 0.55) px = k.green_dark;
            bool ring = std::fabs(d - 11) < 0.5 || std::fabs(d - 22) < 0.5 || std::fabs(d - 32.5) < 0.5;
            if (ring || std::fabs(dx) < 0.5 || std::fabs(dy) < 0.5)
                px = behind < 0.55 ? k.green : k.green_dark;
            if (behind < 0.09) px = k.green;
            for (const auto& ct : contacts) {
                double ax = cx + ct[1] * std::cos(ct[0]), ay = cy + ct[1] * std::sin(ct[0]);
                double cd = std::hypot(x + 0.5 - ax, y + 0.5 - ay);
                double since = std::fmod(beam - ct[0] + 8 * PI, 2 * PI);
                if (cd < 1.6 && since < 3.2) px = since < 1.6 ? k.lamp_core : k.green;
            }
            c.put(x, y, px);
        }
    return c;
}

// ---- the statistics panel ----

// Headings at (112, 27) and (250, 27), 132 wide; rows from 51, 78, 106 and 134 with
// their labels at x 27 and the figures centred in 114 from x 121 and 258: the texts
// in colours 136 and 142 of the player's ramp, on its darkest blues.
Canvas stats_panel(const Ink& k) {
    Canvas c(STAT_W, STAT_H, 0);
    raised(c, k, 0, 0, STAT_W, STAT_H, 6);
    c.bevel(1, 1, STAT_W - 2, STAT_H - 2, k.metal[12], k.metal[2]);
    c.fill(8, 8, STAT_W - 16, STAT_H - 16, k.blue_a[1]);
    c.bevel(8, 8, STAT_W - 16, STAT_H - 16, k.metal[1], k.metal[10]);
    c.fill(10, 22, STAT_W - 20, 22, k.blue_a[0]);
    for (int row = 0; row < 4; ++row) {
        int y = 47 + row * 28 - (row == 3 ? 1 : 0);
        c.fill(10, y, STAT_W - 20, 20, row % 2 ? k.blue_a[2] : k.blue_a[1]);
    }
    for (int x : {110, 248})
        for (int y = 22; y < STAT_H - 12; ++y) c.put(x, y, k.blue_a[4]);
    for (int x : {14, STAT_W - 16})
        for (int y : {14, STAT_H - 16}) rivet(c, k, x, y);
    return c;
}

// ---- the mission's end ----

// The plate shown across the screen's top when a mission ends: brushed metal with
// rivets, the words in large letters, transparent around its rounded corners.
Canvas mission_banner(const Ink& k, const kit::Glyphs& g, const std::string& words, uint8_t ink) {
    Canvas c(BANNER_W, BANNER_H, 0);
    raised(c, k, 0, 0, BANNER_W, BANNER_H, 6);
    c.bevel(1, 1, BANNER_W - 2, BANNER_H - 2, k.metal[12], k.metal[2]);
    c.fill(10, 10, BANNER_W - 20, BANNER_H - 20, k.metal[2]);
    c.bevel(10, 10, BANNER_W - 20, BANNER_H - 20, k.metal[1], k.metal[10]);
    for (int x : {5, BANNER_W - 7})
        for (int y : {5, BANNER_H - 7}) rivet(c, k, x, y);
    for (int x : {0, BANNER_W - 1})
        for (int y : {0, BANNER_H - 1}) c.put(x, y, 0);
    int scale = 3;
    while (scale > 1 && kit::text_width(g, words, scale) > BANNER_W - 32) --scale;
    kit::draw_title(c, g, words, 10, BANNER_W - 20, (BANNER_H - GLYPH_ROWS * scale) / 2, scale, ink,
                    k.metal[0]);
    return c;
}

// ---- the go-to list ----

// A unit's card, 145 x 78: the name plate along the top, the upright wells of the
// morale, action-point and strength bars (41 rows from row 24), the column of the
// attack lamps, the three strength figures, the portrait's well at (82, 24) and the
// rank pips' strip along the bottom.
Canvas goto_card(const Ink& k) {
    Canvas c(145, 78, 0);
    raised(c, k, 0, 0, 145, 78, 6);
    c.bevel(1, 1, 143, 76, k.metal[12], k.metal[2]);
    well(c, k, 2, 2, 141, 16, 1);
    for (int x : {3, 27, 51}) well(c, k, x, 23, 8, 43, 0);
    well(c, k, 35, 18, 6, 36, 1);
    for (int y : {21, 36, 51}) well(c, k, 59, y, 20, 14, 1);
    well(c, k, 81, 23, 62, 52, 0);
    well(c, k, 3, 65, 77, 11, 2); // pips of ranks 9 to 11 reach over the portrait's foot
    return c;
}

// The strip over the middle of the bar, 176 x 91: a raised plate with the wells of
// the three buttons (35 x 29 at x 13, 49 and 121, y 17) and the caption's strip at
// row 68.
Canvas goto_strip(const Ink& k) {
    Canvas c(176, 91, 0);
    brushed(c, k, 0, 0, 176, 91, 0.44);
    c.bevel(0, 0, 176, 91, k.metal[12], k.metal[1]);
    c.bevel(1, 1, 174, 89, k.metal[9], k.metal[3]);
    for (int x : {13, 49, 121}) well(c, k, x - 1, 16, 37, 31, 1);
    for (int y = 18; y < 46; ++y) {
        c.put(102, y, k.metal[2]);
        c.put(103, y, k.metal[11]);
    }
    well(c, k, 6, 64, 164, 19, 0);
    for (int x : {5, 169})
        for (int y : {6, 53}) rivet(c, k, x, y);
    return c;
}

// ---- portraits ----

struct TypeRow {
    std::string graphics, turret, portrait;
    int class_bits = 0;
};

std::vector<TypeRow> used_types(const std::string& csv) {
    std::vector<TypeRow> out;
    for (kit::CsvRow& row : kit::read_csv_rows(csv)) {
        if (row["used"] != "1" || row["portrait"].empty()) continue;
        out.push_back(
            {row["graphics"], row["turret_graphics"], row["portrait"], std::stoi(row["class_bits"])});
    }
    return out;
}

// The unit large on a ground of its side's colours: sky above a horizon, field
// below, the model seen from its front left, framed in the card's dark well.
Canvas portrait(const Ink& k, const kit::WarPalette& pal, const kit::UnitModels& models, const TypeRow& t) {
    Canvas c(PORTRAIT_W, PORTRAIT_H, 0);
    const kit::UnitModel& m = models.models.at(t.graphics);
    const uint8_t* side = m.side == 'D' ? k.red_d : k.blue_a;
    for (int y = 0; y < PORTRAIT_H; ++y)
        for (int x = 0; x < PORTRAIT_W; ++x) {
            if (y < 31) // the side's colour, darkest at the top
                c.put(x, y, kit::dither(0.08 + 0.32 * y / 31.0, side[0], 16, x, y));
            else
                c.put(x, y, kit::dither(0.15 + 0.45 * (y - 31) / 19.0, k.khaki[0], 8, x, y));
        }
    const kit::UnitModel* turret = t.turret.empty() ? nullptr : &models.models.at(t.turret);
    const bool figure = m.kind == "figure", plane = m.kind == "plane";
    const double scale = figure ? 1.3 : plane ? 1.6 : 1.35;
    iso::Picture pic = kit::unit_portrait(pal, models, m, turret, 5, scale, PORTRAIT_W, PORTRAIT_H, 30,
                                          figure  ? 45
                                          : plane ? 30
                                                  : 38,
                                          figure ? 3 : 1);
    for (int y = 0; y < PORTRAIT_H; ++y)
        for (int x = 0; x < PORTRAIT_W; ++x)
            if (pic.at(x, y) != 0) c.put(x, y, pic.at(x, y));
    c.bevel(0, 0, PORTRAIT_W, PORTRAIT_H, k.metal[3], k.metal[0]);
    return c;
}

// ---- files ----

using Bytes = std::vector<uint8_t>;

Bytes raw(const Canvas& c) {
    return Bytes(c.px.begin(), c.px.end());
}
Bytes runs(const Canvas& c) {
    return gfx_encode_runs(c.px.data(), c.w, c.h);
}
// ".LZ0" entries are kept packed in memory, so the entry holds the packed block.
Bytes packed(const Bytes& in) {
    Bytes out(lzw_pack_bound(uint32_t(in.size())));
    int32_t n = lzw_pack(in.data(), out.data(), uint32_t(in.size()), uint32_t(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::string arg(const TvkitArgs& a, const char* name) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == name) return a[i + 1];
    return "";
}

int gen_bar(const TvkitArgs& a) {
    const std::string palette = arg(a, "--palette"), out = arg(a, "--out"), csv = arg(a, "--csv"),
                      models_path = arg(a, "--models"), font = arg(a, "--font");
    if (palette.empty() || out.empty() || csv.empty() || models_path.empty() || font.empty()) {
        std::fprintf(stderr, "gen bar: --palette, --csv, --models, --font and --out are required\n");
        return 2;
    }
    try {
        const kit::WarPalette pal = kit::war_palette_read(palette);
        const kit::UnitModels models = kit::unit_models_read(models_path);
        const Ink k = ink_from(pal);
        std::vector<std::pair<std::string, Bytes>> files;
        files.push_back({"LISTA_0.LZ", raw(clean_bar(k))});
        files.push_back({"LISTA_1.LZ", raw(other_side_bar(k, kit::read_glyphs(font)))});
        files.push_back({"LISTA_0B.LZ0", packed(raw(button_plate(k)))});
        files.push_back({"LISTAPAT.LZ", raw(side_pattern(k))});
        files.push_back({"ULED_ON.LZ", raw(lamp(k.lamp_dim, k.lamp_on, k.lamp_core))});
        files.push_back({"ULED_OFF.LZ", raw(lamp(k.metal[0], k.metal[3], k.metal[5]))});
        files.push_back({"ZLED_ON.LZ", raw(lamp(k.green_dark, k.green, k.white))});
        files.push_back({"LEV_GFK.LZ", raw(rank_pip(k))});
        for (int level = 1; level <= 3; ++level)
            files.push_back(
                {"WM_FORM" + std::to_string(level - 1) + ".ICO", runs(formation_badge(k, level))});
        files.push_back({"PARALIZ.ICO", runs(paralysed_badge(k))});
        files.push_back({"MRAZIK.ICO", runs(frost_badge(k))});
        files.push_back({"I_TAB", raw(chooser_tab(k))});
        for (const char* icon : {"I_MOVE", "I_SELECT", "I_ATTACK", "I_LOWER", "I_UPPER"})
            files.push_back({icon, raw(action_icon(k, icon))});
        for (int f = 0; f < RADAR_FRAMES; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "RAD%02d.LZ", f);
            files.push_back({name, raw(radar_frame(k, f))});
        }
        files.push_back({"WM_STAT.LZ", raw(stats_panel(k))});
        const kit::Glyphs glyphs = kit::read_glyphs(font);
        files.push_back({"M_ACCOMP.LZ", raw(mission_banner(k, glyphs, "MISSION ACCOMPLISHED", k.officer))});
        files.push_back({"M_FAILED.LZ", raw(mission_banner(k, glyphs, "MISSION FAILED", k.red))});
        files.push_back({"GU_LISTA.LZ", raw(goto_card(k))});
        files.push_back({"GOTOLSTA.LZ", raw(goto_strip(k))});
        std::set<std::string> done;
        for (const TypeRow& t : used_types(csv))
            if (done.insert(t.portrait).second)
                files.push_back({t.portrait + ".LZ", raw(portrait(k, pal, models, t))});
        for (const auto& [name, data] : files)
            kit::write_file_atomic(out + "/" + name, std::string(data.begin(), data.end()));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "gen bar: %s\n", e.what());
        return 1;
    } catch (const std::out_of_range&) {
        std::fprintf(stderr, "gen bar: a unit type names a model that models.txt lacks\n");
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen bar", "--palette FILE --csv FILE --models FILE --font FILE --out DIR", gen_bar);
