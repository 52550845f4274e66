// What the player's loop calls outside the battle's own tables: the modal screens,
// the sounds of its orders and the message box. Called through this table so that
// tests can answer the screens and hear the sounds; it starts as the real functions.
// Each entry is named as the function it starts as.
#pragma once
#include <cstdint>

struct LoopServices {
    int32_t (*overview_run)(int32_t* col, int32_t* row);
    int32_t (*hud_run_goto_list)();
    int32_t (*unitinfo_run_screen)(int32_t unit);
    void (*hud_run_options)(int32_t* selected, int32_t* view_col, int32_t* view_row);
    void (*hud_show_help)();
    // 1 yes, 0 no: the text in the view buffer with two buttons.
    int32_t (*ui_message_box_in_buffer)(char* text);
    // A notice in the view buffer with one button (the tutorial's texts).
    void (*ui_notice_in_buffer)(char* text);
    // Loads a text of the archive into dst (capacity bytes): its length, or below 1 when missing.
    int32_t (*archive_load_text)(const char* name, char* dst, uint32_t capacity);
    void (*help_load_zones)(const char* name);
    void (*sound_play)(const char* name);
    void (*sound_play_unit_random)(int unit, int32_t view_col, int32_t view_row);
    void (*sound_play_unit_c)(int unit, int32_t view_col, int32_t view_row);
    void (*sound_stop_all_loops)();
    void (*music_pause_cd)();
    void (*music_resume_cd)();
    void (*sound_update_environment)(int32_t view_col, int32_t view_row);
    void (*palette_fade_out)(int32_t steps);
};
extern LoopServices loop_services;

LoopServices loop_services_defaults();
