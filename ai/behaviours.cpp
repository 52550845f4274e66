// The fighting behaviours: attack (free and bound) and defence (static, mobile and
// suicidal). Each call brings the reach lists and plans up to date, then applies the
// first rule that fits, in a fixed order.
#include "ai/executor.h"
#include "ai/measures.h"
#include "ai/planner.h"
#include "ai/reach.h"
#include "ai/steps.h"
#include "battle/combat.h"
#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/abilities.h"
#include "platform/rng.h"

namespace {

enum {
    UNIT_TYPE_SWARM = 50, // the type whose ability the AI aims at the most units
    SWARM_SEARCH = 24,    // grid distance within which it looks for a group to attack
    CLOSE_COMBAT = 1,     // weapon range of a unit that fights only its neighbours
    REMEMBERED_NEAR = 5,  // a remembered unit still counts within this of its real cell
    // Start value of the minimum searches in close_in, so a route or distance above it is not
    // picked.
    ROUTE_FAR = 10000,
    // The score has to exceed it: 10 gets no roll, 11 gets one with an 11 in 100 chance.
    ABILITY_WORTH = 10, // an ability score worth a random try
};

AiUnitPlan& plan(int u) {
    return ai_plan_of(u);
}
bool on(int u, int cell) {
    return battle_units[u].cell == cell;
}
int kind_of(int u) {
    return battle_unit_type(battle_units[u]).ability;
}
// An attack cost of 0 passes even with no ap left.
bool can_attack_now(const BattleUnit& u) {
    return u.ap >= u.ap_attack;
}
int best_target_here(int u) {
    return ai_best_target_from_cell(u, battle_units[u].cell);
}
bool has_target_from(int u, int cell) {
    return cell != -1 && ai_best_target_from_cell(u, cell) != -1;
}

// Empties a cell's level of the unit for a route search and puts it back afterwards.
struct EmptiedCell {
    // Stays null for an invalid cell, and the destructor then writes nothing back.
    uint8_t* level = nullptr;
    uint8_t saved = 0;
    EmptiedCell(int unit, int cell) {
        if (!ai_valid_cell(cell)) return;
        MapCell& m = map_cells[cell];
        // The searching unit decides the level, not the occupant: a ground unit on its way to a
        // flyer's cell empties the ground level and leaves the flyer in place.
        level = ai_is_flying(battle_units[unit]) ? &m.air_unit : &m.ground_unit;
        saved = *level;
        *level = 0;
    }
    ~EmptiedCell() {
        if (level) *level = saved;
    }
};

// A unit that dives on what is under it: to its best cell, then its best target.
bool kind15_rule(AiStepContext& c, AiStep* out) {
    // Takes the first listed unit of this kind with a positive target score. True means *out holds
    // the answer of this call; false lets the behaviour go on to its next rule.
    int u = -1;
    for (int i = 0; i < ai_action_count && u < 0; i++) {
        int x = ai_action_list[i];
        if (kind_of(x) == ABILITY_SURE_SHOT && plan(x).target_score > 0) u = x;
    }
    if (u < 0) return false;
    BattleUnit& bu = battle_units[u];
    int cell = plan(u).net_cell;
    if (cell != -1 && !on(u, cell)) {
        // The mark lets a later call find the unit through first_marked and attack from the new
        // cell.
        bu.ai_state = AI_MARK_FIGHT;
        *out = ai_answer_move(c, u, cell);
        return true;
    }
    int t = best_target_here(u);
    if (t >= 0) {
        *out = ai_answer_attack(c, u, t);
        return true;
    }
    // The net cell gave no attack, so the target cell is tried next. If no target can be hit from
    // there either, the unit leaves the list, since otherwise the same unit would be chosen again
    // in the next call.
    cell = plan(u).target_cell;
    if (cell == -1 || ai_best_target_from_cell(u, cell) == -1) {
        ai_list_drop(u);
        *out = AI_STEP_AGAIN;
        return true;
    }
    if (!on(u, cell)) {
        bu.ai_state = AI_MARK_FIGHT;
        *out = ai_answer_move(c, u, cell);
        return true;
    }
    t = best_target_here(u);
    if (t >= 0) {
        *out = ai_answer_attack(c, u, t);
        return true;
    }
    ai_list_drop(u);
    return false;
}

// List order decides between several marked units. Callers that look for a single mark pass it
// twice.
int first_marked(uint8_t a, uint8_t b) {
    for (int i = 0; i < ai_action_count; i++) {
        uint8_t m = battle_units[ai_action_list[i]].ai_state;
        if (m == a || m == b) return ai_action_list[i];
    }
    return -1;
}

// The ability cell's special, or the way to it.
AiStep ability_cell_step(AiStepContext& c, int u, uint8_t mark_on_arrival) {
    int cell = plan(u).ability_cell;
    // On the way the unit keeps AI_MARK_ABILITY, so the next call comes back here and either moves
    // on or uses the special.
    if (!on(u, cell)) return ai_answer_move(c, u, cell);
    // The mark is replaced before the special is answered, which keeps the unit from being taken
    // for its ability again. The attack passes AI_MARK_NONE, a suicidal defence AI_MARK_FIGHT.
    battle_units[u].ai_state = mark_on_arrival;
    return ai_answer_special(c, u);
}

// A fighting unit's second choice: its best-target cell, or off the list.
bool to_target_cell(AiStepContext& c, int u, AiStep* out) {
    int cell = plan(u).target_cell;
    // True with AI_STEP_AGAIN means that the unit has left the list. ai_attack_behaviour hands
    // that answer on, while main_choice ignores it and sends the unit to its safe cell instead.
    if (cell == -1 || ai_best_target_from_cell(u, cell) == -1) {
        ai_list_drop(u);
        *out = AI_STEP_AGAIN;
        return true;
    }
    if (!on(u, cell)) {
        battle_units[u].ai_state = AI_MARK_FIGHT;
        *out = ai_answer_move(c, u, cell);
        return true;
    }
    int t = best_target_here(u);
    if (t >= 0) {
        *out = ai_answer_attack(c, u, t);
        return true;
    }
    ai_list_drop(u);
    return false;
}

// The ability score worth rolling for, with its cell.
bool ability_roll(AiStepContext& c, int x, AiStep* out) {
    // The score serves as a percentage: 30 wins on the rolls 0 to 29. A swarm unit with any
    // positive score is raised to 100 and wins on every roll.
    int s = plan(x).ability_score;
    if (s > 0 && battle_units[x].type == UNIT_TYPE_SWARM) s = 100;
    // A score of 10 or less ends here without drawing a random number. A lost roll leaves no trace
    // in the unit, so in the attack it is rolled again in the next call, while the defence has set
    // UNIT_AI_ONCE beforehand.
    if (!(s > ABILITY_WORTH && static_cast<int>(rng_below(100)) < s)) return false;
    int cell = plan(x).ability_cell;
    if (!on(x, cell)) {
        battle_units[x].ai_state = AI_MARK_ABILITY;
        *out = ai_answer_move(c, x, cell);
    } else {
        *out = ai_answer_special(c, x);
    }
    return true;
}

// A lander sets down on a free cell when the player's flyers weigh less.
bool landing_step(AiStepContext& c, int x, AiStep* out) {
    // The chooser returns the unit's own cell when that one already serves, so equality means that
    // it can land at once. -1 means that no cell in range serves, and the caller goes on to the
    // ability roll.
    int cell = ai_choose_cover_cell(x);
    if (cell == battle_units[x].cell) {
        *out = ai_answer_special(c, x);
        return true;
    }
    if (cell != -1) {
        // defence_abilities sets this flag before it calls here. Left on, it would make the next
        // call skip the unit, which would then reach its cell and not land.
        battle_units[x].flags &= ~UNIT_AI_ONCE;
        *out = ai_answer_move(c, x, cell);
        return true;
    }
    return false;
}

// Walks the list until one unit has something to do, so the order of the list decides whose
// ability comes first. Within a unit the order is summoning, kind 7, landing, then the random
// roll.
bool attack_abilities(AiStepContext& c, AiStep* out) {
    for (int i = 0; i < ai_action_count; i++) {
        const int x = ai_action_list[i];
        BattleUnit& bx = battle_units[x];
        if (ai_has(bx, UNIT_AI_ONCE) || bx.ap < battle_unit_type(bx).ability_ap) continue;
        const int kind = kind_of(x);
        if (kind == ABILITY_SUMMON) {
            // Set before the attempt, so a unit gets one try at summoning until the next
            // preparation clears the flag.
            bx.flags |= UNIT_AI_ONCE;
            if (ability_can_summon(x)) {
                *out = ai_answer_special(c, x);
                return true;
            }
            // A summoner that cannot summon fights instead: the mark brings it up in a later call,
            // and this call moves it to its safe cell if it has one and is not there yet.
            bx.ai_state = AI_MARK_FIGHT;
            int cell = plan(x).safe_cell;
            *out = cell != -1 && !on(x, cell) ? ai_answer_move(c, x, cell) : AI_STEP_AGAIN;
            return true;
        }
        if (ability_can_use_kind7(x) && ai_compare_group_forces(x, ai_group_target_group(c), c.group) == 1) {
            *out = ai_answer_special(c, x);
            return true;
        }
        // landing_step runs only once the first two tests hold. When it finds no cell, the unit
        // still gets its ability roll below.
        if (kind == ABILITY_LAND && ai_compare_group_forces(x, ai_group_target_group(c), c.group) == 2 &&
            landing_step(c, x, out))
            return true;
        if (ability_roll(c, x, out)) return true;
    }
    return false;
}

// Player units seen this turn, nearest first to the swarm unit below SWARM_SEARCH.
int nearest_seen_player(int u) {
    int best = -1, best_d = SWARM_SEARCH;
    for (int p = 0; p < BATTLE_SIDE_SPLIT; p++) {
        if (!ai_present(p) || !ai_has(battle_units[p], UNIT_IN_ENEMY_SIGHT)) continue;
        int d = path_measure_distance(battle_units[u].cell, battle_units[p].cell);
        // The strict second test keeps out a distance of exactly 24, which the first would let
        // through at the start. At equal distance the later slot wins.
        if (d <= best_d && d < SWARM_SEARCH) {
            best_d = d;
            best = p;
        }
    }
    return best;
}

// Closing in when no listed unit can reach an attack this turn.
bool close_in(AiStepContext& c, AiStep* out) {
    // One listed unit with a target score other than 0 cancels the whole rule; main_choice deals
    // with the group then.
    for (int i = 0; i < ai_action_count; i++)
        if (plan(ai_action_list[i]).target_score != 0) return false;
    const int p = ai_group_target_group(c);
    int players[BATTLE_SIDE_SPLIT];
    // Group 0 means no target group: no players are listed, the pair search finds nothing, and the
    // second half of the function takes over.
    const int np = p ? ai_player_members(p, players) : 0;
    int bu = -1, bt = -1, best_len = ROUTE_FAR, best_score = 0;
    for (int i = 0; i < ai_action_count; i++) {
        const int u = ai_action_list[i];
        const bool swarm = battle_units[u].type == UNIT_TYPE_SWARM;
        for (int j = 0; j < np; j++) {
            const int t = players[j];
            if (!ai_has(battle_units[t], UNIT_IN_ENEMY_SIGHT)) continue;
            int d = path_measure_distance(battle_units[u].cell, battle_units[t].cell);
            // The grid distance is tested first and spares the route search for pairs that lie
            // farther apart than the best route so far.
            if (!(d > 0 && d <= best_len)) continue;
            int l = ai_route(u, t, 1);
            if (!(l > 0 && l <= best_len)) continue;
            // A swarm unit counts with a flat score of 1, so it is picked only while no other pair
            // has been.
            int e = swarm ? 1 : ai_attack_estimate(u, t);
            if (e <= 0) continue;
            int s = swarm ? 1 : ai_attack_score(t, u, e);
            // A new pair needs a higher score and a route no longer than the best one. After a
            // pair with length 8 and score 5, one with length 9 and score 20 is refused, and one
            // with length 7 and score 6 wins.
            if (s > best_score) {
                bu = u;
                bt = t;
                best_len = l;
                best_score = s;
            }
        }
    }
    if (bu >= 0) {
        ai_list_drop(bu);
        // The range lists are shared by all units, so the range is computed for this unit before a
        // cell is asked for.
        ai_range_of(bu);
        int cell;
        {
            // The target occupies the end of the route, so its level is emptied for the search.
            // The block closes before the move is answered, and by then the map shows the target
            // again.
            EmptiedCell empty(bu, battle_units[bt].cell);
            cell = path_find_farthest_on_route(battle_units[bt].cell, bu, -1,
                                               battle_units[bu].weapon_range == CLOSE_COMBAT ? 1 : 2);
        }
        if (cell != -1) {
            *out = ai_answer_move(c, bu, cell);
            return true;
        }
        // The unit stays dropped, and that may empty the list. The caller copes: main_choice finds
        // no unit, clears the list and answers AI_STEP_AGAIN.
        return false;
    }
    // No pair was found, so the first listed unit moves alone. The caller has checked that the
    // list is not empty.
    const int u = ai_action_list[0];
    ai_list_drop(u);
    ai_range_of(u);
    int choice = -1, best_d = ROUTE_FAR;
    for (int t = 0; t < BATTLE_SIDE_SPLIT; t++) {
        if (!ai_present(t)) continue;
        const BattleUnit& bt2 = battle_units[t];
        const AiSeenUnit& seen = ai_seen_units[t];
        // A player unit out of sight counts only while it is remembered and the remembered cell is
        // close to the real one: 5 apart is accepted, 6 is not.
        bool known = ai_has(bt2, UNIT_IN_ENEMY_SIGHT) ||
                     (seen.turns_left != 0 && ai_valid_cell(seen.cell) &&
                      path_measure_distance(seen.cell, bt2.cell) <= REMEMBERED_NEAR);
        if (!known) continue;
        int l = ai_route(u, t, 3);
        if (l <= 0) continue;
        int x = ai_last_route_cell_marked(l, MAP_CELL_CAPACITY, CELL_IN_RANGE);
        if (x <= 0) continue;
        int d = path_measure_distance(battle_units[u].cell, x);
        // Each known player unit offers the last cell of its route that lies in range, and the
        // nearest such cell is taken. The unit's own cell has distance 0 and is refused; on a tie
        // the later slot wins.
        if (d > 0 && d <= best_d) {
            best_d = d;
            choice = x;
        }
    }
    if (choice >= 0) {
        *out = ai_answer_move(c, u, choice);
        return true;
    }
    // With nobody to approach, the least dangerous cell in range is taken. The unit is off the
    // list already, so AI_STEP_AGAIN turns to the others.
    int cell = ai_best_destination(u, 0);
    *out = cell != -1 && !on(u, cell) ? ai_answer_move(c, u, cell) : AI_STEP_AGAIN;
    return true;
}

// to_target_cell has dropped the unit before main_choice comes here, so AI_STEP_AGAIN does not
// bring the same unit up again.
AiStep fallback_to_safety(AiStepContext& c, int u) {
    int cell = plan(u).safe_cell;
    return cell != -1 && !on(u, cell) ? ai_answer_move(c, u, cell) : AI_STEP_AGAIN;
}

AiStep main_choice(AiStepContext& c) {
    int u = -1, best = -10000;
    for (int i = 0; i < ai_action_count; i++) {
        int x = ai_action_list[i];
        if (plan(x).net_score > best) {
            best = plan(x).net_score;
            u = x;
        }
    }
    // Without a positive net score the choice goes by target score, which must be above 0. With
    // net scores of -3 and 0 and target scores of 7 and 4, the first unit is chosen.
    if (best < 1) {
        u = -1;
        int best2 = 0;
        for (int i = 0; i < ai_action_count; i++) {
            int x = ai_action_list[i];
            if (plan(x).target_score > best2) {
                best2 = plan(x).target_score;
                u = x;
            }
        }
    }
    if (u < 0) {
        // No unit has anything worth doing. The emptied list together with AI_STEP_AGAIN makes
        // ai_run_group_step let go of the group.
        ai_list_clear();
        return AI_STEP_AGAIN;
    }
    BattleUnit& bu = battle_units[u];
    const int t = ai_best_target_from_cell(u, plan(u).net_cell);
    // Against a dug-in target a weaker listed unit attacks in place of the chosen one, if there is
    // one with that target in its reach list. The chosen unit is not dropped and can follow later.
    if (t >= 0 && battle_units[t].entrenchment != 0) {
        int w = ai_weakest_hitter(u, t);
        if (w >= 0) return ai_answer_attack(c, w, t);
    }
    // A unit that fights only its neighbours goes by its target cell before the net cell is looked
    // at.
    if (bu.weapon_range == CLOSE_COMBAT && plan(u).target_score > 0) {
        int cell = plan(u).target_cell;
        if (!on(u, cell)) return ai_answer_move(c, u, cell);
        int here = best_target_here(u);
        if (here >= 0) return ai_answer_attack(c, u, here);
    }
    int cell = plan(u).net_cell;
    // The net cell is kept only if something can be hit from it; otherwise the firing cell takes
    // its place. Below, both 0 and -1 count as no cell.
    if (!has_target_from(u, cell)) cell = plan(u).firing_cell;
    if (cell > 0 && !on(u, cell)) {
        bu.ai_state = AI_MARK_FIGHT;
        return ai_answer_move(c, u, cell);
    }
    if (cell > 0) {
        int here = best_target_here(u);
        if (here >= 0) return ai_answer_attack(c, u, here);
    }
    AiStep out;
    if (to_target_cell(c, u, &out) && out != AI_STEP_AGAIN) return out;
    return fallback_to_safety(c, u);
}

} // namespace

