/*
 * Lets a battle run with no AI plugged in. The battle_ai table starts with each entry pointing at
 * a stub that does nothing or returns a fixed answer, so callers need no null test. The group step
 * answers finished (1) and not undecided (0), which tells the loop that no more orders follow.
 */
#include "battle/state/ai_entries.h"

namespace {
enum : int32_t { AI_NO_SHOT_FOLLOWS = 1, AI_FINISHED = 1 };

void no_reset(int32_t) {}
void no_form_groups(int32_t) {}
void no_update_player_groups(int32_t) {}
void no_reaction_fire() {}
void no_plan() {}
void no_forget(int32_t) {}
int32_t no_group(const uint8_t*, int32_t) {
    return 0;
}
int32_t no_shooters(int32_t, uint8_t*) {
    return 0;
}
// Leaves the buffer unwritten; the answer 1 says that it holds no shooter to read.
int32_t no_shot(uint8_t*, int32_t) {
    return AI_NO_SHOT_FOLLOWS;
}
int32_t no_flight(int32_t) {
    return 0;
}
int32_t finished(uint8_t*, int32_t*) {
    return AI_FINISHED;
}
void no_threats() {}
void no_reach(int32_t) {}
} // namespace

BattleAiEntries battle_ai_defaults() {
    BattleAiEntries e{};
    e.ai_reset = no_reset;
    e.ai_form_groups = no_form_groups;
    e.ai_update_player_groups = no_update_player_groups;
    e.ai_start_reaction_fire = no_reaction_fire;
    e.ai_plan_enemy_turn = no_plan;
    e.ai_forget_destroyed_unit = no_forget;
    e.ai_create_group = no_group;
    e.ai_list_reaction_shooters = no_shooters;
    e.ai_pick_reaction_shooter = no_shot;
    e.ai_choose_flight_cell = no_flight;
    e.ai_run_group_step = finished;
    e.ai_build_threat_masks = no_threats;
    e.ai_clear_reach_list = no_reach;
    return e;
}

BattleAiEntries battle_ai = battle_ai_defaults();
