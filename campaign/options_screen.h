// The strategic options screen: the nine save slots (a name, load and save each),
// the way back to the main menu, three sliders (gamma, the strategic music and
// sound volumes), the war-map resolution and the quick-help switch.
//
// Pictures (COMMON): VMO_FULL.LZ (the frame), OPTIONS.LZ (569 x 464 at (6, 8), whose
// pieces clear the boxes), VMO_BAR.LZ (the 10 x 12 knob), OPTNS.CNM (the animated
// icon at (417, 353)), the BIGMB_, VMMIN_ and VMPLS_ buttons and _OPTIONS.PAL
// (colours 128-191). Texts: OTHER 12-15, 38 and 39; MSG0003 (overwrite a slot),
// MSG0004 (load a slot), MSG0017 (saved), MSG0019 (back to the main menu), MSG0032
// (not saved) and MSG0033 (not loaded). Samples 31 load, 32 save, 33-35 the sliders,
// 36 a resolution or quick-help change, 43 back to the menu.
//
// A name the screen made from the date begins with the byte 1 (a colour switch of
// the font), which is never shown and marks it: editing it starts with an empty field.
#pragma once
#include "gamedata/saves/saves.h"
#include "platform/ui_button.h"

#include <cstdint>
#include <functional>

enum {
    OPTIONS_SLOT_COUNT = SAVE_SLOT_COUNT,
    OPTIONS_NAME_MAX = SAVE_TITLE_MAX, // characters of a name
    OPTIONS_NAME_SIZE = SAVE_TITLE_MAX + 1,
    OPTIONS_SLOT_BUTTONS = 2 * OPTIONS_SLOT_COUNT + 1, // load 0-8, save 0-8, quit
    OPTIONS_QUIT_BUTTON = 2 * OPTIONS_SLOT_COUNT,
    OPTIONS_SLIDER_COUNT = 3,
    OPTIONS_SLIDER_GAMMA = 0,
    OPTIONS_SLIDER_MUSIC = 1,
    OPTIONS_SLIDER_SOUND = 2,
    OPTIONS_KNOB_W = 10,
    OPTIONS_KNOB_H = 12,
    OPTIONS_KNOB_TRAVEL = 125, // the knob's positions 0..125 along its track
    OPTIONS_TRACK_W = 141,
    OPTIONS_TRACK_H = 16,
    OPTIONS_NAME_X = 109, // slot n's name box at (109, 26 + 31 n)
    OPTIONS_NAME_Y = 26,
    OPTIONS_NAME_W = 354,
    OPTIONS_NAME_H = 18,
    OPTIONS_SLOT_STEP = 31,
    OPTIONS_RESOLUTION_X = 226,
    OPTIONS_RESOLUTION_Y = 341,
    OPTIONS_RESOLUTION_W = 180,
    OPTIONS_RESOLUTION_H = 80,
    OPTIONS_HELP_X = 433,
    OPTIONS_HELP_Y = 341,
    OPTIONS_HELP_W = 76,
    OPTIONS_HELP_H = 66,
    OPTIONS_ICON_X = 417,
    OPTIONS_ICON_Y = 353,
    OPTIONS_TEXT_COLOUR = 122,
    OPTIONS_CHOSEN_COLOUR = 124,
    OPTIONS_DISABLED_COLOUR = 73,
    OPTIONS_GAMMA_MIN = 10,
    OPTIONS_GAMMA_MAX = 20,
    OPTIONS_VOLUME_MAX = 127,
    OPTIONS_VOLUME_STEP = 11,
};
// Samples (entries of sample_names).
enum : int32_t {
    OPTIONS_SAMPLE_LOAD = 31,
    OPTIONS_SAMPLE_SAVE = 32,
    OPTIONS_SAMPLE_GAMMA = 33,
    OPTIONS_SAMPLE_MUSIC = 34,
    OPTIONS_SAMPLE_SOUND = 35,
    OPTIONS_SAMPLE_CHOICE = 36,
    OPTIONS_SAMPLE_MENU = 43,
};

// Load n, save n (70 x 28, BIGMB_), then quit; the minus and plus buttons (16 x 16,
// VMMIN_ and VMPLS_) of gamma, music and sound.
extern ButtonRecord options_slot_buttons[OPTIONS_SLOT_BUTTONS];
extern ButtonRecord options_minus_buttons[OPTIONS_SLIDER_COUNT];
extern ButtonRecord options_plus_buttons[OPTIONS_SLIDER_COUNT];

