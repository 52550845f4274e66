// "gen pages": the pictures of the hierarchy, research, production and options screens:
// their frames, their pages with the wells and sockets the game writes into, the
// research bar and button block, the hierarchy's markers (kept packed, colour 0
// clear), the lists' scroll-bar pictures, and the two screens' own palettes
// (_RSEARCH.PAL and _HIERAR.PAL, colours 128-191); the options screen's page with the
// wells of its slots, sliders and boxes, its knob and its turning icon (OPTNS.CNM)
// in _OPTIONS.PAL. The rest draws in the shared colours 0-127 (_SHARED1.PAL and
// _SHARED2.PAL).
#include "datakit/tool/drawing_command.h"
#include "datakit/tool/gfx_encode.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"
#include "datakit/tool/steel_art.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int CONTENT_X = 6;
constexpr int CONTENT_W = 569;
constexpr int CONTENT_H = 464;

// The shared colours (picture_kit.h's title palette, which _SHARED1.PAL and
// _SHARED2.PAL take their entries from).
enum : uint8_t {
    GREY = kit::STEEL_GREY,
    SKY = kit::TITLE_SKY, // 64 shades
    TEXT = kit::TITLE_TEXT,
    LABEL = kit::TITLE_LABEL,
};

// These pages' wells darken by a quarter from top to bottom.
void well(kit::Canvas& c, int x, int y, int w, int h) {
    kit::steel_well(c, x, y, w, h, 0.25);
}

// A raised plate with a caption.
void plate(kit::Canvas& c, const kit::Glyphs& g, int x, int y, int w, int h, const std::string& caption) {
    kit::steel_fill(c, x, y, w, h, 0.45);
    c.bevel(x, y, w, h, GREY + 12, GREY + 3);
    if (!caption.empty()) kit::draw_title(c, g, caption, x, w, y + (h - 12) / 2, 1, TEXT, GREY + 1);
}

// ---- the production screen ----

// Places in the page (the screen's less (6, 8)).
constexpr int MAP_X = 90, MAP_Y = 9, MAP_W = 379, MAP_H = 259;
constexpr int CELL_X = 83, CELL_Y = 329, CELL_W = 25, CELL_H = 20, CELLS = 16;
constexpr int TOTAL_X = 257, TOTAL_Y = 376, TOTAL_W = 52, TOTAL_H = 18;
constexpr int RESEARCH_X = 158, MONEY_X = 334, FIGURE_Y = 402, FIGURE_W = 66, FIGURE_H = 20;
constexpr int BAR_X = 243, BAR_Y = 412, BAR_W = 71, BAR_H = 20;
constexpr int RAISE_X = 224, LOWER_X = 317, BUTTON_Y = 414, BUTTON_W = 16;

// The sea around the held territories: the territories not held show it.
void sea(kit::Canvas& c) {
    for (int y = 0; y < MAP_H; ++y)
        for (int x = 0; x < MAP_W; ++x) {
            double wave = 0.5 + 0.5 * std::sin((x + 2 * y) / 9.0) * std::sin(y / 13.0);
            uint8_t colour = kit::dither(0.18 + 0.12 * wave + 0.15 * y / MAP_H, SKY, 24, x, y);
            if (x % 40 == 20 || y % 40 == 20) colour = uint8_t(SKY + 10);
            c.put(MAP_X + x, MAP_Y + y, colour);
        }
    c.bevel(MAP_X - 2, MAP_Y - 2, MAP_W + 4, MAP_H + 4, GREY + 2, GREY + 12, 2);
}

