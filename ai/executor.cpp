// One call of the executor: choosing the group, preparing it for its order, handing
// the call to the order's behaviour, and the free-fire sweep after the last group.
#include "ai/executor.h"

#include "ai/groups.h"
#include "ai/measures.h"
#include "ai/planner.h"
#include "ai/reach.h"
#include "ai/steps.h"
#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/state/battle_state.h"
#include "platform/rng.h"

#include <algorithm>

namespace {

enum {
    RANDOM_TO_STRONGEST = 4, // in 99: a random move heads for player group 1's strongest unit
    REMEMBER_TURNS = 10,
    DESTINATION_REACHED = 4, // grid distance below it: the march's place is reached
    // Groups of one or two units do not stand down from an attack.
    FEW_MEMBERS = 2,
};

// The turn + 1 in which a unit without an attack cost last fired in the sweep.
uint32_t zero_cost_fired[BATTLE_UNIT_SLOTS];

bool any_player_unit() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; s++)
        if (ai_present(s)) return true;
    return false;
}

// Recon groups come first, in rising order, then the others from the highest number down. Only
// groups that still wait for their preparation count, so a group is not chosen again once prepare
// has cleared its flag. -1 means that none is left.
int choose_group() {
    const int count = static_cast<int>(std::min<uint32_t>(ai_enemy_group_count, AI_MAX_GROUP));
    for (int g = 1; g <= count; g++) {
        const AiGroup& r = ai_enemy_groups[g];
        if (r.member_count && (r.state_flags & GROUP_TO_PREPARE) && r.order == AI_ORDER_RECON) return g;
    }
    for (int g = count; g >= 1; g--) {
        const AiGroup& r = ai_enemy_groups[g];
        if (r.member_count && (r.state_flags & GROUP_TO_PREPARE)) return g;
    }
    return -1;
}

// Adds the harm the target has already taken to the estimate, so of two equal targets the weaker
// one wins. With an estimate of 30, a single figure with damage 250 scores 55, and a unit at 6 of
// 10 strength scores 70. Without a positive estimate the score is 0, however damaged the target
// is.
int sweep_score(int unit, int target) {
    const BattleUnit& t = battle_units[target];
    int e = ai_attack_estimate(unit, target);
    if (e <= 0) return 0;
    float b;
    if (t.figures <= 1)
        b = static_cast<float>(t.damage) / 10.0f;
    else if (t.strength_max == 0)
        b = 0.0f;
    else
        b = static_cast<float>(t.strength_max - t.strength) / static_cast<float>(t.strength_max) * 100.0f;
    return static_cast<int>(static_cast<float>(e) + b);
}

// Answers with one attack per call and starts again from the first slot in the next. AI_STEP_DONE
// comes only when a whole pass finds no target.
AiStep free_fire_sweep(AiStepContext& c) {
    for (int u = AI_FIRST_ENEMY; u < BATTLE_UNIT_SLOTS; u++) {
        if (!ai_present(u)) continue;
        const BattleUnit& b = battle_units[u];
        // A unit whose attacks cost nothing would fire for ever: once a turn.
        if (b.ap_attack == 0 && zero_cost_fired[u] == battle_turn + 1) continue;
        // Marks left by an earlier scan would mix with this one, so they are cleared before it and
        // again once target_cells has been read.
        los_clear_target_marks();
        los_scan_window(u, b.weapon_range, 1, SCAN_AI_TARGETS);
        int best = -1, best_score = 0;
        for (int i = 0; i < target_cell_count; i++) {
            const MapCell& cell = map_cells[target_cells[i]];
            for (uint8_t ref : {cell.ground_unit, cell.air_unit}) {
                // The cell holds the slot number plus 1, so 0 is an empty level and values above
                // BATTLE_SIDE_SPLIT are not player units.
                if (ref < 1 || ref > BATTLE_SIDE_SPLIT) continue;
                int t = ref - 1;
                if (!ai_present(t) || !ai_has(battle_units[t], UNIT_IN_ENEMY_SIGHT)) continue;
                int s = sweep_score(u, t);
                if (s > best_score) {
                    best_score = s;
                    best = t;
                }
            }
        }
        los_clear_target_marks();
        if (best >= 0) {
            // The turn is stored plus 1 so that the zeros the array starts with do not match turn
            // 0.
            if (b.ap_attack == 0) zero_cost_fired[u] = battle_turn + 1;
            return ai_answer_attack(c, u, best);
        }
    }
    return AI_STEP_DONE;
}