// Finds the listed unit whose attack times health against t is lowest and strictly below that of
// u. If u has attack 40 at health 90 (3600), a unit with 30 at 50 (1500) is returned. -1 means
// that none is weaker.
int ai_weakest_hitter(int u, int t) {
    const BattleUnit& bt = battle_units[t];
    // A target with both class bits counts as class 1, because that bit is tested first.
    const int k = (bt.class_bits & CLASS_TARGET_1) ? TARGET_CLASS_1
                  : (bt.class_bits & CLASS_FLYING) ? TARGET_CLASS_FLYING
                                                   : TARGET_CLASS_0;
    auto value = [k](int x) {
        return static_cast<float>(combat_get_attack(x, k)) * ai_health(battle_units[x]);
    };
    float best = value(u);
    int w = -1;
    for (int i = 0; i < ai_action_count; i++) {
        int x = ai_action_list[i];
        // Reads the reach lists, so ai_update_reach_lists has to run first in the same call, as
        // both behaviours see to.
        if (ai_reach_has_target(x, t) == 0) continue;
        float v = value(x);
        if (v < best) {
            best = v;
            w = x;
        }
    }
    return w;
}

bool ai_type50_rule(AiStepContext& c, AiStep* out) {
    int u = -1;
    for (int i = 0; i < ai_action_count && u < 0; i++)
        if (battle_units[ai_action_list[i]].type == UNIT_TYPE_SWARM) u = ai_action_list[i];
    if (u < 0) return false;
    const int near = nearest_seen_player(u);
    if (near < 0) return false;
    // Only the group of the nearest seen player unit is searched for the best centre, not all
    // player units.
    const int p = battle_units[near].ai_group;
    int players[BATTLE_SIDE_SPLIT];
    const int np = ai_player_members(p, players);
    const int radius = unit_types[UNIT_TYPE_SWARM].ability_radius;
    int best_cell = -1, most = 0;
    for (int i = 0; i < np; i++) {
        const BattleUnit& m = battle_units[players[i]];
        if (!ai_has(m, UNIT_IN_ENEMY_SIGHT)) continue;
        // Each seen member's cell is tried as the centre of the ability. The first cell with the
        // highest count is kept.
        int n = combat_list_targets_from(u, m.cell, radius, 1, nullptr, -1);
        if (n > most) {
            most = n;
            best_cell = m.cell;
        }
    }
    if (best_cell < 0) return false;
    // Goes from the end so that a drop does not shift entries still to be visited. The units short
    // of ap stay dropped even if no route is found below, so the caller checks for an empty list
    // after this rule.
    for (int i = ai_action_count - 1; i >= 0; i--) {
        const BattleUnit& x = battle_units[ai_action_list[i]];
        if (x.ap < x.ap_attack) ai_list_drop(ai_action_list[i]);
    }
    int cell = path_find_farthest_on_route(best_cell, u, -1, 1);
    if (cell == -1) return false;
    *out = ai_answer_move(c, u, cell);
    return true;
}

