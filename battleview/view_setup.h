// The war map's colours and tables as the battle loads them with a map: the palette
// from its four files (MAP.PAL 0-127 and CYCLE.PAL 240-255 of the map's terrain set,
// UNITS.PAL 128-223 and SYSTEM.PAL 224-239 of COMMON), each file holding only its
// own colours and loaded at its first entry; the six shade tables of the terrain set;
// the doubly darkened table of shadows and status boxes.
#pragma once
#include <cstdint>

enum { WAR_MAP_PALETTE_BYTES = 768 };

// 8-bit R, G, B of the 256 colours.
extern uint8_t war_map_palette[WAR_MAP_PALETTE_BYTES];

// Each file read into its range; a missing or short one is logged and leaves its
// range as it was. True when all four were read.
bool view_load_palette(const char* terrain_archive);
// The six shade tables (a missing one is logged and becomes the identity), then
// colour_remap_table from the dark one, then the overview's colours
// (view_load_map_colours). True when all six tables were read.
bool view_load_shade_tables(const char* terrain_archive);
