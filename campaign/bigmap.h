// The big map: the level's territories, the army and officer list, the mission of
// the territory under the pointer. The player picks a territory to attack and the
// units that go, defends a held territory the enemy attacks or gives it up, and ends
// turns; on entry he hears of promotions and of level events that came due.
#pragma once
#include "campaign/territory_map.h"
#include "platform/ui_button.h"

#include <cstdint>

enum {
    BIGMAP_MAP_X = 17, // the level map on the screen, 379 x 259
    BIGMAP_MAP_Y = 19,
    BIGMAP_MAP_W = CLK_MAP_WIDTH,
    BIGMAP_MAP_H = CLK_MAP_HEIGHT,
    BIGMAP_MAP_BYTES = BIGMAP_MAP_W * BIGMAP_MAP_H,
    BIGMAP_DESCRIPTION_X = 6,
    BIGMAP_DESCRIPTION_Y = 298,
    BIGMAP_DESCRIPTION_W = 406,
    BIGMAP_DESCRIPTION_H = 174,
    BIGMAP_DESCRIPTION_WRAP = 354,
    BIGMAP_DESCRIPTION_COLOUR = 127,
    BIGMAP_LIST_X = 412,
    BIGMAP_LIST_Y = 5,
    BIGMAP_LIST_W = 163,
    BIGMAP_LIST_H = 429,
    BIGMAP_LIST_BAR_W = 22,
    BIGMAP_LIST_ARROW_H = 28,
    BIGMAP_LIST_THUMB_W = 16,
    BIGMAP_LIST_TRACK = BIGMAP_LIST_H - 2 * BIGMAP_LIST_ARROW_H,
    BIGMAP_PANEL_X = 412,
    BIGMAP_PANEL_Y = 434,
    BIGMAP_PANEL_W = 163,
    BIGMAP_PANEL_H = 41,
    BIGMAP_BUTTON_W = 70,
    BIGMAP_BUTTON_H = 28,
    BIGMAP_START_X = 421, // the panel buttons on the screen
    BIGMAP_CANCEL_X = 496,
    BIGMAP_BUTTONS_Y = 439,
    BIGMAP_START_CAPTION = 37,
    BIGMAP_CANCEL_CAPTION = 38,
    BIGMAP_LABEL_COLOUR = 122,
    BIGMAP_LABEL_DISABLED_COLOUR = 73,
    BIGMAP_COUNT_BOX_X = 242,
    BIGMAP_COUNT_BOX_Y = 25,
    BIGMAP_COUNT_BOX_W = 148,
    BIGMAP_COUNT_BOX_H = 88,
    BIGMAP_OVER_BOX_X = 150,
    BIGMAP_OVER_BOX_Y = 115,
    BIGMAP_OVER_BOX_W = 240,
    BIGMAP_OVER_BOX_H = 104,
    BIGMAP_OVER_BOX_COLOUR = 253,
    BIGMAP_COUNTER_SCRATCH_W = 100,
};

enum { BIGMAP_START_BUTTON = 0, BIGMAP_CANCEL_BUTTON = 1, BIGMAP_PANEL_BUTTONS = 2 };
extern ButtonRecord bigmap_panel_buttons[BIGMAP_PANEL_BUTTONS];

// The next screen code; before SCREEN_START_MISSION the territory to play.
int32_t bigmap_run_screen(int32_t* territory);

// The panel VMM_LST1.LZ (163 x 41) with the two panel buttons drawn over it in
// scratch, put on the screen at (412, 434).
void bigmap_draw_panel_buttons(const ButtonImages* images, const uint8_t* background, uint8_t* scratch);
// The description panel (406 x 174) in scratch: its background, and for a territory
// that is not held (0 none) its mission's text; put on the screen at (6, 298).
void bigmap_draw_description(int32_t territory, const uint8_t* background, uint8_t* scratch);
// The turns left of a visible, unheld territory with a time above 0, in digit icons
// centred on the territory in the 379 x 259 map buffer.
void bigmap_draw_counter(int32_t territory, const uint8_t* map, uint8_t* buffer);
// The marker of the level's End territory when it is visible.
void bigmap_draw_last_marker(const uint8_t* map, uint8_t* buffer);
