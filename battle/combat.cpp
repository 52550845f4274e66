/*
 * Turns the values of two units into the outcome of a shot: a hit chance, a damage percentage, the
 * share of hit members that die, then experience and morale. The functions read the shared unit
 * and type tables and return numbers without changing a unit, so callers must apply the results
 * themselves and ask before they lower strength. An attack of -1 stands for the attacker's own
 * value against the target's class. Difficulty 0 tilts the rolls towards the player and 2 towards
 * the enemy, and several functions draw random numbers, so calling one twice can give two answers.
 */
#include "battle/combat.h"

#include "battle/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "battle/stats.h"
#include "campaign/state/records.h"
#include "platform/rng.h"

static const UnitType& type_of(int unit) {
    return battle_unit_type(battle_units[unit]);
}
// The side follows from the slot number alone: the player's units fill the slots below the split.
static bool is_player(int unit) {
    return unit < BATTLE_SIDE_SPLIT;
}
static bool has_flag(int unit, uint32_t flag) {
    return (battle_units[unit].flags & flag) != 0;
}
static int draw(int bound) {
    return static_cast<int>(rng_below(static_cast<uint32_t>(bound)));
}

// Later tests override earlier ones, so flying wins over the other two bits, and a unit with none
// of them counts as class 0.
int combat_target_class(int unit) {
    uint8_t k = battle_units[unit].class_bits;
    int c = TARGET_CLASS_0;
    if (k & CLASS_TARGET_0) c = TARGET_CLASS_0;
    if (k & CLASS_TARGET_1) c = TARGET_CLASS_1;
    if (k & CLASS_FLYING) c = TARGET_CLASS_FLYING;
    return c;
}

int combat_get_attack(int unit, int target_class) {
    if (target_class < 0 || target_class > 3) return 0;
    return battle_units[unit].attack[target_class];
}

// Defence 10 with 2 levels of entrenchment gives 20.
int combat_get_defence(int unit) {
    return battle_units[unit].defence + 5 * battle_units[unit].entrenchment;
}
int combat_get_base_defence(int unit) {
    return battle_units[unit].defence;
}

static bool is_flying(int unit) {
    return (battle_units[unit].class_bits & CLASS_FLYING) != 0;
}

static bool specialist_pair(int attacker, int target) {
    return (type_of(attacker).combat_flags & COMBAT_FLAG_SPECIALIST) &&
           (type_of(target).combat_flags & COMBAT_FLAG_SPECIALIST_TARGET);
}

int combat_calc_hit_chance(int attacker, int target, int attack) {
    bool own_value = attack == -1;
    if (own_value) {
        // Applies to the unit's own shot only; a blast passes its attack value and is rolled
        // normally.
        if (type_of(attacker).ability == ABILITY_SURE_SHOT) return 100;
        attack = combat_get_attack(attacker, combat_target_class(target));
    }
    if (battle_units[attacker].type == UNIT_TYPE_HUNTER &&
        (combat_is_listed_type(target) || is_flying(target)))
        return 100;
    if (specialist_pair(attacker, target)) return 100;

    int d = combat_get_defence(target);
    int chance;
    if (attack >= d) {
        int e = attack - d;
        // 2 points above the defence give 85 and 4 give 100; larger results are cut at the end.
        chance = e > 8 ? 100 : 80 + e * e * 80 / 64;
    } else {
        int e = d - attack;
        // 6 points below the defence give 80 - 15 = 65, and 12 give 20.
        chance = e > 12 ? 20 : 80 - e * e * 60 / 144;
        if (chance < 20) chance = 20;
    }

    if (own_value) {
        int m = static_cast<int8_t>(battle_units[attacker].morale);
        // Below 90 morale scales the chance down to 60 percent at morale 0. At 45 the factor is 80
        // percent, so 85 becomes 68.
        if (m < 90) chance = chance * (m * 40 / 90 + 60) / 100;
        if (has_flag(target, UNIT_HEALING)) chance += 30;
        if (has_flag(target, UNIT_SUPPRESSED)) chance += 30;
        if (has_flag(attacker, UNIT_HEALING)) chance -= 20;
        if (has_flag(attacker, UNIT_SUPPRESSED)) chance -= 40;
    }

    if (difficulty == 0 && is_player(attacker) && !is_player(target))
        chance += draw(16);
    else if (difficulty == 2 && !is_player(attacker) && is_player(target))
        chance += draw(16);

    if (chance < 20) chance = 20;
    if (chance > 100) chance = 100;
    return chance;
}

int combat_calc_damage_percent(int attacker, int target, int attack, int randomise, int ignore_entrenchment) {
    if (attack == -1) attack = combat_get_attack(attacker, combat_target_class(target));
    // A zero attack and a stunned attacker return 0 here, ahead of the minimum of 4 at the end;
    // the morale functions treat 0 as no effect.
    if (attack == 0) return 0;
    if (has_flag(attacker, UNIT_STUNNED)) return 0;

    bool sure_shot = type_of(attacker).ability == ABILITY_SURE_SHOT;
    int d = (sure_shot || ignore_entrenchment) ? combat_get_base_defence(target) : combat_get_defence(target);
    if (randomise) {
        // Both sides get 0..5, so the difference shifts by at most 5 either way.
        attack += draw(6);
        d += draw(6);
    }

    int e = attack - d;
    int percent;
    if (e >= 0) {
        // 7 points ahead give 21 + 16 = 37, and 14 give 100.
        percent = e > 14 ? 100 : e * e * 84 / 196 + 16;
    } else {
        int f = -e;
        // 5 points behind give 16 - 4 = 12.
        percent = f > 10 ? 1 : 16 - f * f * 16 / 100;
    }
    if (specialist_pair(attacker, target)) percent += 10;

    bool player_at_enemy = is_player(attacker) && !is_player(target);
    bool enemy_at_player = !is_player(attacker) && is_player(target);
    if (difficulty == 2) {
        if (enemy_at_player)
            percent += draw(6);
        else if (player_at_enemy)
            percent -= draw(6);
    } else if (difficulty == 0) {
        if (player_at_enemy)
            percent += draw(6);
        else if (enemy_at_player)
            percent -= draw(6);
    }

    if (percent > 100) percent = 100;
    if (percent < 4) percent = 4;
    return percent;
}

