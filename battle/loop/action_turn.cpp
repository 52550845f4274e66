// Turning on the spot, the form change animation and the special ability that
// follows them.
#include "battle/abilities.h"
#include "battle/combat_sounds.h"
#include "battle/grid.h"
#include "battle/loop/action_steps.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/panel_buttons.h"
#include "battle/losses.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "gamedata/loaders.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/sound_pos.h"
#include "platform/tick.h"

namespace {
// Advances a turn, a form change and a special ability, each by one pass when actions_step calls
// it. The turn and the form change set slow_countdowns[1] again, so their next step waits. The
// ability runs whole in a single pass and relies on actions_step to hold it back until turn_state
// and morph_state are 0.
enum : int32_t { PACE_TURN = 3, PACE_MORPH = 8 };
} // namespace

void action_step_turn() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    slow_countdowns[1] = PACE_TURN;
    bool moved = false;
    if (u.facing != turn_target_facing) {
        u.facing = static_cast<uint8_t>(move_step_facing(u.facing, turn_target_facing));
        moved = true;
    }
    if (action_type(unit).class_bits & CLASS_TURRET) {
        // turn_state is 1 in the first pass only, so the long sample starts once and runs until
        // the turn ends.
        if (turn_state == 1)
            combat_sounds.sound_start_long_sample(sample_names[SAMPLE_TURRET_TURNING], u.cell,
                                                  view_origin_col, view_origin_row);
        if (u.turret_facing != turn_target_facing) {
            u.turret_facing = static_cast<uint8_t>(move_step_facing(u.turret_facing, turn_target_facing));
            moved = true;
        }
    }
    turn_state = 2;
    // The pass that reaches the target still redraws and returns; the next finds nothing to move
    // and ends the turn, so n steps take n + 1 passes.
    if (moved) {
        action_redraw(0);
        return;
    }
    turn_state = 0;
    // Types without a turret never stepped turret_facing above, so it is brought into line with
    // the hull here.
    u.facing = u.turret_facing = static_cast<uint8_t>(turn_target_facing);
    combat_sounds.sound_stop_long_sample();
}

void action_step_morph() {
    const int32_t unit = acting_unit_slot();
    busy = 1;
    slow_countdowns[1] = PACE_MORPH;
    morph_state = sprite_step_unit_transform(unit, morph_direction, view_origin_col, view_origin_row);
    battle_set_unit_screen_pos(unit);
    if (morph_state != 0) return;
    morph_keep_picture = 0;
    action_refresh_marks(true);
    action_complete();
}

void action_step_ability() {
    const int32_t unit = acting_unit_slot();
    BattleUnit& u = battle_units[unit];
    const UnitType& t = action_type(unit);
    switch (t.ability) {
    case ABILITY_CHANGE_FORM:
    case ABILITY_CHANGE_BACK:
    case ABILITY_CHANGE_FORM_2:
    case ABILITY_CHANGE_BACK_2:
        // The other type indexes the unit-type table; a change it cannot name is
        // not made and costs nothing.
        if (t.ability_param_b >= UNIT_TYPE_COUNT) {
            log_errorf("Unit %d cannot change into type %d", unit, t.ability_param_b);
            break;
        }
        if (t.ability == ABILITY_CHANGE_FORM || t.ability == ABILITY_CHANGE_BACK) {
            sound_play_unit_c(unit, view_origin_col, view_origin_row);
            u.turret_facing = u.facing;
        }
        action_pay(u, t.ability_ap);
        battle_transform_unit(unit, t.ability_param_b, view_origin_col, view_origin_row);
        strip_unit = -1;
        break;
    default: ability_perform(unit, view_origin_col, view_origin_row); break;
    }
    // Cleared after a refused change too; otherwise actions_step would run the ability again at
    // the next pass.
    ability_requested = 0;
    if (action_is_player(unit)) panel_refresh();
    los_commit_visibility();
    action_refresh_marks(false);
    busy = 0;
    // Latched clicks, the hovered cell and the cached pointer position are dropped, so no input
    // from before the ability acts on the changed unit.
    left_click.latched = 0;
    right_click.latched = 0;
    hover_cell = -1;
    pointer_cache_x = pointer_cache_y = POINTER_CACHE_RESET;
    redraw_kind = REDRAW_FULL;
    go_to_frame_end = 1;
}
