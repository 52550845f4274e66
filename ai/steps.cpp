// The answers and small shared steps of the executor's behaviours.
#include "ai/steps.h"

#include "ai/planner.h"
#include "battle/movement.h"

#include <cstring>

AiStep ai_switch_order(AiStepContext& c, uint16_t order, int target) {
    AiGroup& g = ai_group_of(c);
    g.order = order;
    // With -1 the group keeps its old target, so the order can change alone.
    if (target != -1) g.target = static_cast<uint16_t>(target);
    g.state_flags |= GROUP_TO_PREPARE;
    *c.current = -1;
    return AI_STEP_AGAIN;
}

namespace {

// A negative target or cell is stored as 0, which is also a real slot and cell number, so the
// reader must go by the returned step to know which fields count.
AiStep answer(AiStepContext& c, AiStep step, int unit, int target, int cell) {
    AiActionRecord r{static_cast<uint8_t>(unit), static_cast<uint8_t>(target < 0 ? 0 : target),
                     static_cast<uint32_t>(cell < 0 ? 0 : cell)};
    std::memcpy(c.record, &r, sizeof r);
    return step;
}

} // namespace

AiStep ai_answer_attack(AiStepContext& c, int unit, int target) {
    return answer(c, AI_STEP_ATTACK, unit, target, 0);
}
AiStep ai_answer_move(AiStepContext& c, int unit, int cell) {
    return answer(c, AI_STEP_MOVE, unit, 0, cell);
}
AiStep ai_answer_heal(AiStepContext& c, int unit) {
    return answer(c, AI_STEP_HEAL, unit, 0, 0);
}
AiStep ai_answer_special(AiStepContext& c, int unit) {
    return answer(c, AI_STEP_SPECIAL, unit, 0, 0);
}

// Takes the group's strongest unit as the target, else its first member the other side sees. A
// group in contact that offers neither is passed over and the search goes on.
bool ai_contact_switch(AiStepContext& c, AiStep* out) {
    int members[BATTLE_SIDE_SPLIT];
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
        if (!ai_groups_in_contact(c.group, static_cast<int>(p))) continue;
        int t = ai_player_groups[p].strongest == AI_NO_UNIT ? -1 : ai_player_groups[p].strongest;
        if (t < 0) {
            int n = ai_player_members(static_cast<int>(p), members);
            for (int i = 0; i < n && t < 0; i++)
                if (battle_units[members[i]].seen_by_enemy != 0) t = members[i];
        }
        if (t >= 0) {
            *out = ai_switch_order(c, AI_ORDER_BOUND_ATTACK, t);
            return true;
        }
    }
    return false;
}

// The marks lie in the shared map cells, so each call replaces the range worked out for an earlier
// unit.
void ai_range_of(int unit) {
    path_clear_range_marks();
    path_compute_range(unit);
}

// An order can outlast its target: a slot that has become empty gives -1 as well.
int ai_group_target(const AiStepContext& c) {
    int t = ai_field_unit(ai_group_of(c).target);
    return t >= 0 && ai_present(t) ? t : -1;
}

// A target on the other side gives 0 too, since only slots below BATTLE_SIDE_SPLIT belong to
// player groups.
int ai_group_target_group(const AiStepContext& c) {
    int t = ai_group_target(c);
    return t >= 0 && t < BATTLE_SIDE_SPLIT ? battle_units[t].ai_group : 0;
}

// STAND-IN (battle maps): the map's reinforcement cells are not loaded yet, so no
// unit stands on one.
bool ai_on_reinforcement_cell(int) {
    return false;
}