kit::Canvas factory_page(const kit::Glyphs& g) {
    kit::Canvas c = kit::steel_page(CONTENT_W, CONTENT_H);
    // Smokestacks on the two sides of the map, the factory's sign.
    for (int side : {0, 1}) {
        int x0 = side == 0 ? 22 : CONTENT_W - 68;
        for (int k = 0; k < 3; ++k) {
            int sx = x0 + 16 * k, top = 60 + 30 * k;
            for (int y = top; y < 250; ++y)
                for (int x = sx; x < sx + 10; ++x)
                    c.put(x, y, kit::steel_grey(0.55 - 0.3 * (x - sx) / 10.0, x, y));
            for (int x = sx - 1; x < sx + 11; ++x) c.put(x, top, GREY + 13);
            for (int j = 0; j < 6; ++j)
                for (int i = -3 - j; i <= 3 + j; ++i)
                    if ((i * i + j) % 3 != 0)
                        c.put(sx + 5 + i + j, top - 8 - 6 * j, uint8_t(GREY + 9 + j % 3));
        }
        plate(c, g, x0 - 8, 252, 62, 16, "");
    }
    sea(c);
    plate(c, g, CELL_X - 8, CELL_Y - 26, CELL_W * CELLS + 16, 20, "Production of the territories");
    kit::steel_fill(c, CELL_X - 4, CELL_Y - 4, CELL_W * CELLS + 8, CELL_H + 8, 0.22);
    for (int i = 0; i < CELLS; ++i) well(c, CELL_X + CELL_W * i, CELL_Y, CELL_W, CELL_H);
    kit::draw_text(c, g, "Total", TOTAL_X - 46, TOTAL_Y + 3, 1, LABEL);
    well(c, TOTAL_X, TOTAL_Y, TOTAL_W, TOTAL_H);
    for (int x : {RESEARCH_X, MONEY_X}) {
        plate(c, g, x, FIGURE_Y, FIGURE_W, FIGURE_H, "");
        well(c, x, FIGURE_Y + FIGURE_H, FIGURE_W, FIGURE_H);
    }
    // The share bar between the two buttons: research on its left, money on its right.
    kit::steel_fill(c, RAISE_X - 4, BUTTON_Y - 6, LOWER_X + BUTTON_W - RAISE_X + 8, 28, 0.2);
    well(c, BAR_X, BAR_Y, BAR_W, BAR_H);
    for (int x = BAR_X + 2; x < BAR_X + BAR_W - 2; x += 7) c.put(x, BAR_Y + BAR_H - 2, GREY + 8);
    return c;
}

// ---- the research screen ----

// The screen's own colours (_RSEARCH.PAL, 128-191): an amber ramp for the progress
// bar and a teal one for the laboratory's glass.
enum : uint8_t { AMBER = kit::STEEL_OWN_LOW, TEAL = kit::STEEL_OWN_HIGH };
constexpr kit::SteelRamp AMBER_RAMP{60, 24, 0, 255, 224, 120}, TEAL_RAMP{4, 30, 34, 150, 240, 230};

// Places in the research panel (the screen's less (6, 8)).
constexpr int PANEL_W = 406, PANEL_H = 464;
struct Place {
    int x, y, w, h;
};
constexpr Place R_CURRENT_NAME{23, 0, 230, 20};
constexpr Place R_BAR{9, 26, 260, 16};
constexpr Place R_CURRENT_TEXT{12, 62, 360, 134};
constexpr Place R_ABANDON{297, 216, 70, 28};
constexpr Place R_FOCUS_NAME{23, 230, 230, 20};
constexpr Place R_FOCUS_TEXT{12, 274, 360, 134};
constexpr Place R_BLOCK{271, 423, 120, 40};

void well(kit::Canvas& c, const Place& p) {
    well(c, p.x, p.y, p.w, p.h);
}

