// A unit's fighting values, derived from its type, experience rank, command level
// and the equipment of its army record; experience ranks; the other side's rank
// scaling at the battle start.
#pragma once
#include <cstdint>

#include "battle/state/stats_ranks.h"
#include "gamedata/unit_type.h"

// The rank the other side's units were raised to at the battle start (0-12).
extern int32_t enemy_rank_floor;

// Recomputes the slot's derived values; nothing for a slot not on the map.
void stats_update_unit(int slot);
// Raises the other side's ranks toward the player's and converts some of its units
// in answer to strong player contingents.
void stats_scale_enemy_ranks();

struct StatParts {
    int base, equipment, formation, level;
};
// The four parts of a unit's defence, or of its attack against target class 0-2.
StatParts stats_get_defence_parts(int slot);
StatParts stats_get_attack_parts(int slot, int target_class);
