/*
 * Empties both group tables, their counts and the memory of the player's units.
 */
#include "ai/records.h"

#include <cstring>

void ai_clear_records() {
    std::memset(ai_enemy_groups, 0, sizeof ai_enemy_groups);
    std::memset(ai_player_groups, 0, sizeof ai_player_groups);
    std::memset(ai_seen_units, 0, sizeof ai_seen_units);
    ai_enemy_group_count = 0;
    ai_player_group_count = 0;
}