AiStep ai_attack_behaviour(AiStepContext& c) {
    // An empty list with this answer makes ai_run_group_step give up the group and choose another
    // in the next call.
    if (ai_action_count == 0) return AI_STEP_AGAIN;
    ai_update_reach_lists();
    AiStep out;
    if (kind15_rule(c, &out)) return out;
    int u = first_marked(AI_MARK_HEAL, AI_MARK_HEAL);
    if (u >= 0) {
        // Healing takes the unit off the list. If the player sees its cell, it goes back on
        // without the mark and takes part in the attack instead.
        ai_list_drop(u);
        if (map_cells[battle_units[u].cell].seen_player != 0) {
            battle_units[u].ai_state = AI_MARK_NONE;
            ai_list_put_back(u);
            return AI_STEP_AGAIN;
        }
        return ai_answer_heal(c, u);
    }
    u = first_marked(AI_MARK_FIGHT, AI_MARK_ABILITY);
    if (u >= 0) {
        BattleUnit& bu = battle_units[u];
        if (bu.ai_state == AI_MARK_ABILITY) return ability_cell_step(c, u, AI_MARK_NONE);
        // The mark is good for one attempt. If nothing can be hit from here, to_target_cell sets
        // it again when it sends the unit on.
        bu.ai_state = AI_MARK_NONE;
        int t = best_target_here(u);
        if (t >= 0) return ai_answer_attack(c, u, t);
        if (to_target_cell(c, u, &out)) return out;
    }
    if (attack_abilities(c, &out)) return out;
    if (ai_type50_rule(c, &out)) return out;
    if (ai_action_count == 0) return AI_STEP_AGAIN;
    if (close_in(c, &out)) return out;
    // One unit that cannot pay for an attack is handled per call: it leaves the list and goes to
    // its least dangerous cell. Only when none is left does main_choice pick among those that can
    // attack.
    for (int i = 0; i < ai_action_count; i++) {
        int x = ai_action_list[i];
        if (can_attack_now(battle_units[x])) continue;
        ai_list_drop(x);
        int cell = ai_best_destination(x, 0);
        return cell != -1 && !on(x, cell) ? ai_answer_move(c, x, cell) : AI_STEP_AGAIN;
    }
    return main_choice(c);
}

