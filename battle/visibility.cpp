// The player's view: committing the pending counts, spreading the view over connected
// blocking objects, clearing target marks, and the sight questions asked of the scan.
#include "battle/sight.h"

namespace {

// Work stack of one flood: every cell is pushed at most once (it is marked when pushed),
// so room for the whole map always suffices.
int32_t flood_stack[MAP_CELL_CAPACITY];

bool floods(const MapCell& c) {
    uint16_t cls = cell_object_class(c);
    return cls >= 0x1000 && cls <= 0x3000;
}

void flood_visit(int32_t x, int32_t y, int32_t delta, int32_t* depth) {
    // A neighbour past the left or right edge is not on the map, whatever its index says.
    if (x < 0 || x >= map_width || y < 0 || y >= map_height) return;
    int32_t n = y * map_width + x;
    MapCell& c = map_cells[n];
    if (!floods(c) || (c.marks & CELL_COMMIT_FLAG)) return;
    flood_stack[(*depth)++] = n;
    c.seen_player_pending = static_cast<int8_t>(c.seen_player_pending + delta);
    c.marks |= CELL_EXPLORED_BEFORE | CELL_COMMIT_FLAG;
    if (flood_cell_count < MAP_CELL_CAPACITY) flood_cells[flood_cell_count++] = n;
}

// The enemy AI's distance between two units (from their columns and rows), which the
// AI's contact test compares with the sight; the battle sits below the AI, so it is
// computed here.
int32_t unit_grid_distance(const BattleUnit& a, const BattleUnit& b) {
    int32_t x1 = a.col, y1 = a.row, x2 = b.col, y2 = b.row;
    int32_t dy = y1 > y2 ? y1 - y2 : y2 - y1;
    if ((y1 & 1) == (y2 & 1)) return dy / 2 + (x1 > x2 ? x1 - x2 : x2 - x1);
    if (y2 & 1) {
        int32_t t = x1;
        x1 = x2;
        x2 = t;
    }
    return x1 > x2 ? (x1 - x2) + dy / 2 : dy / 2 + (x2 - x1) + 1;
}

void set_visible(uint8_t ref) {
    if (unit_ref_valid(ref)) battle_units[ref - 1].flags |= UNIT_VISIBLE;
}

} // namespace

void los_flood_reveal(int32_t cell, int32_t delta) {
    if (map_width <= 0 || cell < 0 || cell >= map_width * map_height) return;
    map_cells[cell].marks |= CELL_COMMIT_FLAG;
    if (flood_cell_count < MAP_CELL_CAPACITY) flood_cells[flood_cell_count++] = cell;
    int32_t depth = 0;
    flood_stack[depth++] = cell;
    while (depth > 0) {
        int32_t c = flood_stack[--depth];
        int32_t y = c / map_width, x = c % map_width;
        int32_t s = (y & 1) == 0 ? 1 : -1;
        flood_visit(x, y - 1, delta, &depth);
        flood_visit(x + s, y - 1, delta, &depth);
        flood_visit(x, y + 1, delta, &depth);
        flood_visit(x + s, y + 1, delta, &depth);
    }
}

void los_commit_visibility() {
    const int32_t cells = map_width * map_height;
    for (int32_t n = 0; n < cells; n++) {
        MapCell& c = map_cells[n];
        c.seen_player = static_cast<uint8_t>(c.seen_player + c.seen_player_pending);
        if (c.seen_player != 0) {
            set_visible(c.ground_unit);
            set_visible(c.air_unit);
        }
        if (c.seen_player_units != 0) set_visible(c.air_unit);
        if (c.marks & CELL_EXPLORED_BEFORE) c.marks |= CELL_EXPLORED;
        c.seen_player_pending = 0;
    }
}

void los_clear_target_marks() {
    // The lists are written by the scan only; an entry is a cell index of the map.
    for (int32_t n = 0; n < target_cell_count; n++)
        map_cells[target_cells[n]].marks &= static_cast<uint8_t>(~(CELL_TARGET_GROUND | CELL_TARGET_AIR));
    target_cell_count = 0;
    for (int32_t n = 0; n < air_target_cell_count; n++)
        map_cells[air_target_cells[n]].marks &= static_cast<uint8_t>(~(CELL_TARGET_GROUND | CELL_TARGET_AIR));
    air_target_cell_count = 0;
}

int32_t los_can_see_cell(int32_t unit, int32_t cell) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return 0;
    los_target_cell = cell;
    return los_scan_window(unit, battle_units[unit].sight, 0, SCAN_SEE_CELL);
}

int32_t los_can_attack_unit(int32_t unit, int32_t target) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return 0;
    los_target_unit = target;
    return los_scan_window(unit, battle_units[unit].weapon_range, 0, SCAN_HIT_UNIT);
}

int32_t los_can_fire_at(int32_t unit, int32_t target) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || target < 0 || target >= BATTLE_UNIT_SLOTS) return 0;
    const BattleUnit& u = battle_units[unit];
    const BattleUnit& t = battle_units[target];
    if (unit_grid_distance(u, t) > u.sight) return 0;
    los_target_cell = t.cell;
    int32_t r = los_scan_window(unit, u.sight, 0, SCAN_SEE_CELL);
    return r == 3 || (r == 1 && (t.class_bits & CLASS_FLYING)) ? 1 : 0;
}

void los_reveal_from_cell(int32_t cell, int32_t range) {
    los_scan_window(cell, range, 0, SCAN_SIGHT_FROM_CELL);
    los_commit_visibility();
}
