// Grouping of both sides, groups for units entering the battle, the per-turn refresh
// of both tables, and the measures and comparators the other parts share.
#include "ai/groups.h"

#include "ai/reach.h"
#include "ai/work.h"
#include "battle/movement.h"
#include "battle/grid.h"
#include "platform/log.h"
#include "platform/rng.h"

#include <algorithm>

// Sorts each side's units into numbered groups and keeps the records of those groups current.
// Membership lives in a unit's ai_group, a number from 1 up that indexes the side's group table,
// so renumbering units and moving records must go together. Forming a side rebuilds the route
// grids, links units pair by pair and then closes the gaps in the numbers. The per-turn refresh
// marks what has been spotted, estimates the strength of the player's groups from that, and then
// removes and remeasures groups of the other side.
RouteCell ai_route_grids[AI_GRID_COUNT][MAP_CELL_CAPACITY];

namespace {

enum {
    LINK_DISTANCE = 5,    // grid distance and route length of linked units
    BLOCKED_TOP_ROWS = 7, // rows no route of the grouping enters
    BLOCKED_BOTTOM_ROWS = 14,
    SPEED_START = 10000,
    BEHAVIOUR_WAIT_FOR_CONTACT = 1,
    BEHAVIOUR_TOUGH_DEFENCE = 2,
    BEHAVIOUR_PATROL = 3,
};

// The object classes each grid lets through.
bool grid_passes(int grid, uint16_t cls) {
    switch (grid) {
    case AI_GRID_A: return cls == 0 || cls == OBJECT_BRIDGE || cls == OBJECT_PASS_A;
    case AI_GRID_B: return cls == 0 || cls == OBJECT_BRIDGE;
    case AI_GRID_C: return cls == 0 || cls == OBJECT_PASS_B || cls == OBJECT_BRIDGE || cls == OBJECT_PASS_A;
    // Serves AI_GRID_D. Empty and bridge cells are open on each grid; A and C add OBJECT_PASS_A, C
    // and D add OBJECT_PASS_B.
    default: return cls == 0 || cls == OBJECT_PASS_B || cls == OBJECT_BRIDGE;
    }
}

// Writes -1 for a blocked cell and 0 for an open one, and clears the parents left by earlier
// searches. Only rows are cut off, not columns: on a map 60 high, rows 0-6 and 46-59 are blocked.
void build_grids() {
    for (int y = 0; y < map_height; y++) {
        for (int x = 0; x < map_width; x++) {
            int n = y * map_width + x;
            // Stops before writing past the grids, which hold MAP_CELL_CAPACITY cells whatever the
            // map size.
            if (n >= MAP_CELL_CAPACITY) return;
            bool border = y < BLOCKED_TOP_ROWS || y >= map_height - BLOCKED_BOTTOM_ROWS;
            uint16_t cls = map_cells[n].object & OBJECT_CLASS_MASK;
            for (int g = 0; g < AI_GRID_COUNT; g++) {
                ai_route_grids[g][n].value = border || !grid_passes(g, cls) ? -1 : 0;
                ai_route_grids[g][n].parent = -1;
            }
        }
    }
}

// Route length from a to b over the grid of a's movement class, -1 none.
int route_steps(int a, int b) {
    // Only bits 1 to 3 of class_bits choose the grid. 10 is 2 and 8 together, and its grid C opens
    // what A and D open. Class 4 uses no grid: its route length is the plain distance, so terrain
    // never separates it from a neighbour.
    switch (battle_units[a].class_bits & 0x0E) {
    case 4: return path_measure_distance(battle_units[a].cell, battle_units[b].cell);
    case 2: return path_count_steps_between(a, b, ai_route_grids[AI_GRID_A]);
    case 8: return path_count_steps_between(a, b, ai_route_grids[AI_GRID_D]);
    case 10: return path_count_steps_between(a, b, ai_route_grids[AI_GRID_C]);
    default: return path_count_steps_between(a, b, ai_route_grids[AI_GRID_B]);
    }
}

// The plain distance comes first because it spares the route search for far pairs. The route is
// measured for the class of a alone, so the order of the arguments can matter. The -1 needs its
// own test, since it would pass as a length below the limit.
bool linked(int a, int b, bool enemy_side) {
    if (path_measure_distance(battle_units[a].cell, battle_units[b].cell) > LINK_DISTANCE) return false;
    int steps = route_steps(a, b);
    if (steps == -1 || steps > LINK_DISTANCE) return false;
    return !enemy_side || battle_units[a].behaviour == battle_units[b].behaviour;
}

// Gives both units one number, taking a new one from next only when neither has a group. When two
// groups meet, the whole group of b takes a's number and b's old number falls out of use;
// renumber_compactly closes such gaps. Two special movers already in different groups do not merge
// them. Each new number uses up at least one ungrouped unit, so a side needs at most 50.
void link_pair(int a, int b, int first, int* next) {
    BattleUnit& ua = battle_units[a];
    BattleUnit& ub = battle_units[b];
    if (ua.ai_group == AI_NO_UNIT && ub.ai_group == AI_NO_UNIT) {
        ua.ai_group = ub.ai_group = static_cast<uint8_t>((*next)++);
    } else if (ua.ai_group == AI_NO_UNIT) {
        ua.ai_group = ub.ai_group;
    } else if (ub.ai_group == AI_NO_UNIT) {
        ub.ai_group = ua.ai_group;
    } else if (ua.ai_group != ub.ai_group && !(ai_special_mover(ua) && ai_special_mover(ub))) {
        // Copied first, because the loop also rewrites ub.ai_group while it still compares against
        // the old number.
        const uint8_t from = ub.ai_group;
        for (int s = first; s < first + BATTLE_SIDE_SPLIT; s++)
            if (battle_units[s].slot_id != 0 && battle_units[s].ai_group == from)
                battle_units[s].ai_group = ua.ai_group;
    }
}

// Group numbers in order of first appearance become 1, 2, 3 ...; returns the count.
int renumber_compactly(const int* list, int n) {
    // Indexed by the old number; 0 means not met yet, which works because new numbers start at 1.
    // Old numbers 4, 4, 2, 7 become 1, 1, 2, 3.
    uint8_t new_number[256] = {};
    int count = 0;
    bool merged = false;
    for (int i = 0; i < n; i++) {
        BattleUnit& u = battle_units[list[i]];
        if (new_number[u.ai_group] == 0) {
            // A 50th group would lie past the table's last record: its unit joins group 49.
            if (count == AI_MAX_GROUP) {
                // The old number is mapped, not just this unit, so later units of the same old
                // group follow it into group 49.
                new_number[u.ai_group] = AI_MAX_GROUP;
                merged = true;
            } else {
                new_number[u.ai_group] = static_cast<uint8_t>(++count);
            }
        }
        u.ai_group = new_number[u.ai_group];
    }
    if (merged) log_error("AI: more groups than the table holds; the last ones join group 49");
    return count;
}

// The defaults are also the result for a group without members: no strongest unit, no leader, and
// a speed whose stored low byte is 16.
struct GroupMeasures {
    int members = 0, strength = 0, strongest = AI_NO_UNIT, leader = AI_NO_UNIT, speed = SPEED_START;
};

// Strength, strongest (first largest above 0), leader and speed over the units.
GroupMeasures measure_units(const int* units, int n) {
    GroupMeasures m;
    int best_strength = 0, best_code = 1000;
    for (int i = 0; i < n; i++) {
        const BattleUnit& u = battle_units[units[i]];
        int s = ai_unit_strength(units[i]);
        m.members++;
        m.strength += s;
        // The strict comparison keeps the earlier unit on a tie and passes over units of strength
        // 0, so strongest can stay AI_NO_UNIT.
        if (s > best_strength) {
            best_strength = s;
            m.strongest = units[i];
        }
        // The leader is the unit with the lowest movement code, the first one on a tie.
        if (ai_movement_code(u) < best_code) {
            best_code = ai_movement_code(u);
            m.leader = units[i];
        }
        // The slowest member sets the pace of the group.
        m.speed = std::min(m.speed, ai_steps_per_turn(u));
    }
    return m;
}

// Touches the measures only; order, flags and reference stay as they are, so a group can be
// remeasured in mid-battle.
void store_measures(AiGroup& g, const GroupMeasures& m) {
    g.member_count = static_cast<uint16_t>(m.members);
    g.strength = static_cast<uint16_t>(m.strength);
    g.strongest = static_cast<uint8_t>(m.strongest);
    g.leader = static_cast<uint8_t>(m.leader);
    g.speed = static_cast<uint8_t>(m.speed);
}

// Linked units share one behaviour, so members normally agree on the order. In an overfull group
// 49 they may differ, and the last listed unit with one of these behaviours decides. Other
// behaviours leave the order as ai_form_groups set it.
void seed_behaviours(const int* list, int n) {
    for (int i = 0; i < n; i++) {
        const BattleUnit& u = battle_units[list[i]];
        uint16_t order;
        switch (u.behaviour) {
        case BEHAVIOUR_WAIT_FOR_CONTACT: order = AI_ORDER_WAIT_CONTACT; break;
        case BEHAVIOUR_TOUGH_DEFENCE: order = AI_ORDER_SUICIDAL_DEFENCE; break;
        case BEHAVIOUR_PATROL: order = AI_ORDER_RECON; break;
        default: continue;
        }
        ai_enemy_groups[u.ai_group].order = order;
    }
}

// Clears the counts and flags of each group and rebuilds them from its members. A unit seen now
// marks its group both seen and known; one merely remembered marks it known.
void refresh_player_groups() {
    int members[BATTLE_SIDE_SPLIT];
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
        AiGroup& g = ai_player_groups[p];
        g.state_flags &= static_cast<uint8_t>(~PLAYER_GROUP_SEEN_NOW);
        g.flags &= static_cast<uint8_t>(~0x0E);
        g.member_count = 0;
        g.spotted_count = 0;
        int n = ai_player_members(static_cast<int>(p), members);
        for (int i = 0; i < n; i++) {
            BattleUnit& u = battle_units[members[i]];
            if (u.seen_by_enemy != 0) {
                g.state_flags |= PLAYER_GROUP_SEEN_NOW;
                g.flags |= PLAYER_GROUP_KNOWN;
                u.flags |= UNIT_SPOTTED;
            } else if (ai_seen_units[members[i]].turns_left != 0) {
                u.flags |= UNIT_SPOTTED;
                g.flags |= PLAYER_GROUP_KNOWN;
            }
            // Tests the flag, not the branches above: a unit spotted earlier still counts, since
            // nothing here clears UNIT_SPOTTED.
            if (ai_has(u, UNIT_SPOTTED)) g.spotted_count++;
            g.member_count++;
        }
    }
}