namespace {

// Groups are numbered from 1, so 0 is free to mean that no player group is in contact.
int first_contact_group(int group) {
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++)
        if (ai_groups_in_contact(group, static_cast<int>(p))) return static_cast<int>(p);
    return 0;
}

bool defence_abilities(AiStepContext& c, AiStep* out) {
    for (int i = 0; i < ai_action_count; i++) {
        const int x = ai_action_list[i];
        BattleUnit& bx = battle_units[x];
        if (ai_has(bx, UNIT_AI_ONCE)) continue;
        bx.flags |= UNIT_AI_ONCE; // each unit is weighed once per preparation
        const int kind = kind_of(x);
        // The flag is already set here, so a unit short of ap is passed over until the next
        // preparation too.
        if (kind == 0 || bx.ap < battle_unit_type(bx).ability_ap) continue;
        if (kind == ABILITY_SUMMON && ability_can_summon(x)) {
            *out = ai_answer_special(c, x);
            return true;
        }
        if (ability_can_use_kind7(x) &&
            ai_compare_group_forces(x, first_contact_group(c.group), c.group) == 1) {
            *out = ai_answer_special(c, x);
            return true;
        }
        if (kind == ABILITY_LAND && ai_compare_group_forces(x, first_contact_group(c.group), c.group) == 2 &&
            landing_step(c, x, out))
            return true;
        if (ability_roll(c, x, out)) return true;
    }
    return false;
}

