// "gen strategic": the frame of the strategic screens. The right-hand column
// (BIG_MAP.LZ behind everything, the status box BM_LSTA.LZ, the screen buttons'
// overlays BML_ON.LZ0 and BML_OFF.LZ0, the end-turn button ET_BTN0.LZ and
// ET_BTN1.LZ with its turn panel ET_PAN.LZ) in the column's own colours
// (BIG_MAP.PAL, from gfx/strategic.txt); the big map's frame picture VMM_FULL.LZ in
// the shared colours, which _SHARED1.PAL (0-117) and _SHARED2.PAL (118-127) take
// from the menu palette (the latter with the list colours of gfx/strategic.txt), so that the interface
// pictures look alike on every screen.
#include "datakit/tool/command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"
#include "datakit/tool/steel_art.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
constexpr int COLUMN_X = 575;
constexpr int COLUMN_W = 65;
constexpr int FRAME_W = 575;
constexpr int CONTENT_X = 6;
constexpr int CONTENT_Y = 8;
constexpr int CONTENT_H = 464;
constexpr int STATUS_H = 89;
constexpr int BUTTON_X = 590;
constexpr int BUTTON_Y = 131;
constexpr int BUTTON_STEP = 31;
constexpr int BUTTON_W = 37;
constexpr int BUTTON_H = 24;
constexpr int BUTTONS = 9;
constexpr int END_X = 588;
constexpr int END_Y = 432;
constexpr int END_W = 41;
constexpr int END_H = 36;
constexpr int MAP_X = 17; // the big map's level map
constexpr int MAP_Y = 19;
constexpr int MAP_W = 379;
constexpr int MAP_H = 259;
constexpr int FRAME_FIRST = 192;
constexpr int FRAME_COLOURS = 58;
constexpr int SHARED1_COLOURS = 118;
constexpr int SHARED2_FIRST = 118;
constexpr int SHARED2_COLOURS = 10;

// The column's colours (gfx/strategic.txt).
enum : uint8_t {
    STEEL = 192, // 10 shades
    STEEL_LIGHT = 203,
    STEEL_LIGHT_N = 4,
    VALUE = 207,
    BRONZE = 208, // 14 shades
    NIGHT = 223,  // 16 shades
    EMBER = 239,  // 9 shades
    OUTLINE = 248,
    LABEL = 249,
};
// The shared colours of the interface (gfx/look.txt).
enum : uint8_t { DARK_BLUE = 1, GREY = 16, SKY = 32, SHADOW_GREY = 17 };

uint8_t steel(double t, int x, int y) {
    return kit::dither(t, STEEL, 10, x, y);
}
uint8_t bronze(double t, int x, int y) {
    return kit::dither(t, BRONZE, 14, x, y);
}
uint8_t night(double t, int x, int y) {
    return kit::dither(t, NIGHT, 16, x, y);
}

// A fine vertical grain: brushed metal.
double grain(int x, int y) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y / 3) * 40503u;
    return double((h >> 13) % 100) / 100.0;
}

// A well the eye reads as sunk into the metal: dark top and left, light bottom and right.
void well(kit::Canvas& c, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) c.put(x + i, y + j, night(0.15 + 0.2 * j / h, x + i, y + j));
    c.bevel(x, y, w, h, OUTLINE, STEEL_LIGHT + 1);
}

void rivet(kit::Canvas& c, int x, int y) {
    c.put(x, y, STEEL_LIGHT + 3);
    c.put(x + 1, y, STEEL_LIGHT + 1);
    c.put(x, y + 1, STEEL_LIGHT + 1);
    c.put(x + 1, y + 1, STEEL + 2);
}

// A bronze plate with a rim.
void plate(kit::Canvas& c, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.put(x + i, y + j, bronze(0.75 - 0.45 * j / std::max(h - 1, 1), x + i, y + j));
    c.bevel(x, y, w, h, BRONZE + 13, BRONZE + 1);
}

void centred_text(kit::Canvas& c, const kit::Glyphs& g, const std::string& s, int x0, int w, int y,
                  uint8_t colour, int shadow = -1) {
    int x = x0 + (w - kit::text_width(g, s, 1)) / 2;
    if (shadow >= 0) kit::draw_text(c, g, s, x + 1, y + 1, 1, uint8_t(shadow));
    kit::draw_text(c, g, s, x, y, 1, colour);
}

