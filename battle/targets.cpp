// Target lists: the units within a reach of a unit, optionally in its line of sight,
// read from the marks of a marking scan.
#include "battle/movement.h"
#include "battle/sight.h"

// The scan does the searching: it marks the cells in reach, and the loop collects the units
// standing on marked cells in rising slot order. Kinds 1-3 ask for reach alone and 4-6 for line of
// sight too; another kind scans nothing and gives 0. A null out only counts; otherwise it needs
// room for up to BATTLE_UNIT_SLOTS - 1 entries.
int32_t combat_list_targets(int32_t unit, int32_t range, int32_t kind, uint8_t* out, int32_t display_unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return 0;
    los_clear_target_marks();
    path_clear_range_marks();
    int32_t count = 0;
    if (kind >= 1 && kind <= 6) {
        los_scan_window(unit, range, 1, kind <= 3 ? SCAN_REACH : SCAN_REACH_IN_SIGHT);
        const BattleUnit& u = battle_units[unit];
        // Kind 5, for example, gives (5 - 1) % 3 = 1: everyone, in sight.
        int32_t set = (kind - 1) % 3; // 0 the other side, 1 everyone, 2 the player's of another type
        int32_t first = 0, last = BATTLE_UNIT_SLOTS - 1;
        if (set == 0) {
            first = battle_is_player_slot(unit) ? BATTLE_SIDE_SPLIT : 0;
            last = battle_is_player_slot(unit) ? BATTLE_UNIT_SLOTS - 1 : BATTLE_SIDE_SPLIT - 1;
        } else if (set == 2) {
            last = BATTLE_SIDE_SPLIT - 1;
        }
        for (int32_t s = first; s <= last; s++) {
            const BattleUnit& t = battle_units[s];
            if (t.slot_id == 0 || s == unit) continue;
            if (set == 2 && t.type == u.type) continue;
            if (t.cell >= MAP_CELL_CAPACITY || !(map_cells[t.cell].marks & CELL_TARGET_GROUND)) continue;
            if (out) out[count] = static_cast<uint8_t>(s);
            count++;
        }
    }
    // The query used the same marks as the selection display, so they are wiped and display_unit's
    // own are built again. With -1 they stay cleared.
    los_clear_target_marks();
    path_clear_range_marks();
    if (display_unit >= 0 && display_unit < BATTLE_UNIT_SLOTS) {
        los_scan_window(display_unit, battle_units[display_unit].weapon_range, 1, SCAN_ATTACK);
        path_compute_range(display_unit);
    }
    return count;
}

// Asks the same question as if the unit stood on cell, by lending it that position for the call.
// With map_width 10, cell 37 becomes row 3, column 7.
int32_t combat_list_targets_from(int32_t unit, int32_t cell, int32_t range, int32_t kind, uint8_t* out,
                                 int32_t display_unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || map_width <= 0 || cell < 0 || cell >= map_width * map_height)
        return 0;
    BattleUnit& u = battle_units[unit];
    uint16_t col = u.col, row = u.row, at = u.cell;
    u.row = static_cast<uint16_t>(cell / map_width);
    u.col = static_cast<uint16_t>(cell % map_width);
    u.cell = static_cast<uint16_t>(cell);
    int32_t count = combat_list_targets(unit, range, kind, out, display_unit);
    u.col = col;
    u.row = row;
    u.cell = at;
    return count;
}