// Whole-number mean over present units not spotted, 0 when there are none: strengths 10, 15 and 12
// give 12.
int average_unspotted_strength() {
    int sum = 0, n = 0;
    for (int s = 0; s < BATTLE_SIDE_SPLIT; s++) {
        if (!ai_present(s) || ai_has(battle_units[s], UNIT_SPOTTED)) continue;
        sum += ai_unit_strength(s);
        n++;
    }
    return n ? sum / n : 0;
}

// Needs the member and spotted counts from refresh_player_groups. Strongest, leader and speed come
// from spotted members alone.
void measure_player_groups(int average) {
    int members[BATTLE_SIDE_SPLIT];
    for (uint32_t p = 1; p <= ai_player_group_count && p < AI_GROUP_SLOTS; p++) {
        AiGroup& g = ai_player_groups[p];
        int n = ai_player_members(static_cast<int>(p), members);
        int sum = 0, best = 0, strongest = AI_NO_UNIT, leader = AI_NO_UNIT, code = 1000, speed = SPEED_START;
        for (int i = 0; i < n; i++) {
            const BattleUnit& u = battle_units[members[i]];
            // Set before the spotted test, so it ends as the last member whether spotted or not.
            g.reference = static_cast<uint8_t>(members[i]);
            if (!ai_has(u, UNIT_SPOTTED)) continue;
            int s = ai_unit_strength(members[i]);
            sum += s;
            if (s > best) {
                best = s;
                strongest = members[i];
            }
            if (ai_movement_code(u) < code) {
                code = ai_movement_code(u);
                leader = members[i];
            }
            speed = std::min(speed, ai_steps_per_turn(u));
        }
        g.strongest = static_cast<uint8_t>(strongest);
        g.leader = static_cast<uint8_t>(leader);
        g.speed = static_cast<uint8_t>(speed); // a group with no spotted member keeps 10000's low byte, 16
        // Unspotted members count at the average, not at their own strength. With 4 members, 3 of
        // them spotted with a sum of 60, and an average of 12, the group gets 72.
        g.strength = static_cast<uint16_t>(sum + average * (g.member_count - g.spotted_count));
    }
}

