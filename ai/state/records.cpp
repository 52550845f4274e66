/*
 * Holds the storage for the AI's group tables, sighting memory and type weights, empties the
 * battle part of it and weighs a unit's attack.
 */
#include "ai/state/records.h"

#include "battle/state/records.h"

#include <cstring>

AiGroup ai_enemy_groups[AI_GROUP_SLOTS];
uint32_t ai_enemy_group_count = 0;
AiGroup ai_player_groups[AI_GROUP_SLOTS];
uint32_t ai_player_group_count = 0;
AiSeenUnit ai_seen_units[AI_SEEN_UNIT_COUNT];
int32_t ai_player_revealed = 0;
AiTypeWeight ai_type_weights[AI_TYPE_WEIGHT_COUNT];

void ai_clear_records() {
    std::memset(ai_enemy_groups, 0, sizeof ai_enemy_groups);
    std::memset(ai_player_groups, 0, sizeof ai_player_groups);
    std::memset(ai_seen_units, 0, sizeof ai_seen_units);
    ai_enemy_group_count = 0;
    ai_player_group_count = 0;
}

int ai_unit_strength(int slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return 0;
    const BattleUnit& u = battle_units[slot];
    // Attacks of 10, 5 and 3 give 10 + 10 + 6 = 26.
    return u.attack[0] + 2 * u.attack[1] + 2 * u.attack[2];
}
