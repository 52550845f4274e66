// The strategic screens' dispatcher: it runs one screen after another, each
// returning the code of the next, until the player starts a mission, leaves to the
// main menu, loads a saved game or loses every territory.
#pragma once
#include "campaign/state/records.h"
#include "gamedata/ret_data.h"
#include "platform/palette.h"

#include <cstdint>

// What every strategic screen returns: the screen to run next.
enum : int32_t {
    SCREEN_LEAVE = 0, // to the main menu
    SCREEN_BIGMAP = 1,
    SCREEN_START_MISSION = 2, // the territory the big map chose
    SCREEN_RESEARCH = 3,
    SCREEN_HIERARCHY = 4,
    SCREEN_UNITS = 5,
    SCREEN_INFO = 6,
    SCREEN_BUY = 7,
    SCREEN_OPTIONS = 8,
    SCREEN_STATISTICS = 9,
    SCREEN_UNIT_INFO = 10, // the unit the units screen chose, then back to it
    SCREEN_PRODUCTION = 11,
    SCREEN_GAME_LOADED = 32,
    SCREEN_CAMPAIGN_LOST = 255,
};

enum {
    SCREEN_BUTTON_COUNT = 9,
    SCREEN_BUTTON_OVERLAY_PACKED_MAX = 2048, // room for a packed 37 x 24 overlay
    FRAME_PALETTE_FIRST = 192,               // the frame column's colours (BIG_MAP.PAL)
    CURSOR_PALETTE_FIRST = 250,
};

// The screen each of the nine screen buttons (and F2 to F10) runs.
inline constexpr int32_t SCREEN_BUTTON_CODES[SCREEN_BUTTON_COUNT] = {
    SCREEN_BIGMAP, SCREEN_HIERARCHY,  SCREEN_UNITS,      SCREEN_BUY,     SCREEN_RESEARCH,
    SCREEN_INFO,   SCREEN_PRODUCTION, SCREEN_STATISTICS, SCREEN_OPTIONS,
};

// What the screens share while the strategic layer runs (rebuilt at every entry).
extern int32_t current_screen_button; // the screen button drawn lit, -1 none
extern int32_t end_turn_button_state; // the end-turn button's animation state
extern uint8_t screen_full_fade;      // 1: the next screen fades the whole palette, 0: colours 0-191
// The screen buttons' overlays, kept packed.
extern uint8_t screen_button_lit[SCREEN_BUTTON_OVERLAY_PACKED_MAX];
extern uint8_t screen_button_unlit[SCREEN_BUTTON_OVERLAY_PACKED_MAX];
extern int32_t screen_button_lit_size, screen_button_unlit_size;

// Runs the strategic screens and writes the player's choice into ret: state 1 (menu),
// 2 (play the mission of ret->territory), 4 (game over) or 6 (a saved game was loaded).
void campaign_run_screens(RetData* ret);

// The next screen code's state in ret, or 0 when the code runs another screen.
uint8_t campaign_leaving_state(int32_t code);
// Grants the units of events that fell due in an end of turn a battle interrupted.
void campaign_catch_up_event_units();

// A palette file of the COMMON archive into palette at its first entry, taking only
// the colours that fit from there. The colours read, or -1 when it cannot be read.
int32_t campaign_load_palette(const char* name, uint8_t* palette, int32_t first);

// The screen a code runs: it returns the code of the next, and writes a choice
// (the big map's territory) through its argument. The big map runs for the codes
// of screens not built yet and for unknown ones.
using ScreenFunction = int32_t (*)(int32_t* choice);
ScreenFunction campaign_screen_function(int32_t code);