void list_members(int group) {
    int members[BATTLE_SIDE_SPLIT];
    int n = ai_enemy_members(group, members);
    for (int i = 0; i < n; i++) ai_list_put_back(members[i]);
}

// Sorts the listed units from `first` on: sight descending, ties by the grid distance
// from the cell ascending (cell -1: sight alone).
void sort_listed(int first, int cell) {
    // The sort works on candidates that carry their keys; the unit numbers are then written back
    // in the new order. Entries before first keep their place.
    AiCandidate c[AI_ACTION_LIST_ROOM];
    int n = 0;
    for (int i = first; i < ai_action_count; i++) {
        const BattleUnit& u = battle_units[ai_action_list[i]];
        c[n++] = {ai_action_list[i], u.sight, cell < 0 ? 0 : path_measure_distance(u.cell, cell)};
    }
    ai_sort_candidates(c, n, cell < 0 ? ai_cmp_key1_desc : ai_cmp_key1_desc_key2_asc);
    for (int i = 0; i < n; i++) ai_action_list[first + i] = static_cast<uint16_t>(c[i].id);
}

// The leader and the other present members sorted by sight (and distance from cell).
void list_leader_first(int group, int leader, int cell) {
    ai_list_put_back(leader);
    int members[BATTLE_SIDE_SPLIT];
    int n = ai_enemy_members(group, members);
    for (int i = 0; i < n; i++)
        if (members[i] != leader) ai_list_put_back(members[i]);
    // Starting at 1 keeps the leader at the front whatever its sight. This relies on the list
    // being empty on entry, which prepare sees to.
    sort_listed(1, cell);
}

// The goal and rally cells of a group route of length l in ai_route_cells.
void set_route_goals(int l, int speed, int rally_extra) {
    if (l <= 0) {
        // No route, or the leader is there already: both stay at the start.
        ai_route_goal = ai_route_rally = ai_route_start;
        return;
    }
    // Both indexes stop at the last cell of the route. With speed 6 and rally_extra 5, a route of
    // 20 cells gives goal 6 and rally 3 + 5 = 8; a route of 5 cells gives 4 for both.
    ai_route_goal = static_cast<uint16_t>(ai_route_cells[std::min(speed, l - 1)]);
    ai_route_rally = static_cast<uint16_t>(ai_route_cells[std::min(speed / 2 + rally_extra, l - 1)]);
}

// Only a unit with all its ap can heal, so one that has already spent some is left out. A type
// with the summoning ability needs the UNIT_SUMMONER flag as well.
bool heal_qualifies(const BattleUnit& u) {
    const UnitType& t = battle_unit_type(u);
    if (u.ap != u.ap_max || t.ability == ABILITY_SURE_SHOT || (t.combat_flags & AI_TYPE_FLAG_NOT_RATED))
        return false;
    return t.ability != ABILITY_SUMMON || ai_has(u, UNIT_SUMMONER);
}

// Marks the listed units that should heal: weak enough (health 40 % or less) with
// enough to recover (r at least 0.3); above sure_limit always, else by a random term
// whose span the attack and the defence set differently. A single-figure unit's health
// is (1000 - damage) / 10 and its recovery damage / 1000.
void mark_healers(float sure_limit, uint32_t random_span) {
    for (int i = 0; i < ai_action_count; i++) {
        BattleUnit& u = battle_units[ai_action_list[i]];
        // Cleared for every listed unit before the tests, so marks from an earlier order do not
        // carry over.
        u.ai_state = AI_MARK_NONE;
        if (!heal_qualifies(u)) continue;
        float h, r;
        if (u.figures <= 1) {
            h = static_cast<float>(1000 - u.damage) / 10.0f;
            r = static_cast<float>(u.damage) / 1000.0f;
        } else {
            // A full strength or a strength of 0 would divide by zero; the value becomes 0
            // instead, and a recovery of 0 fails the next test.
            h = u.strength_max ? static_cast<float>(u.strength) / static_cast<float>(u.strength_max) * 100.0f
                               : 0.0f;
            r = u.strength ? static_cast<float>(u.strength_reserve) / static_cast<float>(u.strength) : 0.0f;
        }
        if (!(h <= 40.0f) || !(r >= 0.3f)) continue;
        // The roll is a threshold from 0.3 upwards. The attack's span of 170 reaches just under 2,
        // so a recovery of 1.0 passes on about 70 of 170 rolls. The defence's span of 70 stays
        // below 1.0, so 0.65 passes about half the time.
        if (r > sure_limit || static_cast<float>(rng_below(random_span)) / 100.0f + 0.3f < r)
            u.ai_state = AI_MARK_HEAL;
    }
}

