/*
 * Replaces the shared target marks and movement range with one unit's; a slot outside the table
 * leaves the old marks standing.
 */
#include "battle/unit_selection.h"

#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/state/records.h"

void battle_mark_selection(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    los_clear_target_marks();
    los_scan_window(unit, battle_units[unit].weapon_range, 1, SCAN_ATTACK);
    path_clear_range_marks();
    path_compute_range(unit);
}
