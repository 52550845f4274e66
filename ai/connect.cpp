/*
 * Fills the slots of battle_ai with the AI's functions, so the battle can call them through that
 * table; ai_connect has to run before a slot is used.
 */
#include "ai/connect.h"

#include "ai/executor.h"
#include "ai/groups.h"
#include "ai/planner.h"
#include "ai/reach.h"
#include "ai/reaction.h"
#include "battle/state/ai_entries.h"

namespace {

// This wrapper and the next pass their one argument on and return nothing, giving the slot a plain
// int32_t function.
void form_groups(int32_t side) {
    ai_form_groups(side);
}
void clear_reach_list(int32_t slot) {
    ai_clear_reach_list(slot);
}

} // namespace

void ai_connect() {
    battle_ai.ai_reset = ai_reset;
    battle_ai.ai_form_groups = form_groups;
    battle_ai.ai_update_player_groups = ai_update_player_groups;
    battle_ai.ai_start_reaction_fire = ai_start_reaction_fire;
    battle_ai.ai_plan_enemy_turn = ai_plan_enemy_turn;
    battle_ai.ai_forget_destroyed_unit = ai_forget_destroyed_unit;
    battle_ai.ai_create_group = ai_create_group;
    battle_ai.ai_list_reaction_shooters = ai_list_reaction_shooters;
    battle_ai.ai_pick_reaction_shooter = ai_pick_reaction_shooter;
    battle_ai.ai_choose_flight_cell = ai_choose_flight_cell;
    battle_ai.ai_run_group_step = ai_run_group_step;
    battle_ai.ai_build_threat_masks = ai_build_threat_masks;
    battle_ai.ai_clear_reach_list = clear_reach_list;
}
