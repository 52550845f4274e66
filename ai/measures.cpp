/*
 * Turns unit records and combat figures into the numbers the AI compares: attack estimates, target
 * scores, health, distances and angles. Scoring an attack takes two steps, because ai_attack_score
 * does not compute the estimate itself but takes it as an argument and weights it by the target's
 * health and power to hit back. Both direction functions end in one angle helper that works on
 * shifted cell positions, while the opposite and away functions work on plain degrees. Nothing
 * here keeps state between calls.
 */
#include "ai/measures.h"

#include "ai/work.h"
#include "battle/combat.h"

#include <cmath>

namespace {

const UnitType& type_of(int unit) {
    return battle_unit_type(battle_units[unit]);
}

bool type_not_rated(int unit) {
    return (type_of(unit).combat_flags & AI_TYPE_FLAG_NOT_RATED) != 0;
}

bool acted(const BattleUnit& u) {
    return ai_has(u, UNIT_HEALING);
}

// Position with the half-cell shift of even rows.
void position(int col, int row, float* x, float* y) {
    *x = static_cast<float>(col) + ((row & 1) == 0 ? 0.5f : 0.0f);
    *y = static_cast<float>(row);
}

// The arctangent gives only the acute angle to the row axis, and the branches place it in its
// quadrant. From column 2, row 2 to column 3, row 1 the shifted positions are 2.5 and 3.0, so the
// angle is atan(1 / 0.5), returned as 63.
int direction(int c1, int r1, int c2, int r2) {
    float x1, y1, x2, y2;
    position(c1, r1, &x1, &y1);
    position(c2, r2, &x2, &y2);
    const float pi = 3.141592f;
    // Evaluated on demand: the branches with x2 equal to x1 return before calling it, so the
    // divisor is never zero. Two equal cells leave through the first branch with 90.
    auto t = [&] { return std::atan(std::fabs(y2 - y1) / std::fabs(x2 - x1)) * 180.0f / pi; };
    if (x2 >= x1 && y2 <= y1) return x2 == x1 ? 90 : static_cast<int>(t());
    if (x2 >= x1) return x2 == x1 ? 270 : static_cast<int>(360.0f - t());
    if (y2 > y1) return static_cast<int>(180.0f + t());
    return static_cast<int>(180.0f - t());
}

} // namespace

int ai_attack_estimate(int attacker, int target) {
    const uint8_t c = battle_units[target].class_bits;
    // Each class bit the target carries needs a nonzero attack of its own, so a target with two
    // bits needs both. These tests come first and spare the damage calculation for hopeless
    // targets.
    if ((c & CLASS_FLYING) && combat_get_attack(attacker, TARGET_CLASS_FLYING) == 0) return AI_CANNOT_ATTACK;
    if ((c & CLASS_TARGET_0) && combat_get_attack(attacker, TARGET_CLASS_0) == 0) return AI_CANNOT_ATTACK;
    if ((c & CLASS_TARGET_1) && combat_get_attack(attacker, TARGET_CLASS_1) == 0) return AI_CANNOT_ATTACK;
    if (!type_not_rated(attacker)) return combat_calc_damage_percent(attacker, target, -1, 0, 1);
    const BattleUnit& t = battle_units[target];
    // With ap_max 10 and ap_penalty 4, six points remain, too few for an ap_attack of 7.
    return t.ap_max - t.ap_penalty < t.ap_attack ? AI_CANNOT_ATTACK : 10;
}

float ai_score_health(int unit) {
    const BattleUnit& t = battle_units[unit];
    float h;
    // A strength_max of 1 measures health by damage in thousandths: damage 500 gives 1000 - 500 +
    // 300, so 0.8. The zero case is separate because the last branch divides by strength_max.
    if (t.strength_max == 1)
        h = static_cast<float>(1000 - t.damage + (t.damage * 60) / 100) / 1000.0f;
    else if (t.strength_max == 0)
        h = 0.0f;
    else
        h = static_cast<float>(t.strength + (t.strength_reserve * 60) / 100) /
            static_cast<float>(t.strength_max);
    if (h > 0.5f) h = 1.0f;
    if (h < 0.2f) h = 0.2f;
    return h;
}