// A close-combat defender without a target in reach steps away from two small fast
// player groups that do not stand in opposite directions from it.
bool evade(AiStepContext& c, int u, AiStep* out) {
    bool flag = true;
    int pair_p = -1, pair_q = -1;
    // The last pair found is kept. A single group in contact for which ai_nearest_player_group
    // answers 0 rules the evasion out, whatever pairs there are.
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
        const bool contact = ai_groups_in_contact(c.group, static_cast<int>(p)) != 0;
        int q;
        int small = ai_nearest_player_group(static_cast<int>(p), &q);
        if (contact && small == 0) flag = false;
        if (small == 1 && q != -1) {
            pair_p = static_cast<int>(p);
            pair_q = q;
        }
    }
    if (plan(u).target_score > 0) flag = false;
    if (!flag || pair_p < 0) return false;
    int ref_p = ai_player_groups[pair_p].reference, ref_q = ai_player_groups[pair_q].reference;
    // A group without a reference unit counts as lying in direction 0.
    int d1 = ref_p == AI_NO_UNIT ? 0 : ai_direction_between_units(u, ref_p);
    int d2 = ref_q == AI_NO_UNIT ? 0 : ai_direction_between_units(u, ref_q);
    if (ai_directions_opposite(d1, d2)) return false;
    // The chooser returns 0 when no cell in range lies that way; the unit then stays listed and
    // defends.
    int cell = ai_cell_toward_direction(u, ai_away_direction(d1, d2));
    if (cell <= 0) return false;
    ai_list_drop(u);
    *out = ai_answer_move(c, u, cell);
    return true;
}

