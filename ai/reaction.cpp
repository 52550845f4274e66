#include "ai/reaction.h"

#include "ai/measures.h"
#include "ai/steps.h"
#include "battle/movement.h"
#include "battle/reaction_fire.h"
#include "battle/sight.h"
#include "platform/rng.h"

#include <cstring>

namespace {

enum { INITIATIVE_DIE = 6 };

// Hidden from the mover's side: no unit of that side sees the shooter or its cell.
bool hidden(int s) {
    const BattleUnit& u = battle_units[s];
    if (!ai_valid_cell(u.cell)) return false;
    const MapCell& c = map_cells[u.cell];
    if (s >= BATTLE_SIDE_SPLIT) return c.seen_player == 0 && !ai_has(u, UNIT_VISIBLE);
    return c.seen_enemy == 0 && !ai_has(u, UNIT_IN_ENEMY_SIGHT);
}

// A shooter the mover's new sight is about to reveal.
bool about_to_be_revealed(int s) {
    const BattleUnit& u = battle_units[s];
    if (s >= BATTLE_SIDE_SPLIT)
        return map_cells[u.cell].seen_player != 0 || map_cells[u.cell].seen_player_pending != 0;
    return u.seen_by_enemy != 0;
}

// The mover draws first; the shooter must beat it (a tie loses).
bool wins_initiative(int mover, int shooter) {
    int a = ai_unit_initiative(mover) + static_cast<int>(rng_below(INITIATIVE_DIE));
    int b = ai_unit_initiative(shooter) + static_cast<int>(rng_below(INITIATIVE_DIE));
    return b > a;
}

} // namespace

int32_t ai_list_reaction_shooters(int32_t mover, uint8_t* list) {
    if (mover < 0 || mover >= BATTLE_UNIT_SLOTS) return 0;
    const int first = mover < BATTLE_SIDE_SPLIT ? BATTLE_SIDE_SPLIT : 0;
    int n = 0;
    for (int s = first; s < first + BATTLE_SIDE_SPLIT; s++) {
        if (!ai_present(s) || !hidden(s)) continue;
        const BattleUnit& u = battle_units[s];
        if (u.ap < u.ap_attack || ai_attack_estimate(s, mover) == AI_CANNOT_ATTACK) continue;
        if (about_to_be_revealed(s) && !wins_initiative(mover, s)) continue;
        if (ai_attack_estimate(s, mover) > 0 && los_can_attack_unit(s, mover))
            list[n++] = static_cast<uint8_t>(s);
    }
    path_clear_range_marks();
    path_compute_range(mover);
    return n;
}

void ai_start_reaction_fire() {
    ai_list_clear();
    for (uint32_t i = 0; i < reaction_fire_count && i < REACTION_FIRE_ROOM; i++)
        ai_list_put_back(reaction_fire_shooters[i]);
}

int32_t ai_pick_reaction_shooter(uint8_t* record, int32_t mover) {
    if (ai_action_count == 0 || !ai_present(mover)) return AI_STEP_DONE;
    for (int i = 0; i < ai_action_count;) {
        const BattleUnit& u = battle_units[ai_action_list[i]];
        if (u.ap < u.ap_attack)
            ai_list_drop(ai_action_list[i]);
        else
            i++;
    }
    if (ai_action_count == 0) return AI_STEP_DONE;
    int best = -1, best_v = -1;
    for (int i = 0; i < ai_action_count; i++) {
        const int c = ai_action_list[i];
        const BattleUnit& u = battle_units[c];
        int v = ai_attack_estimate(c, mover);
        // A shooter whose attacks cost nothing counts one attack.
        if (v > 0) v = ai_attack_score(mover, c, v) * (u.ap / (u.ap_attack ? u.ap_attack : 1));
        if (v > best_v) {
            best_v = v;
            best = c;
        }
    }
    if (best < 0) return AI_STEP_DONE;
    // A shooter whose attacks cost nothing would fire for ever: once a reaction fire.
    if (battle_units[best].ap_attack == 0) ai_list_drop(best);
    AiActionRecord r{static_cast<uint8_t>(best), static_cast<uint8_t>(mover), 0};
    std::memcpy(record, &r, sizeof r);
    return AI_STEP_ATTACK;
}