// The nine slots as the screen knows them: a slot is in use when its NAME.SAV opens
// (its name then its first 80 bytes, the mark kept); it can be loaded only when it
// holds a campaign (its BIG_MAP.SAV).
struct OptionsSlots {
    char names[OPTIONS_SLOT_COUNT][OPTIONS_NAME_SIZE];
    bool in_use[OPTIONS_SLOT_COUNT];
    bool loadable[OPTIONS_SLOT_COUNT];
};
void options_read_slots(OptionsSlots& slots);
// The load buttons enabled as the slots allow; the save buttons and quit enabled.
void options_enable_slot_buttons(const OptionsSlots& slots);
// What a slot's box shows: its name without the mark, or OTHER text 39 when the slot
// is not in use.
const char* options_shown_name(const OptionsSlots& slots, int32_t slot);
// The byte 1 and "%s %d - %d:%02d" with month m's name (0 January), the day, the
// hour and the minute, cut to 80 characters.
void options_dated_name(char out[OPTIONS_NAME_SIZE], int32_t month, int32_t day, int32_t hour,
                        int32_t minute);
// The same from the DOS clock.
void options_dated_name_now(char out[OPTIONS_NAME_SIZE]);
// The text an edit of a name starts with: the name, or nothing for a dated one.
void options_edit_start(const char* name, char out[OPTIONS_NAME_SIZE]);
// What an accepted edit gives the slot: the text, or a dated name for an empty one.
void options_accept_edit(const char* edited, char out[OPTIONS_NAME_SIZE]);

// Saves the campaign into the slot under its name in slots (BIG_MAP.SAV written, the
// slot built beside the old one and swapped in), reads the slots again, redraws and
// says how it went: MSG0017, or MSG0032 with the old slot, its name and its files
// kept. True when saved.
bool options_save_to_slot(OptionsSlots& slots, int32_t slot, int32_t message_y,
                          const std::function<void()>& redraw);

// The knob's position (0..125) for a gamma level and a volume.
int32_t options_knob_of_gamma(int32_t gamma);
int32_t options_knob_of_volume(int32_t volume);
int32_t options_slider_value(int32_t slider);
int32_t options_slider_knob(int32_t slider);
// A minus (change < 0) or plus press on a slider, or a drag step of that size: the
// setting changed within its range and put into effect, with the slider's sample
// (not for gamma and music while dragging; sound only when it changed). True when the
// setting changed.
bool options_change_slider(int32_t slider, int32_t change, bool drag);

// The war-map resolution of a row of the resolution box (0..2), and the row of one.
uint32_t options_resolution_of_row(int32_t row);
int32_t options_row_of_resolution(uint32_t mode);

// Drawing (scratch: room for the largest box, 180 x 80; background: OPTIONS.LZ).
void options_draw_slot_buttons(const ButtonImages* images, uint8_t* scratch);
void options_draw_save_names(const OptionsSlots& slots, const uint8_t* background, uint8_t* scratch);
// Edits slot n's name in its box (at most 80 characters and 334 pixels) with the
// animated icon running: 1 accepted (the slot's name in slots is then the new one),
// 0 cancelled (nothing changes).
int32_t options_edit_save_name(int32_t slot, OptionsSlots& slots, const uint8_t* background, uint8_t* scratch,
                               const uint8_t* animation, int32_t* animation_frame);
void options_draw_resolution(const uint8_t* background, uint8_t* scratch);
void options_draw_help_switch(const uint8_t* background, uint8_t* scratch);
void options_draw_sliders(const uint8_t* background, uint8_t* scratch, const uint8_t* knob);
// The knob into a track picture (w x h) at (position + 3, 2), and the track on the
// screen at (x + 6, y + 8): x and y are the track's place in the background.
void options_draw_slider_knob(int32_t x, int32_t y, const uint8_t* knob, uint8_t* track, int32_t w, int32_t h,
                              int32_t position, int32_t pitch);
void options_draw_plus_minus(const ButtonImages* minus, const ButtonImages* plus);
// The brackets around the current resolution and quick-help choice, in a box (its
// top-left pixel and pitch).
void options_draw_resolution_frame(uint8_t* box, int32_t pitch);
void options_draw_help_frame(uint8_t* box, int32_t pitch);

// Shows a message (MSG0003, 0004, 0017, 0019, 0032, 0033) in its box with the top at
// y (0: centred); question: Yes/No, 1 for Yes. Tests may put their own here.
extern int32_t (*options_message)(const char* name, int32_t y, bool question);

// Runs the screen: the code of the next, SCREEN_LEAVE for the main menu,
// SCREEN_GAME_LOADED after a load.
int32_t options_run_screen();
