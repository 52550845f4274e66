// The pure rules of combat: attack and defence values, hit chance, damage, the kill
// factor, hit experience and morale. Units are battle-unit slots; every random
// number comes from rng_below in the order the rules give.
#pragma once
#include <cstdint>

enum {
    TARGET_CLASS_0 = 0,
    TARGET_CLASS_1 = 1,
    TARGET_CLASS_FLYING = 2,
    TARGET_CLASS_OBJECT = 3,
    UNIT_TYPE_HUNTER = 40,  // sure hit on listed types and flying units
    UNIT_TYPE_FRAGILE = 60, // every member hit is killed
    COMBAT_FLAG_SPECIALIST = 0x40,
    COMBAT_FLAG_SPECIALIST_TARGET = 0x80,
};

// Target class of a unit: class bit 4 gives 0, bit 5 gives 1, flying gives 2, the
// later test winning; a unit with none of these bits counts as class 0.
int combat_target_class(int unit);

int combat_get_attack(int unit, int target_class);
int combat_get_defence(int unit);      // defence + 5 x entrenchment
int combat_get_base_defence(int unit); // defence alone
// Hit chance 20-100; attack -1 means the attacker's own value for the target's class.
// A shot hits when rng_below(100) <= the chance.
int combat_calc_hit_chance(int attacker, int target, int attack);
// Damage percentage 4-100, or 0 for no attack value or a stunned attacker.
int combat_calc_damage_percent(int attacker, int target, int attack, int randomise, int ignore_entrenchment);
// The fraction 0..1 of the members hit that are killed outright.
float combat_roll_effect_factor(int target, int percent, int attacker);
// Experience for the attacker of a hit on target.
int stats_calc_hit_experience(int members_hit, int members_killed, int target);
int combat_calc_morale_loss(int target, int percent);
int combat_calc_morale_gain(int attacker, int target, int percent, int members_hit);
int battle_calc_morale_regain(int unit);
int combat_is_listed_type(int unit);
int combat_can_attack_cell(int cell);
