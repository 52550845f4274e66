// Healing and the special abilities of the unit types: the readiness tests the
// player's controls and the enemy AI ask before they offer or choose an ability,
// the ability itself by kind, and the summoning of a new unit.
//
// Kinds that act on the units in reach (UnitType.ability_radius rings) are resisted
// by rank: a target of rank r resists unless rng_below(100) < 90 - r x
// ability_param_b (at least 10); morale losses are battle_vary_amount(ability_param_a),
// drawn for every target it works on.
#pragma once
#include <cstdint>

enum : uint16_t {
    ABILITY_DEMORALISE = 6, // morale, the other side in reach, flyers spared
    ABILITY_STUN = 9,       // morale, stunned, no action points
    ABILITY_DRAIN = 10,     // morale, the reserve lost, in reach and sight
    ABILITY_SUPPRESS = 11,  // morale, suppressed, in reach and sight, flyers spared
    ABILITY_SHOCK = 12,     // morale, stunned, suppressed, no action points
    ABILITY_EXPLODE = 13,   // a blast on everyone in reach and sight, then the user is gone
    ABILITY_DESTROY = 14,   // the other side in reach destroyed outright, flyers spared
};
enum { UNIT_TYPE_SIGNAL_MAST = 51 }; // summoned at two thirds of its summoner's rank

// Heals a squad from its reserve (at most doubling it) or repairs a single member;
// uses up the unit's action points and redraws it.
void battle_heal_unit(int slot, int32_t origin_col, int32_t origin_row);
// 1 when the unit can take off now: its type takes off, the air above it is free and
// its action points pay the ability.
int ability_can_use_kind7(int slot);
// 1 when the unit can land now: its type lands, the ground under it is free and its
// action points pay the ability.
int ability_can_use_kind8(int slot);
// 1 when the unit may summon now (the caller asks it for kind 5): its side has a
// free slot, it has no summoned unit on the map, its action points pay, and the
// summoned type finds room beside it.
int ability_can_summon(int slot);
// Pays the ability and carries out its effect by kind; the view origin for the draws.
void ability_perform(int slot, int32_t origin_col, int32_t origin_row);
// Creates the summoner's unit beside it; nothing when its side has no free slot or
// no room is free.
void ability_summon_unit(int slot, int32_t origin_col, int32_t origin_row);
