// The players and the music calls of the animation scripts, called through these
// hooks so that tests can watch them. The music and volume hooks start as the
// sound layer's functions; movie_play and clip_play_speaker start null, and the
// program flow fills them at start-up. A null hook does nothing.
#pragma once
#include <cstdint>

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