// ---- the column ----

kit::Canvas background(const kit::Glyphs& g) {
    kit::Canvas c(SCREEN_W, SCREEN_H);
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < FRAME_W; ++x) c.put(x, y, night(0.1 + 0.25 * y / SCREEN_H, x, y));
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = COLUMN_X; x < SCREEN_W; ++x)
            c.put(x, y, steel(0.38 + 0.1 * std::sin(y / 41.0) + 0.12 * grain(x, y), x, y));
    // The column's edges: a dark seam against the screen, a lit edge inside it.
    for (int y = 0; y < SCREEN_H; ++y) {
        c.put(COLUMN_X, y, OUTLINE);
        c.put(COLUMN_X + 1, y, STEEL_LIGHT);
        c.put(SCREEN_W - 1, y, STEEL);
    }
    // The name plate over the status box and a bronze foot under the end-turn button.
    plate(c, COLUMN_X + 3, 2, COLUMN_W - 5, 13);
    centred_text(c, g, "TARNVALE", COLUMN_X + 3, COLUMN_W - 5, 2, NIGHT + 1, BRONZE + 13);
    plate(c, COLUMN_X + 3, SCREEN_H - 8, COLUMN_W - 5, 6);
    // A groove between the status box and the screen buttons, and one above the end-turn button.
    for (int x = COLUMN_X + 5; x < SCREEN_W - 4; ++x) {
        c.put(x, 116, OUTLINE);
        c.put(x, 117, STEEL_LIGHT + 1);
        c.put(x, 418, OUTLINE);
        c.put(x, 419, STEEL_LIGHT + 1);
    }
    for (int x : {COLUMN_X + 4, SCREEN_W - 6})
        for (int y : {110, 122, 412, 424}) rivet(c, x, y);
    // The sockets of the buttons.
    for (int i = 0; i < BUTTONS; ++i)
        well(c, BUTTON_X - 2, BUTTON_Y + BUTTON_STEP * i - 2, BUTTON_W + 4, BUTTON_H + 4);
    well(c, END_X - 2, END_Y - 2, END_W + 4, END_H + 4);
    return c;
}

// Three label and value rows at 0/14, 30/44 and 60/74, where the game writes them.
kit::Canvas status_box() {
    kit::Canvas c(COLUMN_W, STATUS_H);
    for (int y = 0; y < STATUS_H; ++y)
        for (int x = 0; x < COLUMN_W; ++x) c.put(x, y, steel(0.3 + 0.12 * grain(x, y), x, y));
    c.put(0, 0, OUTLINE);
    for (int y = 0; y < STATUS_H; ++y) {
        c.put(0, y, OUTLINE);
        c.put(1, y, STEEL_LIGHT);
    }
    for (int k = 0; k < 3; ++k) {
        int top = 30 * k;
        // The label on a dark band, the value in a well below it.
        for (int y = top; y < top + 13; ++y)
            for (int x = 4; x < COLUMN_W - 3; ++x) c.put(x, y, steel(0.12, x, y));
        well(c, 4, top + 13, COLUMN_W - 7, 15);
    }
    return c;
}

// The lit overlay: a glowing rim; the unlit one: a dark rim. Colour 0 lets the
// button through.
kit::Canvas overlay(bool lit) {
    kit::Canvas c(BUTTON_W, BUTTON_H);
    c.bevel(0, 0, BUTTON_W, BUTTON_H, lit ? LABEL : OUTLINE, lit ? uint8_t(EMBER + 5) : uint8_t(OUTLINE));
    if (lit) {
        c.bevel(1, 1, BUTTON_W - 2, BUTTON_H - 2, uint8_t(EMBER + 7), uint8_t(EMBER + 3));
        // A lamp in the top right corner.
        c.fill(BUTTON_W - 5, 2, 3, 3, uint8_t(EMBER + 8));
        c.put(BUTTON_W - 5, 2, VALUE);
    }
    return c;
}