// Keeps the numbers without gaps: with group 2 of 4 empty, 3 becomes 2 and 4 becomes 3, for
// records and units alike. A group number kept across this call may therefore name another group
// afterwards.
void drop_empty_enemy_groups() {
    int members[BATTLE_SIDE_SPLIT];
    uint32_t g = 1;
    while (g <= ai_enemy_group_count && g < AI_GROUP_SLOTS) {
        if (ai_enemy_members(static_cast<int>(g), members) != 0) {
            g++;
            continue;
        }
        for (uint32_t h = g + 1; h <= ai_enemy_group_count && h < AI_GROUP_SLOTS; h++)
            ai_enemy_groups[h - 1] = ai_enemy_groups[h];
        // The last record has been copied down one place, so its old place is cleared.
        if (ai_enemy_group_count < AI_GROUP_SLOTS) ai_enemy_groups[ai_enemy_group_count] = AiGroup{};
        for (int s = AI_FIRST_ENEMY; s < BATTLE_UNIT_SLOTS; s++) {
            BattleUnit& u = battle_units[s];
            // AI_NO_UNIT is a marker, not a number, and must not be lowered with the rest.
            if (u.ai_group > g && u.ai_group != AI_NO_UNIT) u.ai_group--;
        }
        // g stays put, because the next group has just moved into this place and may be empty too.
        ai_enemy_group_count--;
    }
    // Measured once the removals are over, when each number has settled on its final record.
    for (uint32_t h = 1; h <= ai_enemy_group_count && h < AI_GROUP_SLOTS; h++) {
        int n = ai_enemy_members(static_cast<int>(h), members);
        store_measures(ai_enemy_groups[h], measure_units(members, n));
    }
}

} // namespace