// A round flask of teal glass, the laboratory's sign: a neck and a bulb half full.
void flask(kit::Canvas& c, int cx, int bottom, int r) {
    int cy = bottom - r;
    for (int y = cy - r; y <= bottom; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 > r * r) continue;
            bool edge = d2 > (r - 1) * (r - 1);
            double t = y > cy ? 0.55 + 0.3 * double(cx + r - x) / (2 * r) : 0.1;
            c.put(x, y, edge ? uint8_t(TEAL + 26) : kit::dither(t, TEAL, 24, x, y));
        }
    for (int y = cy - r - 12; y < cy - r + 1; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x)
            c.put(x, y, (x == cx - 3 || x == cx + 3) ? uint8_t(TEAL + 26) : kit::dither(0.1, TEAL, 24, x, y));
    for (int x = cx - 5; x <= cx + 5; ++x) c.put(x, cy - r - 12, uint8_t(TEAL + 28));
}

kit::Canvas research_page(const kit::Glyphs& g) {
    kit::Canvas c = kit::steel_page(PANEL_W, PANEL_H);
    kit::draw_text(c, g, "Current research", R_CURRENT_NAME.x + R_CURRENT_NAME.w + 12, 4, 1, LABEL);
    well(c, R_CURRENT_NAME);
    well(c, R_BAR);
    well(c, R_CURRENT_TEXT);
    well(c, R_ABANDON.x - 2, R_ABANDON.y - 2, R_ABANDON.w + 4, R_ABANDON.h + 4);
    kit::draw_text(c, g, "Chosen in the list", R_FOCUS_NAME.x + 2, R_FOCUS_NAME.y - 16, 1, LABEL);
    well(c, R_FOCUS_NAME);
    well(c, R_FOCUS_TEXT);
    for (int k = 0; k < 4; ++k) flask(c, 40 + 56 * k, 452 - 2 * k, 16 - 2 * k);
    return c;
}

// The choose button's block: a plate with a socket for the button at (27, 5).
kit::Canvas research_block() {
    kit::Canvas c(R_BLOCK.w, R_BLOCK.h);
    kit::steel_fill(c, 0, 0, R_BLOCK.w, R_BLOCK.h, 0.42);
    c.bevel(0, 0, R_BLOCK.w, R_BLOCK.h, GREY + 12, GREY + 3);
    well(c, 25, 3, 74, 32);
    for (int x : {6, R_BLOCK.w - 8})
        for (int y : {6, R_BLOCK.h - 8}) kit::steel_rivet(c, x, y);
    return c;
}

// The progress bar: amber, brighter to the right, with a scale every 26 pixels.
kit::Canvas research_bar() {
    kit::Canvas c(R_BAR.w, R_BAR.h);
    for (int y = 0; y < R_BAR.h; ++y)
        for (int x = 0; x < R_BAR.w; ++x) {
            double t = 0.25 + 0.6 * x / R_BAR.w + 0.15 * (1.0 - std::abs(y - 5) / 8.0);
            c.put(x, y, kit::dither(std::min(t, 1.0), AMBER, 32, x, y));
        }
    for (int x = 26; x < R_BAR.w; x += 26)
        for (int y = 0; y < 4; ++y) c.put(x, y, uint8_t(AMBER + 4));
    return c;
}

// ---- the lists' scroll bars ----

constexpr int LIST_BOX_W = 163, LIST_BOX_H = 473, SCROLL_W = 22, ARROW_H = 28, THUMB_W = 16;

// A list's background: a dark well for the rows and a groove for the thumb.
kit::Canvas list_background() {
    kit::Canvas c(LIST_BOX_W, LIST_BOX_H);
    for (int y = 0; y < LIST_BOX_H; ++y)
        for (int x = 0; x < LIST_BOX_W; ++x)
            c.put(x, y, kit::steel_night(0.12 + 0.08 * kit::steel_grain(x, y), x, y));
    c.bevel(0, 0, LIST_BOX_W - SCROLL_W, LIST_BOX_H, GREY + 2, GREY + 11);
    kit::steel_fill(c, LIST_BOX_W - SCROLL_W, 0, SCROLL_W, LIST_BOX_H, 0.28);
    for (int y = ARROW_H; y < LIST_BOX_H - ARROW_H; ++y) {
        int x0 = LIST_BOX_W - SCROLL_W + (SCROLL_W - THUMB_W) / 2;
        for (int x = x0; x < x0 + THUMB_W; ++x) c.put(x, y, kit::steel_night(0.05, x, y));
    }
    return c;
}

