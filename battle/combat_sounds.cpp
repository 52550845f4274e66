/*
 * Fills the table of sound and music calls from the sound layer and keeps one shared, writable
 * copy of it that callers go through.
 */
#include "battle/combat_sounds.h"

#include "platform/sound.h"
#include "platform/sound_pos.h"

CombatSounds combat_sounds_defaults() {
    // Starting from nulls means an entry left out below stays null, and a call through it crashes.
    CombatSounds s{};
    s.sound_play_weapon = sound_play_weapon;
    s.sound_play_unit_a = sound_play_unit_a;
    s.sound_play_unit_b = sound_play_unit_b;
    s.sound_play_table_sound = sound_play_table_sound;
    s.sound_start_long_sample = sound_start_long_sample;
    s.sound_stop_long_sample = sound_stop_long_sample;
    s.sound_play = sound_play;
    s.sound_stop_all_loops = sound_stop_all_loops;
    s.music_pause_cd = music_pause_cd;
    s.music_resume_cd = music_resume_cd;
    s.sound_update_environment = sound_update_environment;
    s.clip_open_speech = clip_open_speech;
    s.clip_close_speech = clip_close_speech;
    return s;
}

CombatSounds combat_sounds = combat_sounds_defaults();
