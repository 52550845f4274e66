// The player's settings and their file TARNVALE.CFG in the game's directory.
#pragma once
#include <cstdint>

#include "platform/palette.h" // gamma_level, the palette's own setting, which the settings set
#include "platform/ui_help.h" // quick_help_on, the help's own switch, which the settings set

// The settings of a game without TARNVALE.CFG.
enum : int32_t {
    CONFIG_DEFAULT_MUSIC_VOLUME = 64,
    CONFIG_DEFAULT_SOUND_VOLUME = 127,
    CONFIG_DEFAULT_RESOLUTION = 0x101,
    CONFIG_DEFAULT_MOVEMENT_TYPE = 1, // fast
    CONFIG_DEFAULT_MUSIC_ON = 1,
};
#define CONFIG_DEFAULT_LANGUAGE "ENG"

extern int32_t war_map_music_volume;
extern int32_t war_map_sound_volume;
extern int32_t big_map_music_volume;
extern int32_t big_map_sound_volume;
extern int32_t war_map_resolution;     // VESA mode 0x101, 0x103 or 0x105
extern uint8_t movement_type_alliance; // 0 normal, 1 fast, 2 jump
extern uint8_t movement_type_other_side;
extern int32_t tutorials_done; // bit n: tutorial n + 1 finished
extern int32_t music_on;
extern char language_suffix[4];

void config_init();
void config_read();
// Sets the values that a configuration text holds (the reading steps of config_read).
void config_apply_text(const char* text);
// Writes TARNVALE.CFG; 0 when it was written whole, -1 when it could not be
// created or written (the previous file then stays as it was).
int config_write();
char* config_put_line(char* end, const char* line);
char* config_put_key(char* end, const char* key, int count, const char* const* values);
int file_exists(const char* path);

enum { CONFIG_TEXT_CAPACITY = 16384 };
