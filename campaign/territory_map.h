// The territory click map of a campaign level, LEVEL_nn.CLK in COMMON: for every
// pixel of the level picture, the territory it belongs to and whether it lies on a
// territory's border line. Little-endian:
//   u16 H (rows), u16 W (pixels per row), u16 x H row offsets (from the start of
//   the map, used by the hit test only), then the rows back to back, each a run of
//   u16: low byte the length 1..255, high byte bits 0-6 the territory (0 none),
//   bit 7 a border run. A row's lengths add up to W.
// The routines walk the runs and never unpack the map. They trust a map that
// territory_map_check passed; territory_map_load keeps only such maps.
#pragma once
#include <cstdint>

enum {
    CLK_MAP_BYTES_MAX = 24000,
    CLK_MAP_WIDTH = 379, // the level pictures the map goes with
    CLK_MAP_HEIGHT = 259,
    CLK_TERRITORY_LIMIT = 32, // territory numbers index the level's 32 territories
    CLK_BORDER_RUN = 0x80,
    CLK_TERRITORY_MASK = 0x7F,
    CLK_HATCH_COLOUR = 123,       // no territory selected, or the selected one
    CLK_HATCH_OTHER_COLOUR = 120, // the others while one is selected
    CLK_OUTLINE_COLOUR = 123,
};

struct TerritoryBox { // a border's box; all 0 for a territory without border runs
    uint16_t x, y, width, height;
};

// The loaded map of the running level; an empty map (H 0, W 0) when none was loaded
// or the file was refused.
extern uint8_t territory_map[CLK_MAP_BYTES_MAX];

// Why a map is refused, or nullptr when it is sound: at most CLK_MAP_BYTES_MAX bytes,
// the given width and height, every row offset inside the file and equal to where
// its row starts, no run of length 0, every row adding up to W, territories below
// CLK_TERRITORY_LIMIT.
const char* territory_map_check(const uint8_t* map, uint32_t size, uint16_t width, uint16_t height);

// Loads LEVEL_nn.CLK of the level into territory_map. A missing or refused map
// leaves the map empty (every point outside, nothing drawn) and logs one line.
bool territory_map_load(int32_t level);
void territory_map_clear();

// Draws the territories by state from src into dst (both W wide): held ones plain,
// visible unheld ones and the selected one (1..127, 0 none) hatched, the rest and
// every border run left as dst has them. flags: one TERRITORY_* byte per number.
void territory_draw_hatched(const uint8_t* flags, const uint8_t* src, const uint8_t* map, uint8_t* dst,
                            int32_t selected);
// Copies the inner runs of every visible, held territory from src into dst.
void territory_copy_held(const uint8_t* flags, const uint8_t* src, const uint8_t* map, uint8_t* dst);
// The territory under a pixel (a border run gives the territory it borders), 0 none.
int32_t territory_at_point(int32_t x, int32_t y, const uint8_t* map);
// Paints b's border runs in CLK_OUTLINE_COLOUR into dst and measures the border
// runs of a and b by their start columns, each box widened by one pixel and kept
// inside the map.
void territory_pair_bounds(int32_t a, int32_t b, const uint8_t* map, uint8_t* dst, TerritoryBox* box_a,
                           TerritoryBox* box_b);
// The centre of a territory's border runs (their start columns), (0, 0) with none.
void territory_bounds(int32_t territory, const uint8_t* map, int32_t* centre_x, int32_t* centre_y);
