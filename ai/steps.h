// The terms the executor's behaviours share: the group being carried out and the
// answers a call can give.
#pragma once
#include "ai/work.h"

#include <cstdint>

struct AiStepContext {
    uint8_t* record;
    int32_t* current;
    int group;
};

inline AiGroup& ai_group_of(const AiStepContext& c) {
    return ai_enemy_groups[c.group];
}

// Sets the order (and field 14 when target is not -1), flags the group for preparation
// and lets the next call choose a group again.
AiStep ai_switch_order(AiStepContext& c, uint16_t order, int target = -1);
AiStep ai_answer_attack(AiStepContext& c, int unit, int target);
AiStep ai_answer_move(AiStepContext& c, int unit, int cell);
AiStep ai_answer_heal(AiStepContext& c, int unit);
AiStep ai_answer_special(AiStepContext& c, int unit);
// Order 3 on the first player group in contact with the group; false when none is.
bool ai_contact_switch(AiStepContext& c, AiStep* answer);
void ai_range_of(int unit);
// The unit in the group's field 14 (-1 none) and that unit's player group (0 none).
int ai_group_target(const AiStepContext& c);
int ai_group_target_group(const AiStepContext& c);
bool ai_on_reinforcement_cell(int unit);

// The behaviours, one call each for the current group.
AiStep ai_attack_behaviour(AiStepContext& c);
AiStep ai_defence_behaviour(AiStepContext& c);
AiStep ai_recon_behaviour(AiStepContext& c);
AiStep ai_march_behaviour(AiStepContext& c);
AiStep ai_join_behaviour(AiStepContext& c);
AiStep ai_wait_behaviour(AiStepContext& c);
// The type-50 rule of both fighting behaviours; false when it gives no move.
bool ai_type50_rule(AiStepContext& c, AiStep* answer);
// The weakest listed unit that can already hit a dug-in target t, -1 none.
int ai_weakest_hitter(int unit, int target);
