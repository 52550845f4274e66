// The planner's measures of two groups against each other: strength ratio, contact,
// whether the other side can attack at all, the comparison of the player's flyers,
// and the test for a small fast player group.
#include "ai/measures.h"
#include "ai/planner.h"
#include "ai/work.h"
#include "battle/sight.h"

namespace {

// The bounds differ at their edges: contact is below 12, so 11 counts and 12 does not, while a
// route of exactly 27 still counts. A small group has at most 2 members, and a fast one has a
// speed of 11 or more.
enum {
    CONTACT_DISTANCE = 12,
    NEAREST_ROUTE_MAX = 27,
    SMALL_GROUP_LIMIT = 3,
    FAST_GROUP_SPEED = 10,
    FORCES_UNBOUNDED = 1000000,
};

bool lands_or_takes_off(int unit) {
    int k = battle_unit_type(battle_units[unit]).ability;
    return k == ABILITY_TAKE_OFF || k == ABILITY_LAND;
}

// Groups are numbered from 1. Testing p >= 1 first keeps a negative number from turning into a
// huge unsigned one in the cast.
bool valid_player_group(int p) {
    return p >= 1 && static_cast<uint32_t>(p) <= ai_player_group_count && p < AI_GROUP_SLOTS;
}

// The type's attack against the player unit's class when the estimate gives nothing:
// flying, then class 1, then class 0, the last that applies winning.
int fallback_attack(int enemy, int player) {
    const UnitType& t = battle_unit_type(battle_units[enemy]);
    const uint8_t c = battle_units[player].class_bits;
    int value = 0;
    if (c & CLASS_FLYING) value = t.attack[2];
    if (c & CLASS_TARGET_1) value = t.attack[1];
    if (c & CLASS_TARGET_0) value = t.attack[0];
    if (value == 0) return 0;
    // Defence comes off the attack and the result stops at 0: attack 30 against defence 12 gives
    // 18, against 35 gives 0.
    int over = value - battle_units[player].defence;
    return over > 0 ? over : 0;
}

// A zero divisor gives 0 only when the dividend is zero and the class has no members. A class that
// is present but takes no damage counts as unbounded, even if it deals none.
float force_ratio(float dividend, float divisor, bool members_present) {
    if (divisor != 0.0f) return dividend / divisor;
    return dividend == 0.0f && !members_present ? 0.0f : static_cast<float>(FORCES_UNBOUNDED);
}

} // namespace

void ai_group_strength_ratio(int p, int g, float* out) {
    const AiGroup& pg = ai_player_groups[p];
    const AiGroup& eg = ai_enemy_groups[g];
    float m = 1.0f;
    // The member ratio can only raise the result. It stays 1 when the other side is not larger,
    // and the test for at least one player member prevents a division by zero.
    if (eg.member_count > pg.member_count && pg.member_count >= 1)
        m = static_cast<float>(eg.member_count) / static_cast<float>(pg.member_count);
    int players[BATTLE_SIDE_SPLIT], enemies[BATTLE_SIDE_SPLIT];
    int np = ai_player_members(p, players), ne = ai_enemy_members(g, enemies);
    int sum_p = 0, sum_e = 0;
    for (int i = 0; i < np; i++) {
        float h = ai_health(battle_units[players[i]]);
        // A badly hurt player unit still counts at half strength: an estimate of 25 at health 0.2
        // adds 12, the fraction being dropped. The other side's estimates are not scaled by
        // health.
        if (h < 0.5f) h = 0.5f;
        for (int j = 0; j < ne; j++) {
            int ep = ai_attack_estimate(players[i], enemies[j]);
            if (ep > 0) sum_p += static_cast<int>(static_cast<float>(ep) * h);
            int ee = ai_attack_estimate(enemies[j], players[i]);
            if (ee > 0)
                sum_e += ee;
            else if (lands_or_takes_off(enemies[j]))
                sum_e += fallback_attack(enemies[j], players[i]);
        }
    }
    // With no player strength there is nothing to divide by, so the result is 0 or a flat 2,
    // without the member ratio. Otherwise sums of 60 against 40 with 6 members against 3 give 1.5
    // * 2 = 3.
    if (sum_p == 0)
        *out = sum_e == 0 ? 0.0f : 2.0f;
    else
        *out = static_cast<float>(sum_e) / static_cast<float>(sum_p) * m;
}