bool close_combat_defence(AiStepContext& c, int u, AiStep* out) {
    if (evade(c, u, out)) return true;
    BattleUnit& bu = battle_units[u];
    // Without a target in reach the unit walks towards the seen player unit with the best attack
    // score. With one it goes to its target cell and attacks there.
    if (plan(u).target_score < 1) {
        int best = -1, best_score = 0;
        for (int t = 0; t < BATTLE_SIDE_SPLIT; t++) {
            if (!ai_present(t) || battle_units[t].seen_by_enemy == 0) continue;
            int e = ai_attack_estimate(u, t);
            if (e <= 0) continue;
            int s = ai_attack_score(t, u, e);
            if (s > best_score) {
                best_score = s;
                best = t;
            }
        }
        if (best < 0) return false;
        ai_range_of(u);
        int cell;
        {
            EmptiedCell empty(u, battle_units[best].cell);
            cell = path_find_farthest_on_route(battle_units[best].cell, u, -1, 1);
        }
        if (cell == -1) return false;
        // defence_fallback has just set AI_MARK_FIGHT. With that mark the next call would drop the
        // unit if it still had no target, instead of letting it close in further.
        bu.ai_state = AI_MARK_NONE;
        *out = ai_answer_move(c, u, cell);
        return true;
    }
    int cell = plan(u).target_cell;
    if (!on(u, cell)) {
        *out = ai_answer_move(c, u, cell);
        return true;
    }
    int t = best_target_here(u);
    // Close-combat units stay listed without the ap for an attack, so the cost is tested here.
    // False sends the unit on to the cells in defence_fallback.
    if (t >= 0 && can_attack_now(bu)) {
        *out = ai_answer_attack(c, u, t);
        return true;
    }
    return false;
}