void ai_reset(int32_t) {
    ai_aggression_offset = 0;
    ai_ratio_offset = 0;
    ai_coordination_mode = 2;
    rng_below(99); // made and discarded: the generator advances as the battle expects
    ai_list_clear();
    ai_clear_all_reach_lists();
}

int ai_form_groups(int32_t side) {
    const bool enemy = side == AI_SIDE_ENEMY;
    const int first = enemy ? AI_FIRST_ENEMY : 0;
    build_grids();
    int list[BATTLE_SIDE_SPLIT];
    int n = 0;
    // Ordinary units are listed first and special movers after them. The order shows in the
    // result: it decides whose class measures a route and which groups get the lower numbers.
    for (int pass = 0; pass < 2; pass++) {
        for (int s = first; s < first + BATTLE_SIDE_SPLIT; s++) {
            BattleUnit& u = battle_units[s];
            if (u.slot_id == 0 || ai_special_mover(u) != (pass == 1)) continue;
            u.ai_group = AI_NO_UNIT;
            list[n++] = s;
        }
    }
    int next = 1;
    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++)
            if (linked(list[i], list[j], enemy)) link_pair(list[i], list[j], first, &next);
        // By now the unit has been compared with all others in the list, so one still without a
        // number stands alone.
        if (battle_units[list[i]].ai_group == AI_NO_UNIT)
            battle_units[list[i]].ai_group = static_cast<uint8_t>(next++);
    }
    int count = renumber_compactly(list, n);
    if (enemy) {
        ai_enemy_group_count = static_cast<uint32_t>(count);
        // Clears the orders before seed_behaviours fills some of them in. The measures are left to
        // ai_update_player_groups.
        for (int g = 1; g <= count; g++) {
            ai_enemy_groups[g].order = AI_ORDER_NONE;
            ai_enemy_groups[g].state_flags = 0;
            ai_enemy_groups[g].flags = 0;
        }
        seed_behaviours(list, n);
    } else {
        ai_player_group_count = static_cast<uint32_t>(count);
    }
    return n;
}