int ai_compare_group_forces(int unit, int p, int g) {
    if (!valid_player_group(p)) return 2;
    int players[BATTLE_SIDE_SPLIT], enemies[BATTLE_SIDE_SPLIT];
    int np = ai_player_members(p, players), ne = ai_enemy_members(g, enemies);
    float af = 0, bf = 0, ag = 0, bg = 0;
    bool flyers = false, others = false;
    for (int i = 0; i < np; i++) {
        const bool flying = ai_is_flying(battle_units[players[i]]);
        (flying ? flyers : others) = true;
        for (int j = 0; j < ne; j++) {
            // The given unit is left out in both directions, so neither its attacks nor those made
            // on it affect the comparison.
            if (enemies[j] == unit) continue;
            int ea = ai_attack_estimate(players[i], enemies[j]);
            int eb = ai_attack_estimate(enemies[j], players[i]);
            if (ea > 0) (flying ? af : ag) += static_cast<float>(ea);
            if (eb > 0) (flying ? bf : bg) += static_cast<float>(eb);
        }
    }
    // A tie gives 2, also when both ratios are unbounded. Flyers at 30 / 10 beat others at 40 /
    // 20, which gives 1.
    return force_ratio(af, bf, flyers) > force_ratio(ag, bg, others) ? 1 : 2;
}

int ai_group_can_attack(int g, int p) {
    int enemies[BATTLE_SIDE_SPLIT], players[BATTLE_SIDE_SPLIT];
    int ne = ai_enemy_members(g, enemies), np = ai_player_members(p, players);
    // One unit that lands or takes off settles the answer before the player's members are looked
    // at.
    for (int j = 0; j < ne; j++)
        if (lands_or_takes_off(enemies[j])) return 1;
    for (int j = 0; j < ne; j++)
        for (int i = 0; i < np; i++)
            if (ai_attack_estimate(enemies[j], players[i]) != AI_CANNOT_ATTACK) return 1;
    return 0;
}

int ai_groups_in_contact(int g, int p) {
    if (!valid_player_group(p)) return 0;
    int players[BATTLE_SIDE_SPLIT], seen[BATTLE_SIDE_SPLIT], enemies[BATTLE_SIDE_SPLIT];
    int np = ai_player_members(p, players), ns = 0;
    for (int i = 0; i < np; i++) {
        const BattleUnit& u = battle_units[players[i]];
        if (u.seen_by_enemy != 0 || ai_has(u, UNIT_IN_ENEMY_SIGHT)) seen[ns++] = players[i];
    }
    // Only seen members can make contact, but the ability to attack is tested against the whole
    // player group.
    if (ns == 0 || !ai_group_can_attack(g, p)) return 0;
    int ne = ai_enemy_members(g, enemies);
    // The distance is tested first, so the line of fire is worked out only for pairs 12 or more
    // apart.
    for (int j = 0; j < ne; j++)
        for (int i = 0; i < ns; i++)
            if (ai_unit_distance(enemies[j], seen[i]) < CONTACT_DISTANCE ||
                los_can_fire_at(enemies[j], seen[i]))
                return 1;
    return 0;
}

int ai_nearest_player_group(int p, int* out) {
    *out = -1;
    if (!valid_player_group(p)) return 0;
    const AiGroup& pg = ai_player_groups[p];
    if (ai_player_group_count <= 1 || pg.member_count >= SMALL_GROUP_LIMIT || pg.speed <= FAST_GROUP_SPEED)
        return 0;
    // Without a leader no route can be measured: the group still counts as small and fast, but out
    // stays -1.
    if (pg.leader == AI_NO_UNIT) return 1;
    // Starting one above the limit lets a route of 27 win. Later groups must be strictly nearer,
    // so the lower group number wins a tie.
    int best = NEAREST_ROUTE_MAX + 1;
    for (uint32_t q = 1; q <= ai_player_group_count && q < AI_GROUP_SLOTS; q++) {
        if (static_cast<int>(q) == p || ai_player_groups[q].reference == AI_NO_UNIT) continue;
        int l = ai_route(pg.leader, ai_player_groups[q].reference, 1);
        if (l >= 1 && l <= NEAREST_ROUTE_MAX && l < best) {
            best = l;
            *out = static_cast<int>(q);
        }
    }
    return 1;
}
