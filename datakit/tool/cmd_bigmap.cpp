// "gen bigmap": the big map's own pictures over its frame: the description panel
// VMM_LST2.LZ (406 x 174), the panel under the list VMM_LST1.LZ (163 x 41) with the
// wells of its two buttons, the list's background SB_BG01.LZ (163 x 429, its
// scroll bar with the arrows at rest; the pressed arrows SB_UP.LZ and SB_DOWN.LZ
// are the lists' shared ones) and thumb SB_BAR01.LZ, the command icons
// of the list's rows (VMM_LI_0.ICO company, _1 battalion, _2 regiment) and the
// screen's colours _SHARED3.PAL (118-127, from gfx/bigmap.txt).
#include "datakit/tool/command.h"
#include "datakit/tool/gfx_encode.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

constexpr int DESCRIPTION_W = 406, DESCRIPTION_H = 174;
constexpr int PANEL_W = 163, PANEL_H = 41;
constexpr int LIST_W = 163, LIST_H = 429;
constexpr int BAR_W = 22, ARROW_H = 28, THUMB_W = 16;
constexpr int TRACK = LIST_H - 2 * ARROW_H;
constexpr int BUTTON_W = 70, BUTTON_H = 28;
constexpr int BUTTON_X[2] = {9, 84}; // in the panel
constexpr int BUTTON_Y = 5;
constexpr int ICON_W = 9, ICON_H = 8;
constexpr int SHARED3_FIRST = 118, SHARED3_COLOURS = 10;

// The shared colours (gfx/look.txt, the menu palette) and the screen's own.
enum : uint8_t {
    DARK_BLUE = 1, // 15 shades
    GREY = 16,     // 16 shades, black to white
    LABEL = 107,
    WELL = 118,
    RIM = 121,
    BUTTON_LABEL = 122,
    HEADING = 124,
};

uint8_t grey(double t, int x, int y) {
    return kit::dither(t, GREY, 16, x, y);
}
uint8_t navy(double t, int x, int y) {
    return kit::dither(t, DARK_BLUE, 15, x, y);
}

// Brushed metal: a faint vertical grain.
double grain(int x, int y) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y / 3) * 40503u;
    return double((h >> 13) % 100) / 100.0;
}

void metal(kit::Canvas& c, int x0, int y0, int w, int h, double base) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) c.put(x, y, grey(base + 0.08 * grain(x, y), x, y));
}

// A well sunk into the metal: dark on the top and left, lit on the bottom and right.
void well(kit::Canvas& c, int x, int y, int w, int h) {
    c.fill(x, y, w, h, WELL);
    c.bevel(x, y, w, h, GREY + 2, GREY + 11);
}

// A small gold diamond with a stem, in the panel's corners.
void ornament(kit::Canvas& c, int x, int y, int dx, int dy) {
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i)
            if (std::abs(i) + std::abs(j) <= 3)
                c.put(x + i, y + j, std::abs(i) + std::abs(j) == 3 ? GREY + 4 : LABEL);
    for (int k = 4; k < 12; ++k) {
        c.put(x + dx * k, y, HEADING);
        c.put(x, y + dy * k, HEADING);
    }
}

// The mission's text lies on a slate: lines 1 to 7 run between the ornaments, the
// others inside them.
kit::Canvas description() {
    kit::Canvas c(DESCRIPTION_W, DESCRIPTION_H);
    metal(c, 0, 0, DESCRIPTION_W, DESCRIPTION_H, 0.42);
    c.bevel(0, 0, DESCRIPTION_W, DESCRIPTION_H, GREY + 12, GREY + 3, 2);
    for (int y = 6; y < DESCRIPTION_H - 6; ++y)
        for (int x = 6; x < DESCRIPTION_W - 6; ++x) c.put(x, y, navy(0.18 + 0.22 * y / DESCRIPTION_H, x, y));
    c.bevel(6, 6, DESCRIPTION_W - 12, DESCRIPTION_H - 12, GREY + 3, GREY + 11);
    ornament(c, 12, 12, 1, 1);
    ornament(c, DESCRIPTION_W - 13, 12, -1, 1);
    ornament(c, 12, DESCRIPTION_H - 13, 1, -1);
    ornament(c, DESCRIPTION_W - 13, DESCRIPTION_H - 13, -1, -1);
    return c;
}

kit::Canvas panel() {
    kit::Canvas c(PANEL_W, PANEL_H);
    metal(c, 0, 0, PANEL_W, PANEL_H, 0.4);
    c.bevel(0, 0, PANEL_W, PANEL_H, GREY + 12, GREY + 3);
    for (int x : BUTTON_X) well(c, x - 1, BUTTON_Y - 1, BUTTON_W + 2, BUTTON_H + 2);
    return c;
}

// An arrow button's face at rest, pointing up or down.
void arrow_button(kit::Canvas& c, int y0, bool up) {
    for (int y = 0; y < ARROW_H; ++y)
        for (int x = 0; x < BAR_W; ++x) c.put(x, y0 + y, grey(0.55 - 0.15 * y / ARROW_H, x, y0 + y));
    c.bevel(0, y0, BAR_W, ARROW_H, GREY + 13, GREY + 4);
    int cx = BAR_W / 2, cy = y0 + ARROW_H / 2;
    for (int j = 0; j < 6; ++j)
        for (int i = -j; i <= j; ++i) c.put(cx + i, up ? cy - 3 + j : cy + 2 - j, BUTTON_LABEL);
}