// Attack orders stand down to mobile defence against a dug-in group or when the group
// stands mostly unseen against a player group that can still fire.
bool attack_stands_down(AiStepContext& c, AiStep* out) {
    AiGroup& g = ai_group_of(c);
    if (g.member_count <= FEW_MEMBERS) return false;
    int p = ai_group_target_group(c);
    int players[BATTLE_SIDE_SPLIT], members[BATTLE_SIDE_SPLIT];
    // Without a target group the player list is empty, and both tests below then come out as no
    // reason to stand down.
    int np = p ? ai_player_members(p, players) : 0;
    int sum = 0;
    for (int i = 0; i < np; i++) sum += battle_units[players[i]].entrenchment;
    const int a = np ? sum / np : 0;
    // Halves the average entrenchment in whole numbers and weighs it by the sizes of the groups.
    // An average of 3 counts as 1, so six players against five units give 1.2, which is above the
    // limit of 0.8.
    const float q = static_cast<float>(a / 2 * (p ? ai_player_groups[p].member_count : 0)) /
                    static_cast<float>(g.member_count);
    // prepare_defence sets this flag. It keeps a group that came from the defence into the attack
    // from being sent straight back, which could go on without end.
    const bool held_defence = (g.flags & GROUP_HELD_DEFENCE) != 0;
    if (!held_defence && a > 1 && q >= 0.8f) {
        *out = ai_switch_order(c, AI_ORDER_MOBILE_DEFENCE);
        return true;
    }
    int n = ai_enemy_members(c.group, members), unseen = 0;
    for (int i = 0; i < n; i++)
        if (map_cells[battle_units[members[i]].cell].seen_player == 0) unseen++;
    // Percentage of the members on cells the player does not see: 3 of 5 give 60 and pass the
    // limit, 2 of 5 give 40 and do not.
    const int s = n ? 100 * unseen / n : 0;
    if (s > 40) {
        int shots = 0, k = 0;
        for (int i = 0; i < np; i++) {
            const BattleUnit& u = battle_units[players[i]];
            // Units whose attack costs nothing are left out of the average, which also avoids a
            // division by zero.
            if (u.ap_attack == 0) continue;
            shots += u.ap / u.ap_attack;
            k++;
        }
        // Whole shots per unit, rounded down: 5 shots among 6 units give 0, and the group goes on
        // attacking.
        const int m = k ? shots / k : 0;
        if (!held_defence && m > 0) {
            *out = ai_switch_order(c, AI_ORDER_MOBILE_DEFENCE);
            return true;
        }
    }
    return false;
}

bool prepare_attack(AiStepContext& c, AiStep* out) {
    // Comes before the list is filled, so a group that stands down leaves no members on it.
    if (attack_stands_down(c, out)) return true;
    ai_allocate_reach_lists(c.group);
    list_members(c.group);
    int t = ai_group_target(c);
    sort_listed(0, t >= 0 ? battle_units[t].cell : -1);
    mark_healers(2.0f, 170);
    return false;
}

