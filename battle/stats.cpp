/*
 * Derives a unit's fighting values from its type and the bonuses of its rank, command level and
 * fitted upgrades, and matches the other side to the player's force. It works in place on
 * battle_units. stats_update_unit rebuilds the stored values, while the two parts functions return
 * the same bonuses split by source and change nothing. stats_scale_enemy_ranks raises ranks and
 * may change unit types, but leaves attack, defence and action points to a later
 * stats_update_unit.
 */
#include "battle/stats.h"

#include "battle/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "battle/state/view_entries.h"
#include "campaign/state/records.h"
#include "platform/rng.h"

#include <cctype>
#include <cstring>

// Written by stats_scale_enemy_ranks, in the range 0-12; 0 until that has run.
int32_t enemy_rank_floor = 0;

// The fitted upgrade of a slot, or nothing: indices come from save files.
static const UpgradeRecord* fitted_upgrade(uint16_t index) {
    // Indices are 1-based, with 0 for an empty place: index 1 reads upgrades[0].
    if (index == 0 || index > UPGRADE_COUNT) return nullptr;
    return &upgrades[index - 1];
}

// Null when the index lies past the table; callers then count no upgrades.
static const ArmyUnit* army_record_of(const BattleUnit& u) {
    return u.army_index < ARMY_UNIT_COUNT ? &army_units[u.army_index] : nullptr;
}

static const StatBonus* formation_bonus_of(const BattleUnit& u) {
    if (u.command_level == 0 || u.command_level > FORMATION_BONUS_COUNT) return nullptr;
    return &formation_bonuses[u.command_level - 1];
}

// Ranks above 11 share the entry of rank 11, so a bad rank can't read past it.
static const StatBonus& level_bonus_of(const BattleUnit& u) {
    return level_bonuses[u.rank < STATS_MAX_RANK ? int{u.rank} : int{STATS_MAX_RANK}];
}

static bool on_map(int slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS && battle_units[slot].slot_id != 0;
}

// Starts again from the type's own values on each call, so repeated calls don't pile up bonuses.
// Current strength and remaining action points are not touched.
void stats_update_unit(int slot) {
    if (!on_map(slot)) return;
    BattleUnit& u = battle_units[slot];
    if (u.attack[0] == 66) return; // such a unit keeps all its values
    const UnitType& t = battle_unit_type(u);

    // The cap and the rank come first because level_bonus_of below reads the new rank.
    int32_t cap = stats_calc_rank_threshold(t, STATS_MAX_LEVEL);
    if (u.experience > cap) u.experience = cap;
    u.rank = static_cast<uint8_t>(stats_calc_rank(t, u.experience));

    u.weapon_range = t.weapon_range;
    u.sight = (t.ability == ABILITY_ALT_SIGHT && (u.flags & UNIT_ALT_MODE)) ? t.ability_param_b : t.sight;

    int d = 0, a = 0, p = 0, m = 0;
    const StatBonus& lb = level_bonus_of(u);
    d += lb.defence, a += lb.attack, p += lb.attack_pt, m += lb.move;
    if (const StatBonus* fb = formation_bonus_of(u))
        d += fb->defence, a += fb->attack, p += fb->attack_pt, m += fb->move;
    if (const ArmyUnit* army = army_record_of(u)) {
        for (uint16_t index : army->upgrades) {
            const UpgradeRecord* up = fitted_upgrade(index);
            if (!up) continue;
            d += up->defence, a += up->attack, p += up->attack_pt, m += up->move;
            u.weapon_range = static_cast<uint8_t>(u.weapon_range + up->range);
            u.sight = static_cast<uint8_t>(u.sight + up->sight);
        }
    }

    // Bonuses never give a unit an attack its type lacks: a zero in the type leaves the stored
    // value alone. attack[3] is not updated here.
    for (int i = 0; i < 3; ++i)
        if (t.attack[i] != 0) u.attack[i] = static_cast<uint8_t>(t.attack[i] + a);
    u.defence = static_cast<uint8_t>(t.defence + d);

    int ap = t.ap_max;
    int s = t.ap_step;
    // Movement bonuses add whole steps and keep the remainder: 50 points with step 8 and m = 1
    // give 2 + (6 + 1) x 8 = 58. A zero step would divide by zero, so ap_max then stays as it is.
    if (s > 0) u.ap_max = static_cast<uint8_t>(ap % s + (ap / s + m) * s);

    int k = t.ap_attack;
    if (k > 0) {
        int n = ap / k, r = ap % k;
        // A type whose attack costs more than its action points, without extra
        // attacks, would divide by zero: it keeps its own attack cost.
        if (n + p == 0) {
            u.ap_attack = t.ap_attack;
        } else {
            // Spreads the points over n + p attacks while holding back the type's remainder r.
            // With 50 points, cost 20 and p = 1, n is 2 and r is 10, so the cost is 40 / 3 = 13.
            // With p = 3 it would be 40 / 5 = 8; the held-back 10 would then pay for another
            // attack, so all 50 points are shared and the cost is 10.
            int x = (u.ap_max - r) / (n + p);
            if (x <= r) x = u.ap_max / (n + p);
            u.ap_attack = static_cast<uint8_t>(x);
        }
    }
}

// Compares without regard to case. Either field may lack a terminator, so the loop stops at the
// shorter size.
static bool same_name(const char* a, size_t a_size, const char* b, size_t b_size) {
    size_t n = a_size < b_size ? a_size : b_size;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
        if (a[i] == 0) return true;
    }
    // Both names ran to the end of the shorter field with no difference.
    return (n == a_size || a[n] == 0) && (n == b_size || b[n] == 0);
}

