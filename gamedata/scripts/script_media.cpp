/*
 * Builds the hook table in the order of the struct's fields, two null players and then six sound
 * functions, and fills the shared table from it.
 */
#include "gamedata/scripts/script_media.h"

#include "platform/sound.h"

ScriptMediaHooks script_media_defaults() {
    return ScriptMediaHooks{nullptr,
                            nullptr,
                            music_end_menu_loop,
                            music_stop,
                            music_start_menu_loop,
                            music_set_menu_loop_volume,
                            sound_set_volume_override,
                            sound_set_effects_volume};
}

ScriptMediaHooks script_media = script_media_defaults();
