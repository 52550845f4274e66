// Small measures the AI's planner, threat estimates, executor and reaction fire share.
// None changes a record; the attack estimate may draw through the damage rule (it
// draws nothing at difficulty 1). Ratios, scores, health and curves are single
// precision.
//
// Directions are whole degrees anticlockwise from east (growing column): 90 north
// (smaller row), 180 west, 270 south. A cell's position is (column + 0.5 on even rows,
// row), columns and rows counted as equal units.
#pragma once
#include <cstdint>

enum {
    AI_CANNOT_ATTACK = -100,
    AI_TYPE_FLAG_NOT_RATED = 0x04, // UnitType.combat_flags: attacks not rated by damage
    AI_SPECIAL_TARGET_A = 30,      // unit types the score rates by the estimate alone
    AI_SPECIAL_TARGET_B = 31,
    AI_SPECIAL_TARGET_C = 71,   // rated by the estimate and its health
    AI_SPECIAL_UNIT_FIRST = 48, // the mission's special units
};

// -100 when the attacker cannot attack the target at all, else the expected damage
// percentage 4-100 (10 for an attacker type whose attacks are not rated by damage).
int ai_attack_estimate(int attacker, int target);
// How much the attacker gains by attacking the target; at least 1 for ordinary targets.
int ai_attack_score(int target, int attacker, int estimate);
int ai_unit_initiative(int unit);
// A unit's combat value for rating abilities.
void ai_unit_combat_value(int unit, float* out);
// 0 for x <= 0, 100 above the limit, else 100 x e^(4 (x - limit) / limit) truncated.
int ai_percent_curve(float x, int limit);
int ai_unit_distance(int a, int b);
int ai_direction_between_units(int from, int to); // 0 when either is absent
int ai_direction_between_cells(int from, int to);
int ai_directions_opposite(int a, int b);
// The direction opposite the bisector of the smaller angle between a and b.
int ai_away_direction(int a, int b);
// Health for the score: with reserve counting 60 %, above 0.5 counting whole, at least 0.2.
float ai_score_health(int unit);