kit::Canvas end_turn_button(const kit::Glyphs& g, bool pressed) {
    kit::Canvas c(END_W, END_H);
    for (int y = 0; y < END_H; ++y)
        for (int x = 0; x < END_W; ++x) {
            double t = pressed ? 0.35 - 0.2 * y / END_H : 0.85 - 0.5 * y / END_H;
            c.put(x, y, bronze(t, x, y));
        }
    c.bevel(0, 0, END_W, END_H, OUTLINE, OUTLINE);
    if (pressed)
        c.bevel(1, 1, END_W - 2, END_H - 2, BRONZE + 1, BRONZE + 8);
    else
        c.bevel(1, 1, END_W - 2, END_H - 2, BRONZE + 13, BRONZE + 2);
    int dy = pressed ? 1 : 0;
    // An ember jewel between the two words.
    int cx = END_W / 2, cy = END_H / 2 + dy;
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i)
            if (std::abs(i) + std::abs(j) <= 3)
                c.put(cx + i, cy + j, uint8_t(EMBER + (pressed ? 3 : 8) - std::abs(i) - std::abs(j)));
    uint8_t ink = pressed ? uint8_t(NIGHT + 2) : uint8_t(NIGHT);
    centred_text(c, g, "END", 0, END_W, 2 + dy, ink, pressed ? -1 : int(BRONZE) + 12);
    centred_text(c, g, "TURN", 0, END_W, 21 + dy, ink, pressed ? -1 : int(BRONZE) + 12);
    return c;
}

// The plate the turn slides out on: the game writes the turn's label and number on it.
kit::Canvas turn_panel() {
    kit::Canvas c(END_W, END_H);
    for (int y = 0; y < END_H; ++y)
        for (int x = 0; x < END_W; ++x) c.put(x, y, night(0.35 - 0.25 * y / END_H, x, y));
    c.bevel(0, 0, END_W, END_H, BRONZE + 12, BRONZE + 3);
    for (int x = 3; x < END_W - 3; ++x) c.put(x, 14, BRONZE + 5);
    return c;
}

// ---- the big map's frame ----

kit::Canvas big_map_frame() {
    kit::Canvas c(FRAME_W, SCREEN_H);
    // Stone grey bands around the content area, with a rivet every 40 pixels.
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < FRAME_W; ++x) {
            bool band = x < CONTENT_X || y < CONTENT_Y || y >= CONTENT_Y + CONTENT_H;
            if (band)
                c.put(x, y, kit::dither(0.45 + 0.2 * grain(x, y), GREY + 4, 6, x, y));
            else
                c.put(x, y, kit::dither(0.1 + 0.15 * y / SCREEN_H, SKY, 12, x, y));
        }
    // The pages' rims, the left seam only beside the map table.
    kit::steel_frame_rims(c, CONTENT_X, false);
    for (int x = 20; x < FRAME_W - 10; x += 40)
        for (int y : {3, SCREEN_H - 5}) kit::steel_rivet(c, x, y);
    // A faint grid in the content area, as on a map table.
    for (int y = CONTENT_Y; y < CONTENT_Y + CONTENT_H; ++y)
        for (int x = CONTENT_X; x < FRAME_W; ++x)
            if ((x - CONTENT_X) % 40 == 0 || (y - CONTENT_Y) % 40 == 0) c.put(x, y, SKY + 6);
    // The level map's frame: a stone rim around the 379 x 259 map at (17, 19).
    for (int y = MAP_Y - 4; y < MAP_Y + MAP_H + 4; ++y)
        for (int x = MAP_X - 4; x < MAP_X + MAP_W + 4; ++x)
            if (x < MAP_X || y < MAP_Y || x >= MAP_X + MAP_W || y >= MAP_Y + MAP_H)
                c.put(x, y, kit::dither(0.5 + 0.2 * grain(x, y), GREY + 4, 6, x, y));
    c.bevel(MAP_X - 4, MAP_Y - 4, MAP_W + 8, MAP_H + 8, GREY + 13, GREY + 2);
    c.bevel(MAP_X - 1, MAP_Y - 1, MAP_W + 2, MAP_H + 2, GREY + 2, GREY + 12);
    return c;
}

// ---- the colours ----

