// A unit changing into another type in place.
#include "battle/losses.h"
#include "battle/movement.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/stats.h"
#include "platform/log.h"

#include <cstring>

// Neither index is checked here, so the caller must have done it. Values outside this list, such
// as strength and ap_max, keep what the slot had; stats_update_unit has to follow for the derived
// ones.
void battle_copy_type_values(int slot, int type) {
    BattleUnit& u = battle_units[slot];
    const UnitType& t = unit_types[type];
    u.type = static_cast<uint16_t>(type);
    u.class_bits = t.class_bits;
    u.ap_attack = t.ap_attack;
    u.ap_step = t.ap_step;
    std::memcpy(u.attack, t.attack, sizeof u.attack);
    u.defence = t.defence;
    u.type_byte_68 = t.type_byte_68;
    u.sight = t.sight;
    u.weapon_range = t.weapon_range;
}

void battle_transform_unit(int slot, int type, int32_t origin_col, int32_t origin_row) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    // The new type indexes the unit-type table; data names it.
    if (type < 0 || type >= UNIT_TYPE_COUNT) {
        log_errorf("Unit %d cannot change into type %d", slot, type);
        return;
    }
    BattleUnit& u = battle_units[slot];
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    // The old view is withdrawn while u.sight still holds the old type's value; after the copy the
    // scan would take back a different area than the unit had added.
    los_scan_window(slot, u.sight, -1, SCAN_SIGHT);

    battle_copy_type_values(slot, type);
    stats_update_unit(slot);
    // Both scans change only pending counts, so the single commit applies the net difference.
    los_scan_window(slot, u.sight, 1, SCAN_SIGHT);
    los_commit_visibility();

    battle_view.unitgfx_load(slot, 0);
    battle_set_unit_screen_pos(slot);
    // Backgrounds are saved before anything is drawn, or they would contain the units themselves.
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    u.flags |= UNIT_DRAWN;
    battle_view.render_queue_anim_slots(origin_col, origin_row);
    battle_view.render_queue_units(origin_col, origin_row);
    battle_view.render_draw_sorted();
    battle_view.panel_present_frame(0);

    // Weapon range and step cost may have changed with the type, so the old marks no longer hold.
    los_clear_target_marks();
    los_scan_window(slot, u.weapon_range, 1, SCAN_ATTACK);
    path_clear_range_marks();
    path_compute_range(slot);
}