// The thumb: as long as the track; the list takes its top and its last 4 rows.
kit::Canvas list_thumb() {
    int track = LIST_BOX_H - 2 * ARROW_H;
    kit::Canvas c(THUMB_W, track);
    kit::steel_fill(c, 0, 0, THUMB_W, track, 0.6);
    c.bevel(0, 0, THUMB_W, track, GREY + 14, GREY + 4);
    c.bevel(0, track - 4, THUMB_W, 4, GREY + 14, GREY + 4);
    for (int y = 2; y < track - 4; y += 3) c.put(THUMB_W / 2, y, GREY + 6);
    return c;
}

kit::Canvas list_arrow(bool up) {
    kit::Canvas c(SCROLL_W, ARROW_H);
    kit::steel_fill(c, 0, 0, SCROLL_W, ARROW_H, 0.5);
    c.bevel(0, 0, SCROLL_W, ARROW_H, GREY + 14, GREY + 3);
    for (int j = 0; j < 7; ++j)
        for (int i = -j; i <= j; ++i) {
            int y = up ? 10 + j : 17 - j;
            c.put(SCROLL_W / 2 + i, y, TEXT);
        }
    return c;
}

// ---- the hierarchy screen ----

// Its own colours (_HIERAR.PAL, 128-191): a green glow for the active commands and
// a gold one for the command whose officer's unit is being chosen.
enum : uint8_t { GLOW = kit::STEEL_OWN_LOW, GOLD = kit::STEEL_OWN_HIGH };
constexpr kit::SteelRamp GLOW_RAMP{0, 40, 10, 150, 255, 140}, GOLD_RAMP{50, 36, 0, 255, 226, 120};

int place_top(int i) {
    return 17 + 23 * i + 12 * (i / 4);
}

// The page: the 16 places in 4 companies down the left, the companies' officers
// beside them, the battalions' and the regiment's further right, joined by lines.
kit::Canvas hierarchy_page(const kit::Glyphs& g) {
    kit::Canvas c = kit::steel_page(PANEL_W, PANEL_H);
    auto line_h = [&](int x0, int x1, int y) {
        for (int x = x0; x <= x1; ++x) {
            c.put(x, y, GREY + 13);
            c.put(x, y + 1, GREY + 4);
        }
    };
    auto line_v = [&](int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            c.put(x, y, GREY + 13);
            c.put(x + 1, y, GREY + 4);
        }
    };
    // The joints first, so that the wells lie over their ends.
    for (int co = 0; co < 4; ++co) {
        int top = place_top(4 * co), bottom = place_top(4 * co + 3) + 8;
        line_v(154, top + 8, bottom);
        line_h(154, 159, 59 + 104 * co);
        line_h(293, 300, 59 + 104 * co);
    }
    for (int b = 0; b < 2; ++b) {
        line_v(300, 59 + 208 * b, 59 + 104 + 208 * b);
        line_h(300, 345, 109 + 208 * b);
        line_h(345, 352, 109 + 208 * b);
    }
    line_v(352, 109, 317);
    line_h(352, 389, 215);
    for (int i = 0; i < 16; ++i) {
        well(c, 4, place_top(i) - 2, 148, 20);
        line_h(150, 154, place_top(i) + 8);
    }
    for (int co = 0; co < 4; ++co) {
        well(c, 158, 41 + 104 * co, 136, 36);
        for (int x = 160; x < 292; ++x) c.put(x, 58 + 104 * co, GREY + 6);
    }
    for (int b = 0; b < 2; ++b) {
        well(c, 210, 91 + 208 * b, 136, 36);
        for (int x = 212; x < 344; ++x) c.put(x, 108 + 208 * b, GREY + 6);
    }
    well(c, 254, 197, 136, 36);
    for (int x = 256; x < 388; ++x) c.put(x, 214, GREY + 6);
    // Small captions above the officers' columns.
    kit::draw_text(c, g, "Companies", 162, 2, 1, LABEL);
    kit::draw_text(c, g, "Battalions", 300, 70, 1, LABEL);
    kit::draw_text(c, g, "Regiment", 300, 178, 1, LABEL);
    // The page button's socket.
    well(c, 315, 430, 74, 32);
    return c;
}

