// Small helpers that the sight, movement and route rules share: record accessors and
// the geometry of the 41 x 41 window around a unit.
#pragma once
#include "battle/grid.h"
#include "battle/state/records.h"
#include "gamedata/unit_type.h"

#include <cstdint>

inline bool unit_has(const BattleUnit& u, uint32_t bit) {
    return (u.flags & bit) != 0;
}

// The unit type of a unit, or nullptr when its type index lies outside the table.
inline const UnitType* unit_type_of(const BattleUnit& u) {
    return u.type < UNIT_TYPE_COUNT ? &unit_types[u.type] : nullptr;
}

inline int32_t cell_height_level(const MapCell& c) {
    return static_cast<uint8_t>(c.height - 125);
}
inline uint16_t cell_object_class(const MapCell& c) {
    return c.object & 0xF800;
}

// A unit reference (slot + 1) that names a real slot; 0 and out-of-table values do not.
inline bool unit_ref_valid(uint8_t ref) {
    return ref >= 1 && ref <= BATTLE_UNIT_SLOTS;
}

enum { WINDOW_SIZE = 41, WINDOW_CENTRE = 20, WINDOW_CELLS = WINDOW_SIZE * WINDOW_SIZE };

// Map position of the window cell reached from (col, row) by `ne` steps to the NE and
// `se` steps to the SE (negative: SW and NW). In doubled columns (2 x col, + 1 on even
// rows) every edge step moves one doubled column and one row, so the position follows
// without walking. Returns false when the cell lies outside the map.
inline bool window_map_pos(int32_t col, int32_t row, int32_t ne, int32_t se, int32_t* x, int32_t* y) {
    int32_t dcol = 2 * col + ((row & 1) == 0 ? 1 : 0) + ne + se;
    int32_t r = row + se - ne;
    if (r < 0 || r >= map_height) return false;
    int32_t c = (dcol - ((r & 1) == 0 ? 1 : 0)) / 2;
    if (c < 0 || c >= map_width) return false;
    *x = c;
    *y = r;
    return true;
}