std::string frame_palette(const std::string& source) {
    kit::Palette p;
    bool given[256] = {};
    for (kit::SourceLine& l : kit::source_lines(source)) {
        int first = 0, count = 1, v[6] = {};
        if (l.key == "list") continue; // the list colours of _SHARED2.PAL, below
        if (l.key == "ramp")
            l.rest >> first >> count >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
        else if (l.key == "colour")
            l.rest >> first >> v[0] >> v[1] >> v[2];
        else
            throw kit::Error("strategic colours line " + std::to_string(l.number) + ": unknown \"" + l.key +
                             "\"");
        if (!l.rest || first < FRAME_FIRST || count < 1 || first + count > FRAME_FIRST + FRAME_COLOURS)
            throw kit::Error("strategic colours line " + std::to_string(l.number) + ": outside 192-249");
        if (l.key == "ramp")
            p.ramp(first, count, v[0], v[1], v[2], v[3], v[4], v[5]);
        else
            p.set(first, v[0], v[1], v[2]);
        for (int i = first; i < first + count; ++i) given[i] = true;
    }
    for (int i = FRAME_FIRST; i < FRAME_FIRST + FRAME_COLOURS; ++i)
        if (!given[i]) throw kit::Error("strategic colours: entry " + std::to_string(i) + " is not given");
    return p.rgb.substr(FRAME_FIRST * 3, FRAME_COLOURS * 3);
}

// _SHARED2.PAL: the menu's colours 118-127 with the strategic screens' list and
// label colours (lines "list INDEX R G B") over them, so that headings, items,
// chosen and disabled rows read apart.
std::string shared2_palette(const std::string& source, const std::string& menu) {
    std::string rgb = menu.substr(SHARED2_FIRST * 3, SHARED2_COLOURS * 3);
    for (kit::SourceLine& l : kit::source_lines(source)) {
        if (l.key != "list") continue;
        int index = 0, r = 0, g = 0, b = 0;
        l.rest >> index >> r >> g >> b;
        if (!l.rest || index < SHARED2_FIRST || index >= SHARED2_FIRST + SHARED2_COLOURS)
            throw kit::Error("strategic colours line " + std::to_string(l.number) +
                             ": a list colour outside 118-127");
        size_t at = size_t(index - SHARED2_FIRST) * 3;
        rgb[at] = char(r);
        rgb[at + 1] = char(g);
        rgb[at + 2] = char(b);
    }
    return rgb;
}

int gen_strategic(const TvkitArgs& args) {
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: tvkit gen strategic OUTDIR FONT_SOURCE COLOURS MENU_PALETTE\n");
        return 2;
    }
    try {
        kit::Glyphs g = kit::read_glyphs(args[1]);
        std::string colours = kit::read_file(args[2]);
        std::string menu = kit::read_file(args[3]);
        if (menu.size() != 768) throw kit::Error("the menu palette is not 256 colours");
        kit::fs::path out(args[0]);
        kit::fs::create_directories(out);
        kit::write_file_atomic(out / "BIG_MAP.PAL", frame_palette(colours));
        kit::write_file_atomic(out / "_SHARED1.PAL", menu.substr(0, SHARED1_COLOURS * 3));
        kit::write_file_atomic(out / "_SHARED2.PAL", shared2_palette(colours, menu));
        kit::write_file_atomic(out / "BIG_MAP.LZ", background(g).bytes());
        kit::write_file_atomic(out / "BM_LSTA.LZ", status_box().bytes());
        kit::write_file_atomic(out / "BML_ON.LZ0", kit::lzw_pack_bytes(overlay(true).bytes()));
        kit::write_file_atomic(out / "BML_OFF.LZ0", kit::lzw_pack_bytes(overlay(false).bytes()));
        kit::write_file_atomic(out / "ET_BTN0.LZ", end_turn_button(g, false).bytes());
        kit::write_file_atomic(out / "ET_BTN1.LZ", end_turn_button(g, true).bytes());
        kit::write_file_atomic(out / "ET_PAN.LZ", turn_panel().bytes());
        kit::write_file_atomic(out / "VMM_FULL.LZ", big_map_frame().bytes());
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen strategic: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen strategic", "OUTDIR FONT_SOURCE COLOURS MENU_PALETTE", gen_strategic);