static void set_name_from_type(BattleUnit& u, const UnitType& t) {
    // The type's name field is longer than the unit's.
    std::strncpy(u.name, t.name, sizeof u.name - 1);
    // strncpy writes no terminator when the source fills the space.
    u.name[sizeof u.name - 1] = 0;
}

// Keeps the rank and rolls new experience to fit it on the new type's curve; strength goes back to
// full. The picture is loaded last because it depends on the type set above.
static void convert_unit(int slot, int new_type) {
    BattleUnit& u = battle_units[slot];
    const UnitType& t = unit_types[new_type];
    u.type = static_cast<uint16_t>(new_type);
    u.strength = u.strength_max = t.strength_max;
    u.experience = stats_roll_experience(t, u.rank + 1, 1);
    set_name_from_type(u, t);
    battle_view.unitgfx_load(slot, 0);
}

// Converts up to k units from the front of the list into new_type; returns the k left.
static int convert_from_list(int* list, int& length, int k, int new_type, int* c39) {
    int times = k < length ? k : length;
    for (int i = 0; i < times; ++i) {
        int slot = list[0];
        // Must be tested before convert_unit overwrites the type.
        if (battle_units[slot].type == 39 && c39) --*c39;
        convert_unit(slot, new_type);
        --k;
        std::memmove(list, list + 1, sizeof(int) * (length - 1));
        --length;
    }
    return k;
}

void stats_scale_enemy_ranks() {
    int n = 0, sum = 0, c5 = 0, c2 = 0;
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!u.slot_id) continue;
        ++n;
        sum += u.rank;
        if (u.class_bits & CLASS_TARGET_1) ++c5;
        if (u.class_bits & CLASS_FLYING) ++c2;
    }
    int b = n ? sum / n : 0;
    // An average rank of 4 gives 3 at difficulty 0, 6 at difficulty 2 and 4 otherwise.
    if (difficulty == 0)
        b -= 1;
    else if (difficulty == 2)
        b += 2;
    if (b < 0) b = 0;
    if (b > 12) b = 12;
    enemy_rank_floor = b;

    int list[BATTLE_UNIT_SLOTS - BATTLE_SIDE_SPLIT];
    int length = 0, c39 = 0, c40 = 0;
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        BattleUnit& u = battle_units[s];
        if (!u.slot_id) continue;
        const UnitType& t = battle_unit_type(u);
        bool restored = (u.flags & UNIT_RESTORED) != 0;
        // Only units still bearing their type's name can be converted; renamed and restored ones
        // are left out.
        if (!restored && u.type >= 37 && u.type <= 39 &&
            same_name(u.name, sizeof u.name, t.name, sizeof t.name)) {
            if (u.type == 39) {
                list[length++] = s;
            } else {
                // Types 37 and 38 go to the front and type 39 to the back, so conversion uses up
                // type 39 last.
                std::memmove(list + 1, list, sizeof(int) * length);
                list[0] = s;
                ++length;
            }
        }
        if (u.type == 39) ++c39;
        if (u.type == 40) ++c40;
        if (!restored) {
            // Draws of 0, 1 and 2 on a floor of 4 give ranks 4, 5 and 5. Ranks are only raised,
            // never lowered.
            int r = b + static_cast<int>(rng_below(3));
            if (r > b + 1) r = b + 1;
            if (u.rank < r) {
                u.rank = static_cast<uint8_t>(r);
                u.experience = stats_roll_experience(t, r + 1, 1);
            }
        }
    }

    // Integer parts of c5 x 1.2 and c2 x 1.4, exactly.
    int k = c5 * 12 / 10;
    // k becomes the shortfall and c40 the surplus: 12 wanted against 7 present leaves k = 5 and
    // c40 = 0, while 15 present leaves k = 0 and c40 = 3.
    if (k >= c40)
        k -= c40, c40 = 0;
    else
        c40 -= k, k = 0;
    if (k > 0 && campaign_level.level >= 6) k = convert_from_list(list, length, k, 40, &c39);

    // Demand left unmet above carries over. It is set against the surplus of type 40 plus the type
    // 39 units, less those just converted.
    k += c2 * 14 / 10;
    c40 += c39;
    if (k >= c40)
        k -= c40, c40 = 0;
    else
        c40 -= k, k = 0;
    if (k > 0 && campaign_level.level >= 6) convert_from_list(list, length, k, 39, nullptr);
}

// All parts are zero for a slot off the map. They are not cut to a byte as the stored defence is.
StatParts stats_get_defence_parts(int slot) {
    StatParts parts{};
    if (!on_map(slot)) return parts;
    const BattleUnit& u = battle_units[slot];
    parts.base = battle_unit_type(u).defence;
    if (const ArmyUnit* army = army_record_of(u))
        for (uint16_t index : army->upgrades)
            if (const UpgradeRecord* up = fitted_upgrade(index)) parts.equipment += up->defence;
    if (const StatBonus* fb = formation_bonus_of(u)) parts.formation = fb->defence;
    parts.level = level_bonus_of(u).defence;
    return parts;
}

StatParts stats_get_attack_parts(int slot, int target_class) {
    StatParts parts{};
    if (!on_map(slot)) return parts;
    const BattleUnit& u = battle_units[slot];
    // Any other class, such as 3 for map objects, has a base of 0 but still gets the bonuses
    // below.
    if (target_class >= 0 && target_class <= 2) parts.base = battle_unit_type(u).attack[target_class];
    if (const ArmyUnit* army = army_record_of(u))
        for (uint16_t index : army->upgrades)
            if (const UpgradeRecord* up = fitted_upgrade(index)) parts.equipment += up->attack;
    if (const StatBonus* fb = formation_bonus_of(u)) parts.formation = fb->attack;
    parts.level = level_bonus_of(u).attack;
    return parts;
}