AiStep defence_fallback(AiStepContext& c) {
    const int u = ai_action_list[0];
    BattleUnit& bu = battle_units[u];
    AiStep out;
    // A suicidal defender does not look for another cell. The mark makes the next call attack from
    // where it stands or drop it.
    if (ai_group_of(c).order == AI_ORDER_SUICIDAL_DEFENCE) {
        bu.ai_state = AI_MARK_FIGHT;
        return AI_STEP_AGAIN;
    }
    bu.ai_state = AI_MARK_FIGHT;
    if (bu.type == UNIT_TYPE_SWARM && ai_type50_rule(c, &out)) return out;
    if (bu.weapon_range == CLOSE_COMBAT && close_combat_defence(c, u, &out)) return out;
    bu.ai_state = AI_MARK_FIGHT;
    int cell = plan(u).safe_cell;
    // A unit with a target from its own cell goes to its safe cell, one without goes to its firing
    // cell.
    if (best_target_here(u) == -1) cell = plan(u).firing_cell;
    if (cell == 0) cell = -1;
    if (cell != -1 && !on(u, cell)) return ai_answer_move(c, u, cell);
    // A unit with nowhere else to go still clears a reinforcement cell, if a far cell can be
    // found; 0 means none.
    if (ai_on_reinforcement_cell(u)) {
        int far = ai_random_far_cell(u);
        if (far != 0) return ai_answer_move(c, u, far);
    }
    ai_list_drop(u);
    return AI_STEP_AGAIN;
}

} // namespace