bool prepare_defence(AiStepContext& c, AiStep* out) {
    AiGroup& g = ai_group_of(c);
    g.flags |= GROUP_HELD_DEFENCE;
    ai_allocate_reach_lists(c.group);
    list_members(c.group);
    // A suicidal defence skips this search and so does not turn into an attack from here.
    if (g.order != AI_ORDER_SUICIDAL_DEFENCE) {
        int members[BATTLE_SIDE_SPLIT];
        for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
            int out_group;
            if (!ai_groups_in_contact(c.group, static_cast<int>(p)) ||
                ai_nearest_player_group(static_cast<int>(p), &out_group))
                continue;
            // The attack needs a target, so a player group counts only if the AI's side sees one
            // of its members; the first such member is taken.
            int t = -1, n = ai_player_members(static_cast<int>(p), members);
            for (int i = 0; i < n && t < 0; i++)
                if (battle_units[members[i]].seen_by_enemy != 0) t = members[i];
            if (t < 0) continue;
            bool helped = false;
            // Looks for a group with an attacking order in contact with the same player group. The
            // group being prepared has a defence order, so it does not count as its own help.
            for (uint32_t h = 1; h <= ai_enemy_group_count && h < AI_GROUP_SLOTS && !helped; h++) {
                uint16_t o = ai_enemy_groups[h].order;
                if ((o == AI_ORDER_FREE_ATTACK || o == AI_ORDER_BOUND_ATTACK || o == AI_ORDER_MOVE_ATTACK ||
                     o == AI_ORDER_KAMIKAZE) &&
                    ai_groups_in_contact(static_cast<int>(h), static_cast<int>(p)))
                    helped = true;
            }
            float r = 0.0f;
            // The strength ratio is worked out only if nobody helps. It has to exceed 0.8 for the
            // group to attack on its own.
            if (!helped) ai_group_strength_ratio(static_cast<int>(p), c.group, &r);
            if (helped || r > 0.8f) {
                *out = ai_switch_order(c, AI_ORDER_BOUND_ATTACK, t);
                return true;
            }
        }
    }
    // The nearest player unit to the leader sets the sort order, seen or not. Without a leader the
    // list stays as it was filled.
    int nearest = -1, best = INT32_MAX;
    if (g.leader != AI_NO_UNIT) {
        for (int s = 0; s < BATTLE_SIDE_SPLIT; s++) {
            if (!ai_present(s)) continue;
            int d = path_measure_distance(battle_units[g.leader].cell, battle_units[s].cell);
            if (d < best) {
                best = d;
                nearest = s;
            }
        }
    }
    if (nearest >= 0) sort_listed(0, battle_units[nearest].cell);
    mark_healers(1.0f, 70);
    // Runs after mark_healers and wipes its marks, so no unit of a suicidal defence stops to heal.
    if (g.order == AI_ORDER_SUICIDAL_DEFENCE)
        for (int i = 0; i < ai_action_count; i++) battle_units[ai_action_list[i]].ai_state = AI_MARK_NONE;
    return false;
}

bool prepare_recon(AiStepContext& c) {
    AiGroup& g = ai_group_of(c);
    ai_allocate_reach_lists(c.group);
    // The scouted flags make the recon go round the known player groups. With groups 1 and 3 known
    // it takes 1, then 3; then both flags are cleared and it starts at 1 again.
    int first_known = -1, first_unscouted = -1;
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
        if (!(ai_player_groups[p].flags & PLAYER_GROUP_KNOWN)) continue;
        if (first_known < 0) first_known = static_cast<int>(p);
        if (first_unscouted < 0 && !(ai_player_groups[p].flags & PLAYER_GROUP_SCOUTED))
            first_unscouted = static_cast<int>(p);
    }
    if (first_known < 0) {
        g.target = 0;
        // With no known group, target stays 0 and target2 holds a random cell at the edge of the
        // leader's range, or 0 if there is none.
        g.target2 = g.leader == AI_NO_UNIT ? 0 : static_cast<uint16_t>(ai_random_far_cell(g.leader));
    } else {
        if (first_unscouted < 0) {
            for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++)
                if (ai_player_groups[p].flags & PLAYER_GROUP_KNOWN)
                    ai_player_groups[p].flags &= static_cast<uint8_t>(~PLAYER_GROUP_SCOUTED);
            first_unscouted = first_known;
        }
        ai_player_groups[first_unscouted].flags |= PLAYER_GROUP_SCOUTED;
        g.target = static_cast<uint16_t>(first_unscouted);
    }
    list_members(c.group);
    for (int i = 0; i < ai_action_count; i++) battle_units[ai_action_list[i]].ai_state = AI_MARK_NONE;
    return false;
}

