// "gen army-screens": the pictures of the units and buy screens, in the colours
// those screens show: the shared interface colours (0-127: night blue 1-15, grey
// 16-31, sky 32-95, dusk 96-127) and their own green ramp (128-191, (0, 4 i, 0)).
// The units screen: VMU_FULL.LZ, UNITS.LZ (the army panel with the mode selector's
// ground at (330, 204)), VMU_LST1.LZ, VMU_LST2.LZ and VMU_SLCT.LZ; the buy screen:
// VMB_FULL.LZ, BUY.LZ, VMB_LST1.LZ, VMB_LST2.LZ and VMB_DIS2.LZ; the list box of
// both: SB_BG03.LZ, SB_BG04.LZ and SB_BAR03.LZ (the pressed arrows SB_UP.LZ and
// SB_DOWN.LZ are the research screen's). The game writes every text and value over
// them.
#include "datakit/tool/drawing_command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int FRAME_W = 575, FRAME_H = 480;
constexpr int CONTENT_X = 6, CONTENT_Y = 8, CONTENT_H = 464;
constexpr int PANEL_W = 406, PANEL_H = 464;
constexpr int ROW_STEP = 19;
constexpr int COLUMN_0 = 10, COLUMN_1 = 162;
constexpr int ENTRY_W = 146, ENTRY_H = 17;
constexpr int SELECTOR_X = 330, SELECTOR_Y = 204, SELECTOR_W = 75, SELECTOR_H = 66;
constexpr int DETAIL_W = 241, DETAIL_H = 141;
constexpr int PORTRAIT_X = 171, PORTRAIT_Y = 7, PORTRAIT_W = 60, PORTRAIT_H = 50;
constexpr int LIST_W = 163, LIST_H = 287, BAR_W = 22, ARROW_H = 28, THUMB_W = 16;
constexpr int TRACK = LIST_H - 2 * ARROW_H;
constexpr int COVER_W = 132, COVER_H = 16;

enum : uint8_t {
    GREY = 16, // 16 black to 31 white
    SKY = 32,  // 32-95
    GREEN = 128,
    GREENS = 64,
    TEXT = 119,
    LABEL = 107,
};

uint8_t green(double t, int x, int y) {
    return kit::dither(t, GREEN, GREENS, x, y);
}
uint8_t grey(double t, int x, int y) {
    return kit::dither(t, GREY, 16, x, y);
}

double grain(int x, int y) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    return double((h >> 13) % 100) / 100.0;
}

// The panels' ground: dark green baize with a faint weave.
void ground(kit::Canvas& c, int x, int y, int w, int h, double level = 0.16) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.put(x + i, y + j,
                  green(level + 0.05 * grain(x + i, y + j) - 0.04 * j / std::max(h, 1), x + i, y + j));
}

// A sunken well: darker, lit from the top left.
void well(kit::Canvas& c, int x, int y, int w, int h, double level = 0.07) {
    ground(c, x, y, w, h, level);
    c.bevel(x, y, w, h, GREY + 2, GREY + 9);
}

// A raised plate of grey steel.
void plate(kit::Canvas& c, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.put(x + i, y + j,
                  grey(0.42 - 0.22 * j / std::max(h - 1, 1) + 0.08 * grain(x + i, j), x + i, y + j));
    c.bevel(x, y, w, h, GREY + 13, GREY + 3);
}

void rivet(kit::Canvas& c, int x, int y) {
    c.put(x, y, GREY + 14);
    c.put(x + 1, y, GREY + 10);
    c.put(x, y + 1, GREY + 10);
    c.put(x + 1, y + 1, GREY + 4);
}

void centred(kit::Canvas& c, const kit::Glyphs& g, const std::string& s, int x0, int w, int y, int scale,
             uint8_t colour) {
    kit::draw_title(c, g, s, x0, w, y, scale, colour, GREY);
}

// The screens' frame: grey steel bands around the content, the content area green.
kit::Canvas screen_frame() {
    kit::Canvas c(FRAME_W, FRAME_H);
    for (int y = 0; y < FRAME_H; ++y)
        for (int x = 0; x < FRAME_W; ++x) {
            bool band = x < CONTENT_X || y < CONTENT_Y || y >= CONTENT_Y + CONTENT_H;
            c.put(x, y, band ? grey(0.38 + 0.15 * grain(x, y), x, y) : green(0.12, x, y));
        }
    for (int x = 0; x < FRAME_W; ++x) {
        c.put(x, 0, GREY + 13);
        c.put(x, FRAME_H - 1, GREY + 2);
        c.put(x, CONTENT_Y - 1, GREY + 3);
        c.put(x, CONTENT_Y + CONTENT_H, GREY + 12);
    }
    for (int y = 0; y < FRAME_H; ++y) {
        c.put(0, y, GREY + 13);
        c.put(CONTENT_X - 1, y, GREY + 3);
    }
    for (int x = 24; x < FRAME_W - 10; x += 48) {
        rivet(c, x, 3);
        rivet(c, x, FRAME_H - 5);
    }
    return c;
}

