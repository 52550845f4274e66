// The war map's staggered grid: cell numbering, neighbours, facings, directions,
// step distances and the object rule for putting units on cells.
//
// Cell index = row x map_width + column. Every row is shifted by half a cell against
// its neighbours; with e = 1 on even rows and 0 on odd rows the eight neighbours are
//   N  (x, y-2)      NE (x+e, y-1)    E (x+1, y)     SE (x+e, y+1)
//   S  (x, y+2)      SW (x-1+e, y+1)  W (x-1, y)     NW (x-1+e, y-1)
// Facings count clockwise from N in sixteenths of a turn: N 0, NE 2, E 4 ... NW 14.
#pragma once
#include <cstdint>

enum {
    FACING_N = 0,
    FACING_NE = 2,
    FACING_E = 4,
    FACING_SE = 6,
    FACING_S = 8,
    FACING_SW = 10,
    FACING_W = 12,
    FACING_NW = 14,
};

int battle_cell_col(int cell);
int battle_cell_row(int cell);

// Edge neighbours: store the neighbour's index in *out and return its object class.
// No bounds check against the map (callers keep to the playable margins); a
// neighbour outside the cell table answers OBJECT_CLASS_MASK, a blocking class.
int battle_get_neighbour_sw(int cell, int* out);
int battle_get_neighbour_nw(int cell, int* out);
int battle_get_neighbour_se(int cell, int* out);
int battle_get_neighbour_ne(int cell, int* out);

// Facing 0, 2 ... 14 from one cell to a neighbour; -1 when to is no neighbour.
int move_get_direction(int from, int to);
// The facing after one turning step toward goal, the shorter way round.
int move_step_facing(int current, int goal);
// Steps between two cells when every neighbour is one step away.
int path_measure_distance(int a, int b);
// 1 when a unit of these class bits may be put on a cell of this object class.
int move_can_enter_cell(int class_bits, int object_class);