int ai_attack_score(int target, int attacker, int estimate) {
    const BattleUnit& t = battle_units[target];
    const float h = ai_score_health(target);
    const float e = static_cast<float>(estimate);
    if (t.type == AI_SPECIAL_TARGET_A || t.type == AI_SPECIAL_TARGET_B) {
        float s = e * 4.0f;
        if (acted(t)) s *= 2.0f;
        return static_cast<int>(s);
    }
    if (t.type == AI_SPECIAL_TARGET_C) {
        float s = e * 4.0f;
        if (acted(t)) s *= 2.0f;
        return static_cast<int>(s * h);
    }
    // The target's attack against the attacker's class; no class bit selects no attack.
    const uint8_t ac = battle_units[attacker].class_bits;
    // The tests below overwrite one another, so with several class bits the last one set decides.
    int a = 0;
    if (ac & CLASS_FLYING) a = combat_get_attack(target, TARGET_CLASS_FLYING);
    if (ac & CLASS_TARGET_0) a = combat_get_attack(target, TARGET_CLASS_0);
    if (ac & CLASS_TARGET_1) a = combat_get_attack(target, TARGET_CLASS_1);
    int d = combat_get_base_defence(target);
    if (d == 0) d = 1; // a quotient over no defence would have no finite value
    const float fa = static_cast<float>(a);
    const float m = a == 0 ? 0.2f : fa / 10.0f;
    const float q = fa / static_cast<float>(d);
    // With estimate 50, attack 8, defence 4 and full health, q is 2 and m is 0.8, giving 80. A
    // target that cannot strike back gives 50 x 0.2 = 10.
    float s = q != 0.0f ? e * q * h * m : e * 0.2f * h;
    if (acted(t)) s *= 2.0f;
    if (target == AI_SPECIAL_UNIT_FIRST || target == AI_SPECIAL_UNIT_FIRST + 1) s *= 2.0f;
    if (t.command_mark & (MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL)) s *= 2.0f;
    int result = static_cast<int>(s);
    // Truncation can turn a small positive score into 0, so it is lifted to 1.
    return result == 0 ? 1 : result;
}

int ai_unit_initiative(int unit) {
    return type_of(unit).initiative + battle_units[unit].rank;
}

// Uses the best of the three attack values. Attack 8, defence 4, an ability and full health give 1
// + 2 + 2 = 5; health is kept between 0.4 and 1.
void ai_unit_combat_value(int unit, float* out) {
    const BattleUnit& u = battle_units[unit];
    float h = ai_health(u);
    if (h > 0.8f) h = 1.0f;
    if (h < 0.4f) h = 0.4f;
    int a = combat_get_attack(unit, TARGET_CLASS_0);
    if (combat_get_attack(unit, TARGET_CLASS_1) > a) a = combat_get_attack(unit, TARGET_CLASS_1);
    if (combat_get_attack(unit, TARGET_CLASS_FLYING) > a) a = combat_get_attack(unit, TARGET_CLASS_FLYING);
    const int d = combat_get_base_defence(unit);
    const float fa = static_cast<float>(a);
    const float ratio = d > 0 ? fa / static_cast<float>(d) : 0.0f;
    const float ability = type_of(unit).ability != 0 ? 2.0f : 0.0f;
    *out = (fa * 0.125f + ratio + ability) * h;
}

// For limit 10, x = 5 gives 100 x e^-2, so 13. A limit of 0 or less never reaches the division,
// since a positive x already exceeds it.
int ai_percent_curve(float x, int limit) {
    if (x <= 0.0f) return 0;
    const float l = static_cast<float>(limit);
    if (x > l) return 100;
    return static_cast<int>(100.0f * std::exp(4.0f * (x - l) / l));
}

int ai_unit_distance(int a, int b) {
    int xa = battle_units[a].col, ya = battle_units[a].row;
    int xb = battle_units[b].col, yb = battle_units[b].row;
    if ((ya & 1) == (yb & 1)) return std::abs(xb - xa) + (std::abs(yb - ya) >> 1);
    int xo = xa, yo = ya, xe = xb, ye = yb;
    if ((ya & 1) == 0) {
        xo = xb;
        yo = yb;
        xe = xa;
        ye = ya;
    }
    // Here o is the unit on the odd row and e the one on the even row, which lies half a cell to
    // the right; hence the extra 1 when e is not left of o. Odd (3,3) to even (5,0) gives 1 + 2 +
    // 1 = 4.
    int h = std::abs(yo - ye) >> 1;
    return xe < xo ? (xo - xe) + h : h + (xe - xo) + 1;
}

int ai_direction_between_units(int from, int to) {
    if (!ai_present(from) || !ai_present(to)) return 0;
    const BattleUnit& a = battle_units[from];
    const BattleUnit& b = battle_units[to];
    return direction(a.col, a.row, b.col, b.row);
}

int ai_direction_between_cells(int from, int to) {
    if (map_width <= 0) return 90;
    return direction(from % map_width, from / map_width, to % map_width, to / map_width);
}

int ai_directions_opposite(int a, int b) {
    int d = std::abs(a - b);
    return d >= 165 && d <= 195 ? 1 : 0;
}

int ai_away_direction(int a, int b) {
    int lo = a < b ? a : b, hi = a < b ? b : a;
    int d = hi - lo;
    int m;
    if (d < 181) {
        m = lo + d / 2;
    } else {
        // The smaller angle spans 0 degrees here. For 20 and 350, h is 15 and the bisector 5, so
        // the result is 185; for 5 and 350, h is 7, the bisector 357 and the result 177.
        int h = (360 - d) / 2;
        m = h < lo ? lo - h : hi + h;
    }
    return m < 180 ? m + 180 : m - 180;
}