// The rows on a night-blue slate; the scroll bar on the right.
kit::Canvas list_background() {
    kit::Canvas c(LIST_W, LIST_H);
    for (int y = 0; y < LIST_H; ++y)
        for (int x = 0; x < LIST_W - BAR_W; ++x) c.put(x, y, navy(0.12 + 0.06 * grain(x, y), x, y));
    c.bevel(0, 0, LIST_W - BAR_W, LIST_H, GREY + 2, GREY + 11);
    const int bar = LIST_W - BAR_W;
    for (int y = 0; y < LIST_H; ++y)
        for (int x = bar; x < LIST_W; ++x) c.put(x, y, grey(0.3 + 0.08 * grain(x, y), x, y));
    const int groove = bar + (BAR_W - THUMB_W) / 2;
    for (int y = ARROW_H; y < LIST_H - ARROW_H; ++y)
        for (int x = groove; x < groove + THUMB_W; ++x) c.put(x, y, WELL);
    kit::Canvas up(BAR_W, ARROW_H), down(BAR_W, ARROW_H);
    arrow_button(up, 0, true);
    arrow_button(down, 0, false);
    for (int y = 0; y < ARROW_H; ++y)
        for (int x = 0; x < BAR_W; ++x) {
            c.put(bar + x, y, up.at(x, y));
            c.put(bar + x, LIST_H - ARROW_H + y, down.at(x, y));
        }
    return c;
}

// The thumb: the list draws its first rows down to the thumb's length, then the
// last four rows as its end.
kit::Canvas thumb() {
    kit::Canvas c(THUMB_W, TRACK);
    for (int y = 0; y < TRACK; ++y)
        for (int x = 0; x < THUMB_W; ++x) c.put(x, y, grey(0.62 - 0.25 * x / THUMB_W, x, y));
    for (int y = 0; y < TRACK; ++y) {
        c.put(0, y, GREY + 14);
        c.put(THUMB_W - 1, y, GREY + 4);
    }
    for (int x = 0; x < THUMB_W; ++x) {
        c.put(x, 0, GREY + 14);
        c.put(x, TRACK - 1, GREY + 3);
        c.put(x, TRACK - 2, GREY + 6);
    }
    // Grip lines near the top, where a short thumb still shows them.
    for (int k = 0; k < 3; ++k)
        for (int x = 4; x < THUMB_W - 4; ++x) {
            c.put(x, 4 + 3 * k, GREY + 5);
            c.put(x, 5 + 3 * k, GREY + 13);
        }
    return c;
}

// One, two or three upright bars, as a company, battalion and regiment are marked.
std::vector<uint8_t> command_icon(int bars) {
    kit::Canvas c(ICON_W, ICON_H);
    for (int b = 0; b < bars; ++b)
        for (int y = 0; y < ICON_H; ++y) {
            c.put(3 * b, y, HEADING);
            c.put(3 * b + 1, y, y == 0 ? uint8_t(BUTTON_LABEL) : uint8_t(LABEL));
        }
    return gfx_encode_runs(c.px.data(), c.w, c.h);
}

std::string shared3_palette(const std::string& source) {
    kit::Palette p;
    bool given[256] = {};
    for (kit::SourceLine& l : kit::source_lines(source)) {
        int i = 0, r = 0, g = 0, b = 0;
        if (l.key != "colour" || !(l.rest >> i >> r >> g >> b))
            throw kit::Error("big map colours line " + std::to_string(l.number) +
                             ": not \"colour INDEX R G B\"");
        if (i < SHARED3_FIRST || i >= SHARED3_FIRST + SHARED3_COLOURS)
            throw kit::Error("big map colours line " + std::to_string(l.number) + ": outside 118-127");
        p.set(i, r, g, b);
        given[i] = true;
    }
    for (int i = SHARED3_FIRST; i < SHARED3_FIRST + SHARED3_COLOURS; ++i)
        if (!given[i]) throw kit::Error("big map colours: entry " + std::to_string(i) + " is not given");
    return p.rgb.substr(SHARED3_FIRST * 3, SHARED3_COLOURS * 3);
}

int gen_bigmap(const TvkitArgs& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit gen bigmap OUTDIR COLOURS\n");
        return 2;
    }
    try {
        kit::fs::path out(args[0]);
        kit::fs::create_directories(out);
        kit::write_file_atomic(out / "_SHARED3.PAL", shared3_palette(kit::read_file(args[1])));
        kit::write_file_atomic(out / "VMM_LST2.LZ", description().bytes());
        kit::write_file_atomic(out / "VMM_LST1.LZ", panel().bytes());
        kit::write_file_atomic(out / "SB_BG01.LZ", list_background().bytes());
        kit::write_file_atomic(out / "SB_BAR01.LZ", thumb().bytes());
        for (int k = 0; k < 3; ++k) {
            std::vector<uint8_t> icon = command_icon(k + 1);
            kit::write_file_atomic(out / ("VMM_LI_" + std::to_string(k) + ".ICO"),
                                   std::string(icon.begin(), icon.end()));
        }
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen bigmap: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen bigmap", "OUTDIR COLOURS", gen_bigmap);