// The places of a list: a shallow well for each entry, so the rows read as slots.
void entry_wells(kit::Canvas& c, int rows, int first_row, int count) {
    for (int i = 0; i < count; ++i) {
        int x0 = i / rows == 0 ? COLUMN_0 : COLUMN_1;
        int y0 = first_row + ROW_STEP * (i % rows);
        well(c, x0, y0 - 1, ENTRY_W, ENTRY_H, i % 2 ? 0.08 : 0.1);
    }
}

void divider(kit::Canvas& c, int y) {
    for (int x = 4; x < 308; ++x) {
        c.put(x, y, GREY + 3);
        c.put(x, y + 1, GREY + 11);
    }
}

// The column right of the lists: a steel plate with the screen's name.
void name_plate(kit::Canvas& c, const kit::Glyphs& g, const std::string& title, const std::string& sub) {
    plate(c, 318, 8, 84, 60);
    centred(c, g, title, 318, 84, 16, 2, TEXT);
    centred(c, g, sub, 318, 84, 50, 1, LABEL);
    for (int x : {321, 397})
        for (int y : {11, 63}) rivet(c, x, y);
    // A crest: crossed bars over a shield, in the green of the panels.
    int cx = 360, top = 90;
    for (int j = 0; j < 70; ++j) {
        int half = j < 40 ? 30 : 30 - (j - 40);
        for (int i = -half; i <= half; ++i)
            c.put(cx + i, top + j, green(0.3 + 0.25 * (1.0 - double(j) / 70), cx + i, top + j));
        c.put(cx - half, top + j, GREY + 12);
        c.put(cx + half, top + j, GREY + 4);
    }
    for (int i = -30; i <= 30; ++i) c.put(cx + i, top, GREY + 13);
    for (int k = -18; k <= 18; ++k) {
        c.put(cx + k, top + 35 + k, GREY + 14);
        c.put(cx + k, top + 35 - k, GREY + 14);
    }
}

kit::Canvas units_panel(const kit::Glyphs& g) {
    kit::Canvas c(PANEL_W, PANEL_H);
    ground(c, 0, 0, PANEL_W, PANEL_H);
    entry_wells(c, 16, 3, 32);
    divider(c, 308);
    entry_wells(c, 8, 313, 16);
    name_plate(c, g, "ARMY", "workshop");
    well(c, SELECTOR_X, SELECTOR_Y, SELECTOR_W, SELECTOR_H, 0.05);
    // The dismiss button's socket.
    well(c, 338, 428, 68, 32, 0.04);
    return c;
}

kit::Canvas buy_panel(const kit::Glyphs& g) {
    kit::Canvas c(PANEL_W, PANEL_H);
    ground(c, 0, 0, PANEL_W, PANEL_H);
    entry_wells(c, 16, 3, 32);
    divider(c, 306);
    centred(c, g, "OFFICERS", 0, 310, 309, 1, LABEL);
    for (int j = 0; j < 14; ++j) {
        int x0 = j / 7 == 0 ? 17 : 169, y0 = 323 + ROW_STEP * (j % 7);
        well(c, x0, y0, COVER_W, COVER_H, 0.09);
    }
    name_plate(c, g, "DEPOT", "recruits");
    return c;
}

// divider: a line between the unit's values and its job rows (the units screen).
kit::Canvas detail_panel(bool divider) {
    kit::Canvas c(DETAIL_W, DETAIL_H);
    well(c, 0, 0, DETAIL_W, DETAIL_H, 0.1);
    c.bevel(PORTRAIT_X - 2, PORTRAIT_Y - 2, PORTRAIT_W + 4, PORTRAIT_H + 4, GREY + 3, GREY + 13, 2);
    if (divider)
        for (int x = 8; x < DETAIL_W - 8; ++x) c.put(x, 74, GREY + 6);
    return c;
}

kit::Canvas action_panel(int w) {
    kit::Canvas c(w, 41);
    well(c, 0, 0, w, 41, 0.08);
    return c;
}