bool prepare_random_move(AiStepContext& c, AiStep* out) {
    AiGroup& g = ai_group_of(c);
    if (g.leader == AI_NO_UNIT) return false;
    const int leader = g.leader;
    // A target that is already set is kept, so a new one is chosen only when it is 0.
    if (g.target == 0) {
        int strongest = ai_player_group_count >= 1 ? ai_player_groups[1].strongest : AI_NO_UNIT;
        // About 4 in 100 draws pick the strongest unit's real cell, whether it is remembered or
        // not. Otherwise the nearest remembered cell is taken, and failing that a random far one.
        if (rng_below(99) < RANDOM_TO_STRONGEST && strongest != AI_NO_UNIT && ai_present(strongest)) {
            g.target = battle_units[strongest].cell;
        } else {
            int best = INT32_MAX, cell = -1;
            for (int s = 0; s < BATTLE_SIDE_SPLIT; s++) {
                if (!ai_present(s) || ai_seen_units[s].turns_left == 0) continue;
                int d = path_measure_distance(battle_units[leader].cell, ai_seen_units[s].cell);
                if (d < best) {
                    best = d;
                    cell = ai_seen_units[s].cell;
                }
            }
            g.target = static_cast<uint16_t>(cell >= 0 ? cell : ai_random_far_cell(leader));
        }
    }
    // No cell was found at all, so the group defends instead of moving.
    if (g.target == 0) {
        *out = ai_switch_order(c, AI_ORDER_MOBILE_DEFENCE);
        return true;
    }
    ai_route_start = battle_units[leader].cell;
    // A remembered cell from a saved battle may lie off today's map: no route then.
    int l = ai_valid_cell(g.target) ? ai_route(leader, g.target, 4) : -1;
    set_route_goals(l, g.speed, 5);
    list_leader_first(c.group, leader, -1);
    for (int i = 0; i < ai_action_count; i++) battle_units[ai_action_list[i]].ai_state = AI_MARK_NONE;
    return false;
}

bool prepare_join(AiStepContext& c, AiStep* out) {
    if (ai_contact_switch(c, out)) return true;
    AiGroup& g = ai_group_of(c);
    if (g.leader == AI_NO_UNIT) return false;
    const int leader = g.leader;
    const int t = ai_group_target(c);
    // Only a target on the AI's own side gives a group to join; anything else leaves h at -1 and
    // the route goals at the start.
    const int h = t >= AI_FIRST_ENEMY ? battle_units[t].ai_group : -1;
    ai_route_start = battle_units[leader].cell;
    int l = -1;
    if (h > 0) {
        int members[BATTLE_SIDE_SPLIT];
        int n = ai_enemy_members(h, members);
        int candidates[BATTLE_SIDE_SPLIT + 1], k = 0;
        const int hl = ai_enemy_groups[h].leader;
        if (hl != AI_NO_UNIT && ai_present(hl)) candidates[k++] = hl;
        for (int i = 0; i < n; i++)
            if (members[i] != hl) candidates[k++] = members[i];
        // Tries the leader of the other group first, then its members, and stops at the first that
        // can be reached.
        for (int i = 0; i < k && l <= 0; i++) l = ai_route(leader, candidates[i], 3);
    }
    set_route_goals(l, g.speed, 6);
    if (g.order == AI_ORDER_JOIN) {
        BattleUnit& lu = battle_units[leader];
        // Caps the leader's ap at what the group's speed allows: ap_step 2 and speed 5 leave at
        // most 10. A retreating leader keeps its ap.
        lu.ap = static_cast<uint8_t>(std::min<int>(lu.ap, lu.ap_step * g.speed));
    }
    list_leader_first(c.group, leader, -1);
    return false;
}