int32_t ai_create_group(const uint8_t* slots, int32_t count) {
    // Taken from the units, not from ai_enemy_group_count, so the number of a trailing group
    // without units can be used again.
    int highest = 0;
    for (int s = AI_FIRST_ENEMY; s < BATTLE_UNIT_SLOTS; s++) {
        const BattleUnit& u = battle_units[s];
        if (u.slot_id != 0 && u.ai_group != AI_NO_UNIT) highest = std::max<int>(highest, u.ai_group);
    }
    int number = highest + 1;
    // A group past the table's last record cannot be kept: the units join group 49.
    const bool join_last = number > AI_MAX_GROUP;
    if (join_last) {
        number = AI_MAX_GROUP;
        log_error("AI: no group left for arriving units; they join group 49");
    }
    int units[BATTLE_SIDE_SPLIT];
    int n = 0;
    for (int i = 0; i < count && n < BATTLE_SIDE_SPLIT; i++) {
        // Skips slots outside the other side's half. If none is left, the number is still returned
        // and counted, and the next refresh drops the empty group.
        if (slots[i] < AI_FIRST_ENEMY || slots[i] >= BATTLE_UNIT_SLOTS) continue;
        battle_units[slots[i]].ai_group = static_cast<uint8_t>(number);
        units[n++] = slots[i];
    }
    AiGroup& g = ai_enemy_groups[number];
    if (join_last) {
        // Measures old members and arrivals together; the record is not reset, so group 49 keeps
        // its order and flags.
        n = ai_enemy_members(number, units);
        store_measures(g, measure_units(units, n));
    } else {
        g = AiGroup{};
        store_measures(g, measure_units(units, n));
        g.member_count = static_cast<uint16_t>(n);
        g.reference = n ? static_cast<uint8_t>(units[0]) : static_cast<uint8_t>(AI_NO_UNIT);
    }
    ai_enemy_group_count = std::max<uint32_t>(ai_enemy_group_count, static_cast<uint32_t>(number));
    return number;
}

void ai_update_player_groups(int32_t) {
    const PathRoutesHeld held; // the terrain stands still while the AI thinks
    ai_player_unit_count = 0;
    ai_player_spotted_count = 0;
    // Counts the spotted flags as they stand on entry; refresh_player_groups may set more
    // afterwards.
    for (int s = 0; s < BATTLE_SIDE_SPLIT; s++) {
        if (!ai_present(s)) continue;
        ai_player_unit_count++;
        if (ai_has(battle_units[s], UNIT_SPOTTED)) ai_player_spotted_count++;
    }
    refresh_player_groups();
    // Must follow the refresh, since both the average and the estimates depend on the flags and
    // counts it sets.
    measure_player_groups(average_unspotted_strength());
    drop_empty_enemy_groups();
}

// If some member can attack and still walk 4 steps or more, the result is the fewest steps left
// among such members; otherwise it is the fewest steps of any member without attacking. With ap
// 30, step 4 and attack 10, a unit has 7 steps, or 5 after an attack. Beside it, a unit with ap 12
// has 3 or 0, and the group gets 5; two of the latter get 3. A group without members gives 100.
int ai_group_moves_left(int group) {
    int members[BATTLE_SIDE_SPLIT];
    int n = ai_enemy_members(group, members);
    int a = 100, b = 100;
    bool some = false;
    for (int i = 0; i < n; i++) {
        const BattleUnit& u = battle_units[members[i]];
        int plain = u.ap_step ? u.ap / u.ap_step : 0;
        a = std::min(a, plain);
        int after = u.ap_step ? (u.ap - u.ap_attack) / u.ap_step : 0;
        if (after >= 4) {
            b = std::min(b, after);
            some = true;
        }
    }
    return some ? b : a;
}

// Compares instead of subtracting, so large keys of opposite sign cannot overflow.
int ai_cmp_key2_asc(const AiCandidate& a, const AiCandidate& b) {
    return a.key2 < b.key2 ? -1 : a.key2 > b.key2 ? 1 : 0;
}

int ai_cmp_key1_desc(const AiCandidate& a, const AiCandidate& b) {
    return a.key1 > b.key1 ? -1 : a.key1 < b.key1 ? 1 : 0;
}

// Key2 only settles ties in key1: (5,2) comes before (5,7), and both before (3,1).
int ai_cmp_key1_desc_key2_asc(const AiCandidate& a, const AiCandidate& b) {
    int c = ai_cmp_key1_desc(a, b);
    return c != 0 ? c : ai_cmp_key2_asc(a, b);
}

int ai_cmp_groups_by_strength(uint8_t a, uint8_t b) {
    // A number beyond the table reads record 0 instead of memory past the end.
    int sa = ai_player_groups[a < AI_GROUP_SLOTS ? a : 0].strength;
    int sb = ai_player_groups[b < AI_GROUP_SLOTS ? b : 0].strength;
    return sa > sb ? -1 : sa < sb ? 1 : 0;
}

// Entries that compare equal keep their order, so the order in which a caller fills the list
// settles ties. The test below 0 turns the three-way result into the strict "comes before" that
// std::stable_sort requires.
void ai_sort_candidates(AiCandidate* list, int count, int (*cmp)(const AiCandidate&, const AiCandidate&)) {
    std::stable_sort(list, list + count,
                     [cmp](const AiCandidate& a, const AiCandidate& b) { return cmp(a, b) < 0; });
}