// The chosen unit's marker: bright corners and a thin frame; 0 lets the row through.
kit::Canvas marker() {
    kit::Canvas c(ENTRY_W, ENTRY_H);
    c.bevel(0, 0, ENTRY_W, ENTRY_H, uint8_t(GREEN + 60), uint8_t(GREEN + 44));
    for (int k = 0; k < 5; ++k)
        for (int x : {1 + k, ENTRY_W - 2 - k})
            for (int y : {1, ENTRY_H - 2}) c.put(x, y, uint8_t(GREEN + 63));
    for (int k = 0; k < 4; ++k)
        for (int x : {1, ENTRY_W - 2})
            for (int y : {1 + k, ENTRY_H - 2 - k}) c.put(x, y, uint8_t(GREEN + 63));
    return c;
}

// A place beyond the rank's allowance: hatched steel.
kit::Canvas cover() {
    kit::Canvas c(COVER_W, COVER_H);
    for (int y = 0; y < COVER_H; ++y)
        for (int x = 0; x < COVER_W; ++x)
            c.put(x, y, ((x + y) / 3) % 2 ? uint8_t(GREY + 3) : uint8_t(GREY + 6));
    c.bevel(0, 0, COVER_W, COVER_H, GREY + 8, GREY + 1);
    return c;
}

void arrow_button(kit::Canvas& c, int x, int y, bool up, bool pressed) {
    for (int j = 0; j < ARROW_H; ++j)
        for (int i = 0; i < BAR_W; ++i)
            c.put(x + i, y + j, grey(pressed ? 0.25 : 0.45 - 0.15 * j / ARROW_H, i, j));
    if (pressed)
        c.bevel(x, y, BAR_W, ARROW_H, GREY + 2, GREY + 10);
    else
        c.bevel(x, y, BAR_W, ARROW_H, GREY + 14, GREY + 3);
    int d = pressed ? 1 : 0;
    for (int k = 0; k < 6; ++k) {
        int row = up ? y + 9 + k + d : y + ARROW_H - 10 - k + d;
        for (int i = -k; i <= k; ++i) c.put(x + BAR_W / 2 + i + d, row, uint8_t(GREEN + 56));
    }
}

kit::Canvas list_background() {
    kit::Canvas c(LIST_W, LIST_H);
    well(c, 0, 0, LIST_W - BAR_W, LIST_H, 0.06);
    // The track between the arrows.
    for (int y = ARROW_H; y < LIST_H - ARROW_H; ++y)
        for (int x = LIST_W - BAR_W; x < LIST_W; ++x) c.put(x, y, grey(0.12, x, y));
    c.bevel(LIST_W - BAR_W, ARROW_H, BAR_W, TRACK, GREY + 1, GREY + 8);
    arrow_button(c, LIST_W - BAR_W, 0, true, false);
    arrow_button(c, LIST_W - BAR_W, LIST_H - ARROW_H, false, false);
    return c;
}

// The thumb, as long as the track: the list shows its top and its last four rows.
kit::Canvas thumb() {
    kit::Canvas c(THUMB_W, TRACK);
    for (int y = 0; y < TRACK; ++y)
        for (int x = 0; x < THUMB_W; ++x) c.put(x, y, green(0.55 - 0.2 * x / THUMB_W, x, y));
    for (int y = 0; y < TRACK; ++y) {
        c.put(0, y, uint8_t(GREEN + 60));
        c.put(THUMB_W - 1, y, uint8_t(GREEN + 14));
    }
    for (int x = 0; x < THUMB_W; ++x) {
        c.put(x, 0, uint8_t(GREEN + 60));
        c.put(x, TRACK - 1, uint8_t(GREEN + 14));
    }
    for (int y = 6; y < TRACK - 6; y += 4)
        for (int x = 4; x < THUMB_W - 4; ++x) c.put(x, y, uint8_t(GREEN + 20));
    return c;
}

void draw_army_screens(const kit::Glyphs& g, const kit::fs::path& out) {
    auto put = [&](const char* name, const kit::Canvas& c) { kit::write_file_atomic(out / name, c.bytes()); };
    kit::Canvas frame = screen_frame();
    put("VMU_FULL.LZ", frame);
    put("VMB_FULL.LZ", frame);
    put("UNITS.LZ", units_panel(g));
    put("BUY.LZ", buy_panel(g));
    put("VMU_LST1.LZ", action_panel(154));
    put("VMB_LST1.LZ", action_panel(163));
    put("VMU_LST2.LZ", detail_panel(true));
    put("VMB_LST2.LZ", detail_panel(false));
    put("VMU_SLCT.LZ", marker());
    put("VMB_DIS2.LZ", cover());
    kit::Canvas list = list_background();
    put("SB_BG03.LZ", list);
    put("SB_BG04.LZ", list);
    put("SB_BAR03.LZ", thumb());
}

int gen_army_screens(const TvkitArgs& args) {
    return drawing_command_run(args, "gen army-screens", draw_army_screens);
}

} // namespace

TVKIT_COMMAND("gen army-screens", "OUTDIR FONT_SOURCE", gen_army_screens);