// Whether to march on a player group, and where: the target's cell, or a seen or
// remembered member of its group.
bool choose_march_destination(AiStepContext& c, AiStep* out) {
    AiGroup& g = ai_group_of(c);
    const int leader = g.leader;
    int t = ai_field_unit(g.target2);
    // Only a present player unit counts as a target. With -1 the function ends with target 0, and
    // prepare_march switches to a random move.
    if (t >= BATTLE_SIDE_SPLIT || (t >= 0 && !ai_present(t))) t = -1;
    const int p = t >= 0 ? battle_units[t].ai_group : 0;
    int ignored;
    if (p && ai_nearest_player_group(p, &ignored) == 1) {
        *out = ai_switch_order(c, AI_ORDER_STATIC_DEFENCE);
        return true;
    }
    if (p && ai_groups_in_contact(c.group, p)) {
        *out = ai_switch_order(c, AI_ORDER_BOUND_ATTACK, t);
        return true;
    }
    g.target = 0;
    if (t < 0) return false;
    // For a move attack whose target is out of sight, a seen member with a route to it comes
    // first, then a remembered cell. A kamikaze group skips this and heads for the target's real
    // cell.
    if (battle_units[t].seen_by_enemy == 0 && g.order == AI_ORDER_MOVE_ATTACK) {
        int members[BATTLE_SIDE_SPLIT];
        int n = ai_player_members(p, members);
        for (int i = 0; i < n; i++) {
            const BattleUnit& w = battle_units[members[i]];
            if (w.seen_by_enemy == 0 || ai_route(leader, members[i], 1) == -1) continue;
            g.target = w.cell;
            // Seeing the member renews the memory, so the march can still head for this cell if
            // the unit goes out of sight.
            ai_seen_units[members[i]] = {w.cell, REMEMBER_TURNS};
            return false;
        }
        for (int i = 0; i < n; i++) {
            const AiSeenUnit& s = ai_seen_units[members[i]];
            // The cell is checked before the route search, since a remembered one may be invalid.
            if (s.turns_left == 0 || !ai_valid_cell(s.cell) || ai_route(leader, s.cell, 4) == -1) continue;
            g.target = s.cell;
            return false;
        }
        return false;
    }
    g.target = battle_units[t].cell;
    return false;
}

// Players remembered on a reached destination the other side sees are no longer there.
void forget_units_at(int cell) {
    // The memory is kept while the AI's side does not see the cell, as the unit could still stand
    // there.
    if (!ai_valid_cell(cell) || map_cells[cell].seen_enemy == 0) return;
    for (AiSeenUnit& s : ai_seen_units)
        if (s.turns_left != 0 && s.cell == cell) s.turns_left = 0;
}

bool prepare_march(AiStepContext& c, AiStep* out) {
    AiGroup& g = ai_group_of(c);
    if (g.leader == AI_NO_UNIT) return false;
    const int leader = g.leader;
    // A march to a place keeps the target it was given; the other marches choose theirs anew in
    // each preparation.
    if (g.order != AI_ORDER_MOVE_TO_PLACE && choose_march_destination(c, out)) return true;
    ai_route_start = battle_units[leader].cell;
    if (g.target == 0 || !ai_valid_cell(g.target)) {
        *out = ai_switch_order(c, AI_ORDER_RANDOM_MOVE, 0);
        return true;
    }
    // A distance of 3 counts as arrived, 4 does not. The memory is wiped before the switch because
    // a random move heads for the nearest remembered cell, which would be this one again.
    if (path_measure_distance(battle_units[leader].cell, g.target) < DESTINATION_REACHED) {
        forget_units_at(g.target);
        *out = ai_switch_order(c, AI_ORDER_RANDOM_MOVE, 0);
        return true;
    }
    set_route_goals(ai_route(leader, g.target, 4), g.speed, 5);
    list_leader_first(c.group, leader, g.target);
    for (int i = 0; i < ai_action_count; i++) battle_units[ai_action_list[i]].ai_state = AI_MARK_NONE;
    return false;
}

bool prepare_wait_for_contact(AiStepContext& c, AiStep* out) {
    int members[BATTLE_SIDE_SPLIT];
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
        if (!ai_groups_in_contact(c.group, static_cast<int>(p))) continue;
        int n = ai_player_members(static_cast<int>(p), members);
        for (int i = 0; i < n; i++) {
            // Contact alone is not enough: the group attacks only when its side sees a member, and
            // that member becomes the target. Otherwise it is listed and goes on waiting.
            if (battle_units[members[i]].seen_by_enemy == 0) continue;
            *out = ai_switch_order(c, AI_ORDER_BOUND_ATTACK, members[i]);
            return true;
        }
    }
    list_members(c.group);
    return false;
}

