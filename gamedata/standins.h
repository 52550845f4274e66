// Stand-ins for tables and services that later areas own and that the scripts and
// save files read or call. Each block carries the real name where the owner will
// keep it, so the code that uses it does not change when the owner's version
// arrives: delete the block (and its definition in standins.cpp) and include the
// owner's header instead.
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

// STAND-IN (battle turn cycle, reinforcements, losses, tutorial steps in battle):
// the battle globals that the battle state file holds.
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

// STAND-IN (battle map loader): the flag, target and start marker object numbers
// that the loader fills from the map's pictures.
extern uint32_t map_flag_objects[MAP_FLAG_OBJECT_COUNT];

// The players and the music calls of the animation scripts, called through these
// hooks so that tests can watch them. The music and volume hooks start as the
// sound layer's functions; the program flow sets the players. A null hook does
// nothing.
struct ScriptMediaHooks {
    int (*movie_play)(const char* name);
    void (*clip_play_speaker)(const char* speech, const char* clip);
    void (*music_end_menu_loop)();
    void (*music_stop)();
    void (*music_start_menu_loop)();
    void (*music_set_menu_loop_volume)(int32_t volume);
    void (*sound_set_volume_override)(int32_t volume);
    void (*sound_set_effects_volume)(int32_t volume);
};
extern ScriptMediaHooks script_media;
// The hooks as the game starts: no players, the sound layer's music calls.
ScriptMediaHooks script_media_defaults();