// An outline of the glow colours on a clear ground: a marker laid over the page.
kit::Canvas glow_frame(int w, int h, uint8_t first) {
    kit::Canvas c(w, h);
    for (int k = 0; k < 3; ++k) {
        uint8_t colour = uint8_t(first + 28 - 8 * k);
        for (int x = k; x < w - k; ++x) {
            c.put(x, k, colour);
            c.put(x, h - 1 - k, colour);
        }
        for (int y = k; y < h - k; ++y) {
            c.put(k, y, colour);
            c.put(w - 1 - k, y, colour);
        }
    }
    return c;
}

// The selected command's line 2: a soft gold band the "?" is written over.
kit::Canvas selected_band(int w, int h) {
    kit::Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.put(x, y, kit::dither(0.35 + 0.3 * (1.0 - std::abs(y - h / 2) / (h / 2.0)), GOLD, 24, x, y));
    return c;
}

// ---- the options screen ----

// Its own colours (_OPTIONS.PAL, 128-191): brass for the knobs and the icon's rim,
// and a blue glow for the icon's turning lamp.
enum : uint8_t { BRASS = kit::STEEL_OWN_LOW, GLOW_BLUE = kit::STEEL_OWN_HIGH };
constexpr kit::SteelRamp BRASS_RAMP{40, 26, 6, 255, 228, 150}, GLOW_BLUE_RAMP{2, 10, 40, 170, 230, 255};

// Places in the page (the screen's less (6, 8)).
constexpr int O_SLOTS = 9, O_SLOT_STEP = 31;
constexpr Place O_LOAD{16, 14, 70, 28}, O_SAVE{483, 14, 70, 28}, O_NAME{103, 18, 354, 18};
constexpr Place O_TITLE{24, 326, 173, 16}, O_TRACK{40, 346, 141, 16}, O_MINUS{24, 346, 16, 16},
    O_PLUS{181, 346, 16, 16};
constexpr int O_SLIDER_STEP = 47;
constexpr Place O_RESOLUTION{220, 333, 180, 80}, O_HELP{427, 333, 76, 66}, O_QUIT{340, 431, 70, 28};
constexpr Place O_ICON{411, 345, 14, 14};

// A button's socket: a dark rim one pixel around the button.
void socket(kit::Canvas& c, const Place& p) {
    well(c, p.x - 2, p.y - 2, p.w + 4, p.h + 4);
}