AiStep ai_defence_behaviour(AiStepContext& c) {
    if (ai_action_count == 0) return AI_STEP_AGAIN;
    ai_update_reach_lists();
    AiStep out;
    if (kind15_rule(c, &out)) return out;
    int u = first_marked(AI_MARK_HEAL, AI_MARK_HEAL);
    if (u >= 0) {
        ai_list_drop(u);
        const int cell = battle_units[u].cell;
        // A defender heals on an unseen cell, and also on a seen one whose danger is below 1; the
        // attack insists on an unseen cell.
        if (map_cells[cell].seen_player == 0 || ai_cell_danger(u, cell) < 1) return ai_answer_heal(c, u);
        battle_units[u].ai_state = AI_MARK_NONE;
        ai_list_put_back(u);
        return AI_STEP_AGAIN;
    }
    for (int i = ai_action_count - 1; i >= 0; i--) {
        const BattleUnit& x = battle_units[ai_action_list[i]];
        // Ranged units that cannot pay for an attack leave the list. Close-combat units stay, as
        // they may still evade or close in.
        if (x.weapon_range >= 2 && x.ap < x.ap_attack) ai_list_drop(ai_action_list[i]);
    }
    if (ai_action_count == 0) return AI_STEP_AGAIN;
    u = first_marked(AI_MARK_FIGHT, AI_MARK_ABILITY);
    if (u >= 0) {
        BattleUnit& bu = battle_units[u];
        if (bu.ai_state == AI_MARK_ABILITY) {
            bool suicidal = ai_group_of(c).order == AI_ORDER_SUICIDAL_DEFENCE;
            // After its special a suicidal defender keeps a fighting mark, so the next call goes
            // straight on to its attack.
            return ability_cell_step(c, u, suicidal ? AI_MARK_FIGHT : AI_MARK_NONE);
        }
        int t = best_target_here(u);
        if (t >= 0) {
            int w = ai_weakest_hitter(u, t);
            if (w >= 0 && can_attack_now(bu)) return ai_answer_attack(c, w, t);
            if (can_attack_now(bu)) return ai_answer_attack(c, u, t);
        }
        // The fighting mark is not cleared here, so the unit comes up again in later calls. It
        // leaves the list once it has no target or too little ap.
        ai_list_drop(u);
    }
    if (defence_abilities(c, &out)) return out;
    if (ai_action_count == 0) return AI_STEP_AGAIN;
    return defence_fallback(c);
}
