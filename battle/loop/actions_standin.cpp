// STAND-IN (running actions): see actions_standin.h.
#include "battle/loop/actions_standin.h"

#include "battle/attack.h"
#include "battle/move_step.h"
#include "battle/state/records.h"

// Keeps the action state and sets it when a move or an attack starts, but contains no step that
// advances it. A move needs a traced path; an attack only records its arguments and sets
// attack_phase.
int32_t acting_unit = -1;
int32_t path_cells[PATH_MAX_CELLS];
int32_t path_costs[PATH_MAX_CELLS];
int32_t path_steps = 0;
int32_t action_step = 0;
uint32_t portal_move_state = 0;
int32_t attack_kind = ATTACK_KIND_UNIT;
int32_t attack_target = -1;
uint32_t turn_state = 0;
int32_t turn_target_facing = 0;
int32_t morph_direction = 1;
uint8_t ability_requested = 0;
uint32_t landing_state = 0;
uint32_t takeoff_state = 0;

int32_t action_start_move(int32_t unit, int32_t cell) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return 0;
    // path_steps takes the result before the test, so a failed start changes it while acting_unit
    // keeps its value.
    path_steps = path_trace_to_cell(cell, path_cells, path_costs, unit);
    if (path_steps <= 0) return 0;
    acting_unit = unit;
    action_step = 0;
    BattleUnit& u = battle_units[unit];
    if (battle_unit_type(u).ability == ABILITY_PORTAL_MOVE)
        portal_move_state = 1;
    else
        move_anim_state = MOVE_START;
    u.flags |= UNIT_ANIMATED;
    // Reports only that the move started; the length is in path_steps.
    return 1;
}

void action_start_attack(int32_t unit, int32_t kind, int32_t target) {
    acting_unit = unit;
    attack_kind = kind;
    attack_target = target;
    attack_phase = ATTACK_SET_UP;
}
