/*
 * Holds the storage of the battle's globals; those without an initialiser start at zero too,
 * because they have static storage duration.
 */
#include "battle/state/battle_state.h"

uint32_t battle_turn;
uint32_t battle_saves_left;
BattleStats battle_stats;
int32_t key_unit_lost = 0;
int32_t tutorial_mode = 0;
uint32_t protected_unit_lost = 0;
int32_t reinforcement_cooldowns[REINFORCEMENT_POINTS];
int32_t reinforcement_first_budgets[REINFORCEMENT_POINTS];
int32_t reinforcement_second_budgets[REINFORCEMENT_POINTS];
uint32_t battle_tutorial_active;
uint32_t battle_tutorial_step;
uint32_t battle_tutorial_pending;
char battle_tutorial_file[TUTORIAL_FILE_SIZE];

uint32_t map_flag_objects[MAP_FLAG_OBJECT_COUNT];
