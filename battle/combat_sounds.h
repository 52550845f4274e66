// The sounds and the music calls of the battle's actions, called through this
// table so that tests can hear them; it starts as the sound layer's functions.
// Each entry is named as the function it starts as.
#pragma once
#include <cstdint>

struct CombatSounds {
    void (*sound_play_weapon)(int shooter, int32_t target_cell, int target_unit, int kind, int32_t view_col,
                              int32_t view_row);
    void (*sound_play_unit_a)(int unit, int32_t view_col, int32_t view_row); // hit
    void (*sound_play_unit_b)(int unit, int32_t view_col, int32_t view_row); // destroyed
    void (*sound_play_table_sound)(int32_t record, int32_t cell, int32_t view_col, int32_t view_row,
                                   int kind);
    void (*sound_start_long_sample)(const char* name, int32_t cell, int32_t view_col, int32_t view_row);
    void (*sound_stop_long_sample)();
    void (*sound_play)(const char* name);
    void (*sound_stop_all_loops)();
    void (*music_pause_cd)();
    void (*music_resume_cd)();
    void (*sound_update_environment)(int32_t view_col, int32_t view_row);
    int (*clip_open_speech)(const char* archive, const char* entry);
    void (*clip_close_speech)();
};
extern CombatSounds combat_sounds;

// The table as the game starts: the sound layer's functions.
CombatSounds combat_sounds_defaults();

// Shot kinds of sound_play_weapon.
enum { SHOT_FIRE = 1, SHOT_HIT = 2, SHOT_MISS = 3 };
// Entries of sample_names the actions play.
enum { SAMPLE_TURRET_TURNING = 3, SAMPLE_PROMOTION = 25 };
