// The battle's globals that the battle state file holds or that game-data code
// reads, whichever part of the battle changes them: the turn, the saves left, the
// statistics, the reinforcement points, the tutorial block and the map's marker
// objects.
#pragma once
#include <cstdint>

enum {
    BATTLE_STATS_COUNT = 7,
    REINFORCEMENT_POINTS = 4,
    TUTORIAL_FILE_SIZE = 13,
    MAP_FLAG_OBJECT_COUNT = 36,
    MAP_FLAG_TARGET = 34, // entry of the target marker
    MAP_FLAG_START = 35,  // entry of the start marker
};

extern uint32_t battle_turn;
extern uint32_t battle_saves_left;
extern uint32_t battle_stats[BATTLE_STATS_COUNT];
extern int32_t reinforcement_cooldowns[REINFORCEMENT_POINTS];
extern int32_t reinforcement_first_budgets[REINFORCEMENT_POINTS];
extern int32_t reinforcement_second_budgets[REINFORCEMENT_POINTS];
extern uint32_t battle_tutorial_active;
extern uint32_t battle_tutorial_step;
extern uint32_t battle_tutorial_pending;
extern char battle_tutorial_file[TUTORIAL_FILE_SIZE];

// The flag, target and start marker object numbers that the map loader fills from
// the map's pictures.
extern uint32_t map_flag_objects[MAP_FLAG_OBJECT_COUNT];
