// "gen pages": the pictures of the strategic screens that show the army's figures:
// the production screen (its frame VMF_FULL.LZ, the factory page FACTORY.LZ with
// the map area, the cells and the wells the game writes its figures into). They
// draw in the shared colours 0-127 (_SHARED1.PAL and _SHARED2.PAL), so that the
// screens' own colours from 128 on stay free for their palettes.
#include "datakit/tool/command.h"
#include "datakit/tool/glyphs.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/picture_kit.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int SCREEN_H = 480;
constexpr int FRAME_W = 575;
constexpr int CONTENT_X = 6;
constexpr int CONTENT_Y = 8;
constexpr int CONTENT_W = 569;
constexpr int CONTENT_H = 464;

// The shared colours (picture_kit.h's title palette, which _SHARED1.PAL and
// _SHARED2.PAL take their entries from).
enum : uint8_t {
    NIGHT = kit::TITLE_DARK, // 15 shades
    GREY = kit::TITLE_GREY,  // 16 shades
    SKY = kit::TITLE_SKY,    // 64 shades
    DUSK = kit::TITLE_DUSK,  // 32 shades
    TEXT = kit::TITLE_TEXT,
    LABEL = kit::TITLE_LABEL,
};

double grain(int x, int y) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y / 2) * 40503u;
    return double((h >> 13) % 100) / 100.0;
}

uint8_t grey(double t, int x, int y) {
    return kit::dither(t, GREY, 16, x, y);
}
uint8_t night(double t, int x, int y) {
    return kit::dither(t, NIGHT, 15, x, y);
}

// Brushed steel.
void steel(kit::Canvas& c, int x0, int y0, int w, int h, double base) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) c.put(x, y, grey(base + 0.08 * grain(x, y), x, y));
}

// A well sunk into the steel: dark inside, shade on the top and left, light below.
void well(kit::Canvas& c, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.put(x + i, y + j, night(0.1 + 0.25 * j / std::max(h - 1, 1), x + i, y + j));
    c.bevel(x, y, w, h, GREY + 2, GREY + 11);
}

// A raised plate with a caption.
void plate(kit::Canvas& c, const kit::Glyphs& g, int x, int y, int w, int h, const std::string& caption) {
    steel(c, x, y, w, h, 0.45);
    c.bevel(x, y, w, h, GREY + 12, GREY + 3);
    if (!caption.empty()) kit::draw_title(c, g, caption, x, w, y + (h - 12) / 2, 1, TEXT, GREY + 1);
}

void rivet(kit::Canvas& c, int x, int y) {
    c.put(x, y, GREY + 14);
    c.put(x + 1, y, GREY + 10);
    c.put(x, y + 1, GREY + 10);
    c.put(x + 1, y + 1, GREY + 3);
}

// A screen's frame picture: steel bands around the content area and a seam on its
// edges; what lies inside is covered by the screen's own pictures.
kit::Canvas frame(double base) {
    kit::Canvas c(FRAME_W, SCREEN_H);
    steel(c, 0, 0, FRAME_W, SCREEN_H, base);
    for (int x = 0; x < FRAME_W; ++x) {
        c.put(x, 0, GREY + 13);
        c.put(x, SCREEN_H - 1, GREY + 1);
        c.put(x, CONTENT_Y - 1, GREY + 2);
        c.put(x, CONTENT_Y + CONTENT_H, GREY + 12);
    }
    for (int y = 0; y < SCREEN_H; ++y) {
        c.put(0, y, GREY + 13);
        c.put(CONTENT_X - 1, y, GREY + 2);
    }
    for (int x = 20; x < FRAME_W - 10; x += 40)
        for (int y : {2, SCREEN_H - 5}) rivet(c, x, y);
    return c;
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
    kit::Canvas c(CONTENT_W, CONTENT_H);
    steel(c, 0, 0, CONTENT_W, CONTENT_H, 0.3);
    for (int x = 0; x < CONTENT_W; ++x) c.put(x, CONTENT_H - 1, GREY + 1);
    // Smokestacks on the two sides of the map, the factory's sign.
    for (int side : {0, 1}) {
        int x0 = side == 0 ? 22 : CONTENT_W - 68;
        for (int k = 0; k < 3; ++k) {
            int sx = x0 + 16 * k, top = 60 + 30 * k;
            for (int y = top; y < 250; ++y)
                for (int x = sx; x < sx + 10; ++x) c.put(x, y, grey(0.55 - 0.3 * (x - sx) / 10.0, x, y));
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
    steel(c, CELL_X - 4, CELL_Y - 4, CELL_W * CELLS + 8, CELL_H + 8, 0.22);
    for (int i = 0; i < CELLS; ++i) well(c, CELL_X + CELL_W * i, CELL_Y, CELL_W, CELL_H);
    kit::draw_text(c, g, "Total", TOTAL_X - 46, TOTAL_Y + 3, 1, LABEL);
    well(c, TOTAL_X, TOTAL_Y, TOTAL_W, TOTAL_H);
    for (int x : {RESEARCH_X, MONEY_X}) {
        plate(c, g, x, FIGURE_Y, FIGURE_W, FIGURE_H, "");
        well(c, x, FIGURE_Y + FIGURE_H, FIGURE_W, FIGURE_H);
    }
    // The share bar between the two buttons: research on its left, money on its right.
    steel(c, RAISE_X - 4, BUTTON_Y - 6, LOWER_X + BUTTON_W - RAISE_X + 8, 28, 0.2);
    well(c, BAR_X, BAR_Y, BAR_W, BAR_H);
    for (int x = BAR_X + 2; x < BAR_X + BAR_W - 2; x += 7) c.put(x, BAR_Y + BAR_H - 2, GREY + 8);
    return c;
}

int gen_pages(const TvkitArgs& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tvkit gen pages OUTDIR FONT_SOURCE\n");
        return 2;
    }
    try {
        kit::Glyphs g = kit::read_glyphs(args[1]);
        kit::fs::path out(args[0]);
        kit::fs::create_directories(out);
        kit::write_file_atomic(out / "VMF_FULL.LZ", frame(0.35).bytes());
        kit::write_file_atomic(out / "FACTORY.LZ", factory_page(g).bytes());
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen pages: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen pages", "OUTDIR FONT_SOURCE", gen_pages);
