/*
 * Repairs the AI group tables when a unit drops out. The slot decides the side: a player unit's
 * loss changes enemy orders aimed at it, an enemy unit's loss changes the orders and the leader of
 * its own side. Call it while the unit's record still holds its group number, since the member
 * count is found through it.
 */
#include "battle/group_links.h"

#include "ai/state/records.h"
#include "battle/state/records.h"

namespace {

enum { NO_UNIT = -1 };

// The groups 1..count of a table; a count from a damaged save never walks past it.
int last_group(uint32_t count) {
    return count < AI_GROUP_SLOTS ? static_cast<int>(count) : AI_GROUP_SLOTS - 1;
}

// The unit's own group record, or null for a number outside 1..count (record 0 is unused).
AiGroup* own_group(AiGroup* table, uint32_t count, int group) {
    if (group < 1 || group > last_group(count)) return nullptr;
    return &table[group];
}

void lower_member_count(AiGroup* g) {
    if (g && g->member_count > 0) g->member_count--;
}

// The leaving unit may still fill its slot, so it is left out by number.
bool in_group(int s, int group, int slot) {
    return s != slot && battle_units[s].slot_id != 0 && battle_units[s].ai_group == group;
}

// The strongest other unit of the side's group (highest AI strength above 0, the
// first in slot order on ties), or NO_UNIT.
int strongest_other(int first, int group, int slot) {
    // Starting at 0 with a strict comparison skips members of strength 0, so NO_UNIT can come back
    // for a group that still has units.
    int best = NO_UNIT, best_strength = 0;
    for (int s = first; s < first + BATTLE_SIDE_SPLIT; ++s) {
        if (!in_group(s, group, slot)) continue;
        int strength = ai_unit_strength(s);
        if (strength > best_strength) {
            best = s;
            best_strength = strength;
        }
    }
    return best;
}

// Lower scores lead: the movement classes of class bits 1-3.
int movement_score(int s) {
    // Bits 2 and 8 together make 10 and score 3; no bit, or a mix not listed such as 6, scores 0
    // and comes first.
    switch (battle_units[s].class_bits & (CLASS_PASS_A | CLASS_FLYING | CLASS_PASS_B)) {
    case 2: return 2;
    case 4: return 4;
    case 8: return 2;
    case 10: return 3;
    default: return 0;
    }
}

void unlink_player_unit(int slot) {
    if (ai_player_group_count == 0) return;
    lower_member_count(own_group(ai_player_groups, ai_player_group_count, battle_units[slot].ai_group));
    for (int g = 1; g <= last_group(ai_player_group_count); ++g) {
        if (ai_player_groups[g].strongest != slot) continue;
        int heir = strongest_other(0, g, slot);
        for (int e = 1; e <= last_group(ai_enemy_group_count); ++e) {
            AiGroup& o = ai_enemy_groups[e];
            bool aims = (o.order == AI_ORDER_FREE_ATTACK || o.order == AI_ORDER_BOUND_ATTACK ||
                         o.order == AI_ORDER_DEEP_RECON) &&
                        o.target == slot;
            // A move-attack order is matched by target2, so only that field passes to the heir and
            // its target stays as it was.
            bool aims_second = o.order == AI_ORDER_MOVE_ATTACK && o.target2 == slot;
            if (!aims && !aims_second) continue;
            if (heir == NO_UNIT)
                o.order = AI_ORDER_NONE;
            else if (aims)
                o.target = static_cast<uint16_t>(heir);
            else
                o.target2 = static_cast<uint16_t>(heir);
        }
        return;
    }
}

void unlink_enemy_unit(int slot) {
    lower_member_count(own_group(ai_enemy_groups, ai_enemy_group_count, battle_units[slot].ai_group));
    for (int g = 1; g <= last_group(ai_enemy_group_count); ++g) {
        if (ai_enemy_groups[g].strongest != slot) continue;
        int heir = strongest_other(BATTLE_SIDE_SPLIT, g, slot);
        // No other member above strength 0 is left, so the group counts as empty whatever
        // lower_member_count left.
        if (heir == NO_UNIT) ai_enemy_groups[g].member_count = 0;
        for (int e = 1; e <= last_group(ai_enemy_group_count); ++e) {
            AiGroup& o = ai_enemy_groups[e];
            if ((o.order != AI_ORDER_JOIN && o.order != AI_ORDER_RETREAT) || o.target != slot) continue;
            if (heir == NO_UNIT)
                o.order = AI_ORDER_NONE;
            else
                o.target = static_cast<uint16_t>(heir);
        }
        // Ends only the search for the strongest: the leader pass below must still run, as one
        // unit can hold both roles.
        break;
    }
    for (int g = 1; g <= last_group(ai_enemy_group_count); ++g) {
        if (ai_enemy_groups[g].leader != slot) continue;
        int best = NO_UNIT, best_score = 0;
        for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
            if (!in_group(s, g, slot)) continue;
            int score = movement_score(s);
            // No score is below the starting 0, so the NO_UNIT test is what takes the first
            // member. Scores 3, 2, 2 in slot order then choose the second unit, as a tie keeps the
            // lower slot.
            if (best == NO_UNIT || score < best_score) {
                best = s;
                best_score = score;
            }
        }
        if (best != NO_UNIT) ai_enemy_groups[g].leader = static_cast<uint8_t>(best);
        return;
    }
}

} // namespace

void battle_unlink_from_group(int slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    if (battle_is_player_slot(slot))
        unlink_player_unit(slot);
    else
        unlink_enemy_unit(slot);
}
