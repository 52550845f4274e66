// The 13 cell shapes as the war map draws them: which corners of a cell lie one
// height level (18 pixel rows) above the cell's level, where a tile's top row lies
// above the flat slot's top, and the row below the tile's top where a unit stands
// (the view's move entry table starts every north-corner entry there).
#pragma once
#include <array>

namespace kit {

enum Corner { CORNER_N, CORNER_E, CORNER_S, CORNER_W };

struct CellShape {
    std::array<int, 4> raised; // N, E, S, W: 1 for a corner one level up
    int top;                   // rows the tile's top lies above the flat slot's top (0 or 18)
    int rest_row;              // the unit's standing point, rows below the tile's top
};

// By shape class 1-13 (index shape - 1).
inline const std::array<CellShape, 13>& cell_shapes() {
    static const std::array<CellShape, 13> shapes = {{
        {{0, 0, 0, 0}, 0, 24},  // 1 flat
        {{1, 1, 0, 1}, 18, 24}, // 2 the south corner low
        {{1, 0, 0, 0}, 18, 42}, // 3 the north corner up
        {{1, 0, 0, 1}, 18, 33}, // 4 ramp up to the north-west edge
        {{0, 0, 0, 1}, 0, 16},  // 5 the west corner up
        {{1, 0, 1, 1}, 18, 33}, // 6 the east corner low
        {{0, 0, 1, 1}, 0, 16},  // 7 ramp up to the south-west edge
        {{0, 0, 1, 0}, 0, 24},  // 8 the south corner up
        {{0, 1, 1, 1}, 0, 8},   // 9 the north corner low
        {{0, 1, 1, 0}, 0, 16},  // 10 ramp up to the south-east edge
        {{0, 1, 0, 0}, 0, 15},  // 11 the east corner up
        {{1, 1, 1, 0}, 18, 32}, // 12 the west corner low
        {{1, 1, 0, 0}, 18, 32}, // 13 ramp up to the north-east edge
    }};
    return shapes;
}

} // namespace kit