kit::Canvas options_page(const kit::Glyphs& g) {
    kit::Canvas c = kit::steel_page(CONTENT_W, CONTENT_H);
    // The nine slots: load on the left, save on the right, the name between, each
    // row on a plate of its own with its number.
    for (int n = 0; n < O_SLOTS; ++n) {
        const int dy = O_SLOT_STEP * n;
        kit::steel_fill(c, 8, 11 + dy, CONTENT_W - 16, 34, 0.36 + 0.02 * (n % 2));
        c.bevel(8, 11 + dy, CONTENT_W - 16, 34, GREY + 12, GREY + 4);
        socket(c, {O_LOAD.x, O_LOAD.y + dy, O_LOAD.w, O_LOAD.h});
        socket(c, {O_SAVE.x, O_SAVE.y + dy, O_SAVE.w, O_SAVE.h});
        well(c, O_NAME.x, O_NAME.y + dy, O_NAME.w, O_NAME.h);
        kit::draw_text(c, g, std::to_string(n + 1), 92, O_NAME.y + dy + 3, 1, LABEL);
    }
    // Below them the settings, under a seam.
    for (int x = 8; x < CONTENT_W - 8; ++x) {
        c.put(x, 302, GREY + 2);
        c.put(x, 303, GREY + 12);
    }
    for (int s = 0; s < 3; ++s) {
        const int dy = O_SLIDER_STEP * s;
        // A dark label plate, so that the light title reads on it.
        kit::steel_fill(c, O_TITLE.x, O_TITLE.y + dy, O_TITLE.w, O_TITLE.h, 0.12);
        c.bevel(O_TITLE.x, O_TITLE.y + dy, O_TITLE.w, O_TITLE.h, GREY + 9, GREY + 1);
        socket(c, {O_MINUS.x, O_MINUS.y + dy, O_MINUS.w, O_MINUS.h});
        socket(c, {O_PLUS.x, O_PLUS.y + dy, O_PLUS.w, O_PLUS.h});
        well(c, O_TRACK.x, O_TRACK.y + dy, O_TRACK.w, O_TRACK.h);
        // The groove the knob runs in, with a tick every fifth of the way.
        for (int x = O_TRACK.x + 5; x < O_TRACK.x + O_TRACK.w - 5; ++x) {
            c.put(x, O_TRACK.y + dy + 7, GREY + 1);
            c.put(x, O_TRACK.y + dy + 8, GREY + 7);
        }
        for (int k = 0; k <= 5; ++k) c.put(O_TRACK.x + 8 + 25 * k, O_TRACK.y + dy + 12, GREY + 9);
    }
    well(c, O_RESOLUTION.x, O_RESOLUTION.y, O_RESOLUTION.w, O_RESOLUTION.h);
    well(c, O_HELP.x, O_HELP.y, O_HELP.w, O_HELP.h);
    well(c, O_ICON.x - 1, O_ICON.y - 1, O_ICON.w + 2, O_ICON.h + 2);
    socket(c, O_QUIT);
    for (int x : {O_RESOLUTION.x + 8, O_HELP.x + O_HELP.w - 10})
        for (int y : {O_RESOLUTION.y + O_RESOLUTION.h + 8}) kit::steel_rivet(c, x, y);
    return c;
}

// The knob: a brass block with a grip line down its middle.
kit::Canvas options_knob() {
    kit::Canvas c(10, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x) c.put(x, y, kit::dither(0.75 - 0.45 * (x + y) / 20.0, BRASS, 32, x, y));
    c.bevel(0, 0, 10, 12, uint8_t(BRASS + 30), uint8_t(BRASS + 6));
    for (int y = 3; y < 9; ++y) c.put(5, y, uint8_t(BRASS + 4));
    return c;
}

// The animated icon: a lamp in a brass rim with a beam that turns once in eight
// frames. Every pixel is drawn, so that each frame covers the one before.
std::string options_icon() {
    constexpr int W = O_ICON.w, H = O_ICON.h, FRAMES = 8;
    std::vector<std::vector<uint8_t>> encoded;
    const double pi = std::acos(-1.0);
    for (int f = 0; f < FRAMES; ++f) {
        kit::Canvas c(W, H);
        const double beam = 2 * pi * f / FRAMES;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double dx = x - 6.5, dy = y - 6.5, r = std::sqrt(dx * dx + dy * dy);
                double a = std::atan2(dy, dx) - beam;
                a = std::fabs(std::remainder(a, 2 * pi));
                uint8_t colour = kit::steel_night(0.15, x, y);
                if (r <= 6.8) {
                    double light = 0.15 + 0.75 * std::max(0.0, 1.0 - a / 1.1) * (r / 6.8) + 0.25 * (r < 1.8);
                    colour = kit::dither(std::min(light, 1.0), GLOW_BLUE, 32, x, y);
                }
                if (r > 5.6 && r <= 6.8) colour = uint8_t(BRASS + 20 - int(dy));
                c.put(x, y, colour);
            }
        encoded.push_back(gfx_encode_runs(c.px.data(), W, H));
    }
    std::string out(1, char(FRAMES));
    uint32_t offset = 4 * FRAMES;
    for (const auto& e : encoded) {
        for (int i = 0; i < 4; ++i) out.push_back(char(offset >> (8 * i)));
        offset += uint32_t(e.size());
    }
    for (const auto& e : encoded) out.append(e.begin(), e.end());
    return out;
}

