// The landing of a flying unit and the take-off of one that has just become its
// flying type: 15 frames of 8 rows each, then the unit stands in its new layer.
#include "battle/loop/action_steps.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_state.h"
#include "battle/losses.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "platform/log.h"
#include "platform/tick.h"

namespace {

// Moves a unit's picture between the flying height and the ground by changing drawn_offset, with
// action_frame as the shared counter. State 1 prepares the action and becomes 2; the same pass
// already shows frame 1, and the sixteenth pass settles the unit and returns the state to 0. The
// landing changes type and map layer only in that last pass, while the take-off starts from a unit
// that already has its flying type.
enum : int32_t { PACE_VERTICAL = 8 };

int32_t rows(int32_t n) {
    return n * static_cast<int32_t>(view_geometry.view_pitch);
}

void start_vertical(BattleUnit& u) {
    action_frame = 0;
    action_frame_total = VERTICAL_FRAMES;
    u.facing &= static_cast<uint8_t>(~1u);
}

// The landed unit in the ground layer as its ground type; false (nothing changed)
// when the type lies outside the table or the ground is taken.
bool become_ground_unit(int32_t unit) {
    BattleUnit& u = battle_units[unit];
    const UnitType& t = action_type(unit);
    const int32_t type = t.ability_param_b;
    if (type >= UNIT_TYPE_COUNT) {
        log_errorf("Unit %d cannot land as type %d", unit, type);
        return false;
    }
    if (u.cell >= MAP_CELL_CAPACITY) return false;
    MapCell& c = map_cells[u.cell];
    // Map cells store slot + 1, with 0 for empty: unit 7 is stored as 8, so its own entry does not
    // block it.
    if (c.ground_unit != 0 && c.ground_unit != unit + 1) {
        log_errorf("Unit %d cannot land on the taken cell %d", unit, u.cell);
        return false;
    }
    battle_view.render_erase_units();
    if (c.air_unit == unit + 1) {
        c.ground_unit = c.air_unit;
        c.air_unit = 0;
    }
    // The old sight must be taken off before the new type's values replace u.sight; the scan with
    // 1 below then adds the new range. Swapped, the two scans would not match what was counted
    // before.
    los_scan_window(unit, u.sight, -1, SCAN_SIGHT);
    action_pay(u, t.ability_ap);
    battle_copy_type_values(unit, type);
    stats_update_unit(unit);
    los_scan_window(unit, u.sight, 1, SCAN_SIGHT);
    los_commit_visibility();
    return true;
}

} // namespace

void action_step_landing() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    if (landing_state == 1) {
        start_vertical(u);
        landing_state = 2;
        action_unsettle(u);
    }
    busy = 1;
    slow_countdowns[1] = PACE_VERTICAL;
    if (action_frame < VERTICAL_FRAMES) {
        if (action_frame < 0) action_frame = 0;
        action_frame++;
        // Frame 1 gives 8 rows and frame 15 gives 120, the whole flying lift.
        u.drawn_offset = rows(action_frame * VERTICAL_ROWS);
        action_follow_with_arrow(unit);
        action_redraw(1);
        return;
    }
    u.flags &= ~UNIT_AIRBORNE;
    strip_unit = -1;
    u.drawn_offset = 0;
    become_ground_unit(unit);
    battle_draw_unit(unit, view_origin_col, view_origin_row, 0);
    // No commit is needed, as become_ground_unit has committed the visibility after a successful
    // change.
    action_refresh_marks(false);
    action_follow_with_arrow(unit);
    battle_draw_unit(unit, view_origin_col, view_origin_row, 0);
    landing_state = 0;
    action_complete();
}

void action_step_take_off() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    if (takeoff_state == 1) {
        start_vertical(u);
        takeoff_state = 2;
        u.entrenchment = 0;
    }
    busy = 1;
    slow_countdowns[1] = PACE_VERTICAL;
    if (action_frame < VERTICAL_FRAMES) {
        if (action_frame < 0) action_frame = 0;
        action_frame++;
        // The landing's count in reverse: frame 1 gives 120 - 8 = 112 rows, frame 15 gives 0.
        u.drawn_offset = rows(FLYING_LIFT_ROWS - VERTICAL_ROWS * action_frame);
        action_follow_with_arrow(unit);
        action_redraw(1);
        return;
    }
    u.flags &= ~UNIT_AIRBORNE;
    strip_unit = -1;
    u.drawn_offset = 0;
    action_follow_with_arrow(unit);
    action_refresh_marks(true);
    battle_draw_unit(unit, view_origin_col, view_origin_row, 0);
    takeoff_state = 0;
    action_complete();
}