// Returns true when the preparation switched the order (out holds the answer).
bool prepare(AiStepContext& c, AiStep* out) {
    // The preparations add to the list, so units of the group before have to go first.
    ai_list_clear();
    AiGroup& g = ai_group_of(c);
    bool switched;
    switch (g.order) {
    case AI_ORDER_RANDOM_MOVE: switched = prepare_random_move(c, out); break;
    case AI_ORDER_FREE_ATTACK:
    case AI_ORDER_BOUND_ATTACK: switched = prepare_attack(c, out); break;
    case AI_ORDER_STATIC_DEFENCE:
    case AI_ORDER_MOBILE_DEFENCE:
    case AI_ORDER_SUICIDAL_DEFENCE: switched = prepare_defence(c, out); break;
    case AI_ORDER_RECON: switched = prepare_recon(c); break;
    case AI_ORDER_JOIN:
    case AI_ORDER_RETREAT: switched = prepare_join(c, out); break;
    case AI_ORDER_MOVE_TO_PLACE:
    case AI_ORDER_MOVE_ATTACK:
    case AI_ORDER_KAMIKAZE: switched = prepare_march(c, out); break;
    case AI_ORDER_WAIT_CONTACT: switched = prepare_wait_for_contact(c, out); break;
    default:
        list_members(c.group);
        switched = false;
        break;
    }
    // Returns with GROUP_TO_PREPARE untouched by this function, since the new order still needs
    // its own preparation.
    if (switched) return true;
    // Opens the abilities again, which UNIT_AI_ONCE holds to one try per preparation.
    for (int i = 0; i < ai_action_count; i++) battle_units[ai_action_list[i]].flags &= ~UNIT_AI_ONCE;
    // From now on choose_group passes this group over, and later calls go straight to its
    // behaviour.
    g.state_flags &= static_cast<uint8_t>(~GROUP_TO_PREPARE);
    return false;
}

AiStep run_behaviour(AiStepContext& c) {
    switch (ai_group_of(c).order) {
    case AI_ORDER_FREE_ATTACK:
    case AI_ORDER_BOUND_ATTACK: return ai_attack_behaviour(c);
    case AI_ORDER_STATIC_DEFENCE:
    case AI_ORDER_MOBILE_DEFENCE:
    case AI_ORDER_SUICIDAL_DEFENCE: return ai_defence_behaviour(c);
    case AI_ORDER_RECON: return ai_recon_behaviour(c);
    case AI_ORDER_RANDOM_MOVE:
    case AI_ORDER_MOVE_TO_PLACE:
    case AI_ORDER_MOVE_ATTACK:
    case AI_ORDER_KAMIKAZE: return ai_march_behaviour(c);
    case AI_ORDER_JOIN:
    case AI_ORDER_RETREAT: return ai_join_behaviour(c);
    default: return ai_wait_behaviour(c);
    }
}

} // namespace

int32_t ai_run_group_step(uint8_t* record, int32_t* current) {
    const PathRoutesHeld held; // the terrain stands still while the AI thinks
    if (ai_plan_fresh) {
        // A planning pass flags every group anew; the next group is chosen afresh.
        ai_plan_fresh = false;
        *current = -1;
        ai_list_clear();
    }
    AiStepContext c{record, current, *current};
    if (!any_player_unit()) return AI_STEP_DONE;
    // The group stays in *current from call to call. The free-fire sweep starts only when that is
    // no valid group and none is left to prepare.
    if (c.group < 1 || static_cast<uint32_t>(c.group) > ai_enemy_group_count || c.group > AI_MAX_GROUP) {
        c.group = choose_group();
        if (c.group < 0) return free_fire_sweep(c);
        *current = c.group;
    }
    AiStep answer;
    // A switch of order is an answer in itself, so no behaviour runs in that call.
    if ((ai_group_of(c).state_flags & GROUP_TO_PREPARE) && prepare(c, &answer)) return answer;
    // Units may have been destroyed since the last call; the behaviours read listed units without
    // checking that they are present.
    ai_list_drop_absent();
    answer = run_behaviour(c);
    // The group is finished only when there is nothing to answer and nobody is left on the list.
    // AI_STEP_AGAIN with units still listed keeps the group for the next call.
    if (answer == AI_STEP_AGAIN && ai_action_count == 0) *current = -1;
    return answer;
}
