// The battle options: a 436 x 355 dialog over the war map with the brightness, the
// music and effects volumes, each side's movement animation, the objectives and
// their state, the war-map resolution, and buttons that save the battle to
// MISSION.SAV, load it back, and go back. It draws into the view buffer at the
// screen's place and leaves the battle to redraw the map when it returns.
#pragma once
#include "platform/ui_button.h"

#include <cstdint>

enum {
    OPTIONS_W = 436,
    OPTIONS_H = 355,
    OPTIONS_KNOB_W = 10,
    OPTIONS_KNOB_H = 12,
    OPTIONS_KNOB_TRAVEL = 84, // the knob's positions 0..84 along its track
    OPTIONS_SLIDERS = 3,      // gamma, music, effects
    OPTIONS_BUTTONS = 3,      // save, load, back
    OPTIONS_VOLUME_STEP = 11,
    OPTIONS_VOLUME_MAX = 127,
};
// The captions of the dialog's buttons, which are also their commands.
enum : uint16_t {
    OPTIONS_LABEL_LOAD = 52,
    OPTIONS_LABEL_SAVE = 53,
    OPTIONS_LABEL_MINUS = 54,
    OPTIONS_LABEL_PLUS = 55,
    OPTIONS_LABEL_BACK = 71,
};
// Samples (entries of sample_names).
enum : int32_t {
    OPTIONS_SAMPLE_GAMMA = 33, // also a movement-list click and a resolution choice
    OPTIONS_SAMPLE_MUSIC = 34,
    OPTIONS_SAMPLE_EFFECTS = 35,
    OPTIONS_SAMPLE_HOVER = 37,
    OPTIONS_SAMPLE_BUTTON = 38,
};

extern ButtonRecord battle_options_minus_buttons[OPTIONS_SLIDERS];
extern ButtonRecord battle_options_plus_buttons[OPTIONS_SLIDERS];
extern ButtonRecord battle_options_buttons[OPTIONS_BUTTONS];

// Where a resolution choice goes: the battle set-up's pending flag and the mode it
// takes next (0x101, 0x103 or 0x105). Filled by the battle at start-up; while a
// pointer is null the choice only changes the list.
struct BattleOptionsLink {
    uint32_t* resolution_change_pending;
    uint32_t* resolution_change_mode;
};
extern BattleOptionsLink battle_options_link;

// The knob's position on its track for a gamma level (10..20) and a volume (0..127).
int32_t options_gamma_knob(int32_t gamma);
int32_t options_volume_knob(int32_t volume);

// Runs the dialog. The three values are what a save stores with the battle and a
// load replaces with the saved ones.
void hud_run_options(int32_t* selected, int32_t* view_col, int32_t* view_row);