void draw_pages(const kit::Glyphs& g, const kit::fs::path& out) {
    kit::write_file_atomic(out / "VMF_FULL.LZ", kit::steel_frame(0.35, CONTENT_X).bytes());
    kit::write_file_atomic(out / "FACTORY.LZ", factory_page(g).bytes());
    kit::write_file_atomic(out / "VMR_FULL.LZ", kit::steel_frame(0.38, CONTENT_X).bytes());
    kit::write_file_atomic(out / "RSRCH_BG.LZ", research_page(g).bytes());
    kit::write_file_atomic(out / "VMR_LST1.LZ", research_block().bytes());
    kit::write_file_atomic(out / "RES_BAR.LZ", research_bar().bytes());
    kit::write_file_atomic(out / "_RSEARCH.PAL", kit::steel_own_colours(AMBER_RAMP, TEAL_RAMP));
    kit::write_file_atomic(out / "SB_BAR02.LZ", list_thumb().bytes());
    kit::write_file_atomic(out / "SB_BG02.LZ", list_background().bytes());
    kit::write_file_atomic(out / "SB_UP.LZ", list_arrow(true).bytes());
    kit::write_file_atomic(out / "SB_DOWN.LZ", list_arrow(false).bytes());
    kit::write_file_atomic(out / "VMH_FULL.LZ", kit::steel_frame(0.33, CONTENT_X).bytes());
    kit::write_file_atomic(out / "HIERARCH.LZ", hierarchy_page(g).bytes());
    kit::write_file_atomic(out / "_HIERAR.PAL", kit::steel_own_colours(GLOW_RAMP, GOLD_RAMP));
    kit::write_file_atomic(out / "UNT_ACT.LZ0", kit::lzw_pack_bytes(glow_frame(150, 22, GLOW).bytes()));
    kit::write_file_atomic(out / "PRP_ACT.LZ0", kit::lzw_pack_bytes(glow_frame(142, 89, GLOW).bytes()));
    kit::write_file_atomic(out / "PLK_ACT.LZ0", kit::lzw_pack_bytes(glow_frame(138, 67, GLOW).bytes()));
    kit::write_file_atomic(out / "BRG_ACT.LZ0", kit::lzw_pack_bytes(glow_frame(138, 171, GLOW).bytes()));
    kit::write_file_atomic(out / "RTA_SEL.LZ0", kit::lzw_pack_bytes(selected_band(132, 16).bytes()));
    kit::write_file_atomic(out / "VMO_FULL.LZ", kit::steel_frame(0.36, CONTENT_X).bytes());
    kit::write_file_atomic(out / "OPTIONS.LZ", options_page(g).bytes());
    kit::write_file_atomic(out / "VMO_BAR.LZ", options_knob().bytes());
    kit::write_file_atomic(out / "OPTNS.CNM", options_icon());
    kit::write_file_atomic(out / "_OPTIONS.PAL", kit::steel_own_colours(BRASS_RAMP, GLOW_BLUE_RAMP));
}

int gen_pages(const TvkitArgs& args) {
    return drawing_command_run(args, "gen pages", draw_pages);
}

} // namespace

TVKIT_COMMAND("gen pages", "OUTDIR FONT_SOURCE", gen_pages);
