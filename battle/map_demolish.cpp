/*
 * Destroys the bridge around a cell: battle_demolish_around_cell walks to the bridge's end, lays a
 * 3 x 3 block from there, and demolish_cell changes the block's cells one by one.
 */
#include "battle/map_demolish.h"

#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/losses.h"

namespace {

enum { BLOCK = 3 };

struct Position {
    int col, row;
    bool inside() const { return col >= 0 && col < map_width && row >= 0 && row < map_height; }
    int cell() const { return row * map_width + col; }
    // The edge neighbour toward facing NE, SE, SW or NW (rows are staggered).
    Position step(int dcol_even, int dcol_odd, int drow) const {
        return {col + ((row & 1) == 0 ? dcol_even : dcol_odd), row + drow};
    }
    Position ne() const { return step(1, 0, -1); }
    Position se() const { return step(1, 0, 1); }
    Position sw() const { return step(0, -1, 1); }
    Position nw() const { return step(0, -1, -1); }
};

bool is_bridge(const Position& p) {
    return p.inside() && (map_cells[p.cell()].object & OBJECT_CLASS_MASK) == OBJECT_BRIDGE;
}

void demolish_cell(const Position& p, bool middle) {
    if (!p.inside()) return; // a block at the map's edge stops there
    MapCell& c = map_cells[p.cell()];
    for (int32_t k = 0; k < map_bridge_tile_count; ++k) {
        if (map_bridge_tiles[k].intact_tile != c.tile) continue;
        c.tile = map_bridge_tiles[k].destroyed_tile;
        break;
    }
    c.object_strength = 0;
    c.cell_flags |= CELL_TILE_CHANGED;
    if ((c.object & OBJECT_CLASS_MASK) == OBJECT_BRIDGE) c.object = OBJECT_PASS_B;
    // Only the middle cell of the block loses its ground unit. ground_unit holds the slot number
    // plus one, so 0 means nobody.
    if (middle && c.ground_unit) {
        int slot = c.ground_unit - 1;
        if (!(battle_units[slot].class_bits & CLASS_PASS_B)) battle_remove_destroyed_unit(slot);
    }
}

} // namespace

void battle_demolish_around_cell(int cell) {
    if (map_width <= 0 || cell < 0 || cell >= map_width * map_height) return;
    Position c{cell % map_width, cell / map_width};
    while (is_bridge(c.sw())) c = c.sw();
    while (is_bridge(c.nw())) c = c.nw();
    // The block starts beside the end, so that its middle is the end's SE or NE neighbour. For an
    // end at (4, 10) with a bridge cell to the SE it starts at (4, 11), and one step SE and one NE
    // lead to the middle, (5, 11).
    c = is_bridge(c.se()) ? c.sw() : c.nw();
    Position row_start = c;
    for (int i = 0; i < BLOCK; ++i, row_start = row_start.se()) {
        Position p = row_start;
        for (int j = 0; j < BLOCK; ++j, p = p.ne()) demolish_cell(p, i == 1 && j == 1);
    }
}