float combat_roll_effect_factor(int target, int percent, int attacker) {
    // 30 percent becomes 30..69, so hits kill a larger share than the damage percentage suggests.
    int p = percent + draw(40);
    if (combat_is_listed_type(target) && battle_units[attacker].type == UNIT_TYPE_HUNTER) {
        if (difficulty == 2) return 1.0f;
        int needed = difficulty == 0 ? 66 : 80;
        // When this draw fails, the ordinary roll below still decides.
        if (draw(100) < needed) return 1.0f;
    }
    if (battle_units[target].type == UNIT_TYPE_FRAGILE) return 1.0f;
    float x = p >= 100 ? 1.0f : static_cast<float>(p) / 100.0f;
    if (difficulty == 2) x += static_cast<float>(draw(40)) / 100.0f;
    return x > 1.0f ? 1.0f : x;
}

int stats_calc_hit_experience(int members_hit, int members_killed, int target) {
    const BattleUnit& t = battle_units[target];
    int32_t x = t.experience;
    // A target without experience is worth half the threshold of rank 2.
    if (x == 0) x = stats_calc_rank_threshold(type_of(target), 2) / 2;
    // A unit of no members (a damaged save) would divide by zero.
    if (t.strength_max == 0) return 0;
    float per = static_cast<float>(x) / static_cast<float>(t.strength_max);
    double points;
    // A wiped-out unit counts in full with its reserve at 0.16. Otherwise a killed member earns
    // 0.16 of its share and a wounded one 0.06: at 100 a member, 3 hit and 2 killed give 32 + 6 =
    // 38.
    if (t.strength <= members_hit)
        points = static_cast<double>(t.strength + t.strength_reserve) * per * 0.16;
    else
        points = members_killed * static_cast<double>(per) * 0.16 +
                 (members_hit - members_killed) * static_cast<double>(per) * 0.06;
    double rounded = static_cast<double>(static_cast<float>(points)) + 0.5;
    if (rounded <= 0) return 0;
    // Converting a larger double to int is undefined, so the cap comes before the cast.
    if (rounded >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(rounded);
}

int combat_calc_morale_loss(int target, int percent) {
    if (percent <= 0) return 0;
    // Rank 3 at 50 percent loses 16, or 4 for an enemy unit; higher ranks lose less.
    int k = (19 - battle_units[target].rank) * percent / 50;
    if (!is_player(target)) k /= 4;
    if (k < 1) k = 1;
    return -k;
}

int combat_calc_morale_gain(int attacker, int target, int percent, int members_hit) {
    if (percent <= 0) return 0;
    int ra = battle_units[attacker].rank, rt = battle_units[target].rank;
    // Beating a higher rank multiplies, beating a lower one divides: 60 percent by rank 3 against
    // rank 1 gives 60 / 3 = 20, then 20 / 4 = 5.
    int g = rt > ra ? percent * (rt - ra) : percent / (ra - rt + 1);
    g /= ra + 1;
    if (g < 1) g = 1;
    if (g > 30) g = 30;
    // Added after the cap of 30, so a wipe-out can exceed it; rank 1 gets 15 more.
    if (battle_units[target].strength < members_hit) g += 10 / (ra + 1) + 10;
    if (!is_player(attacker)) g *= 2;
    return g;
}

int battle_calc_morale_regain(int unit) {
    int r = 2 * battle_units[unit].rank + 6;
    return is_player(unit) ? r : 4 * r;
}

int combat_is_listed_type(int unit) {
    // These three types are looked up under the number of another type.
    int t = battle_units[unit].type;
    if (t == 73) t = 17;
    if (t == 35) t = 36;
    if (t == 8) t = 7;
    int count = upgrade_group_counts[1];
    // The count comes from a definition file.
    if (count > UPGRADE_GROUP_TYPES) count = UPGRADE_GROUP_TYPES;
    for (int i = 0; i < count; ++i)
        if (upgrade_group_types[1][i] == t) return 1;
    return 0;
}

// Cells outside the map answer 0 before the table is read.
int combat_can_attack_cell(int cell) {
    if (cell < 0 || cell >= MAP_CELL_CAPACITY) return 0;
    const MapCell& c = map_cells[cell];
    int k = c.object & OBJECT_CLASS_MASK;
    if (k == OBJECT_BRIDGE) return 1;
    if (k >= OBJECT_WALL_FIRST && k <= OBJECT_WALL_LAST) return 1;
    if (k == OBJECT_SPECIAL && (c.cell_flags & CELL_ATTACKABLE)) return 1;
    return 0;
}
