// The pictures of a terrain set, drawn from the catalogue's readable parameters in
// the war map's palette: tiles as lit surfaces of the 13 cell shapes with each
// terrain's texture, cell objects, walls, bridges and special objects as shaded
// solids under the one light of the unit pictures (iso_render.h), the markers and
// the two sides' flags, the cell and slot animations, and the view's own pictures
// (the selection arrow, the 13 highlight overlays, the top border piece and the
// status box's digits).
//
// A tile's pixels are the cell's quad (its four corners raised by the shape) with
// pixel centres on the two upper edges belonging to it and those on the lower edges
// to the neighbours, so the tiles of a map meet without gaps or overlaps whatever
// their shapes. Textures repeat with the cell along both grid axes, so tiles of one
// terrain run on seamlessly.
#pragma once
#include "datakit/maps/terrain_catalogue.h"
#include "datakit/tool/war_palette.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace terrain {

// A picture of 8-bit pixels (0 transparent) whose row 0 lies `top` rows from the
// anchor row (the tile's first row) and whose column 0 is the slot's left edge.
struct Art {
    int w = 0, h = 0, top = 0;
    std::vector<uint8_t> px;
    Art(int width, int rows, int first_row)
        : w(width), h(rows), top(first_row), px(size_t(width * rows), 0) {}
    uint8_t get(int x, int y) const; // y from the anchor row
    void set(int x, int y, uint8_t c);
    // Rows first .. last holding pixels, in anchor rows; false when empty.
    bool bounds(int* first, int* last) const;
};

// Which pixels of a slot belong to a tile of the shape, in anchor rows (the flat
// slot's top row is 0).
bool tile_owns(int shape, int x, int y);
int tile_first_row(int shape); // 0, or -18 with the north corner raised
int tile_rows(int shape);

// Every entry of the terrain set's archive and the view's pictures for COMMON, by
// entry name.
struct ArtFiles {
    std::map<std::string, std::string> archive; // <ARCHIVE>/NAME
    std::map<std::string, std::string> common;  // COMMON/NAME
};
ArtFiles draw_terrain_set(const Catalogue& cat, const kit::WarPalette& pal);

} // namespace terrain
