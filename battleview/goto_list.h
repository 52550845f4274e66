// The go-to list: a modal list of the player's units in use, one card each over the
// darkened battle screen (portrait, name, morale, action points, attacks left,
// strength, rank), paged by a strip of three buttons over the middle of the bar. A
// click on a card picks its unit. The list leaves the darkened screen with its cards
// and strip behind; the caller redraws the battle screen.
#pragma once
#include "platform/ui_button.h"

#include <cstdint>

enum {
    GOTO_CARD_W = 145,
    GOTO_CARD_H = 78,
    GOTO_CARD_STEP_X = 163,
    GOTO_CARD_STEP_Y = 96,
    GOTO_STRIP_W = 176,
    GOTO_STRIP_H = 91,
    GOTO_BUTTONS = 3,
    GOTO_UNITS_MAX = 50,
    GOTO_BAR_MAX = 41,   // the height of a full bar
    GOTO_LAMPS_MAX = 10, // the attack lamps the card holds
};
// The buttons' labels: their captions, and the action the list takes.
enum : uint16_t { GOTO_LABEL_NEXT = 19, GOTO_LABEL_PREVIOUS = 20, GOTO_LABEL_CLOSE = 21 };

// One grid of cards: the first card's top-left on the screen, columns and rows.
struct GotoGrid {
    int32_t left, top, columns, rows;
};
// The grids of the 640, 800 and 1024 pixel wide screens.
extern const GotoGrid goto_list_layout[3];
// The grid for a screen width (a width the game has no grid for takes the 640 one,
// which fits every war-map screen).
const GotoGrid& goto_grid_for_width(int32_t width);
// The strip's top-left on a screen of width x height.
void goto_strip_place(int32_t width, int32_t height, int32_t* x, int32_t* y);
// The three buttons as the list starts: previous page, next page, close.
extern ButtonRecord goto_list_buttons[GOTO_BUTTONS];

// The lengths a unit's card shows.
struct GotoCardMeasures {
    int32_t morale_rows, ap_rows;        // 0..41
    int32_t strength_rows, reserve_rows; // 0..41 together
    int32_t lamps, lamps_lit;            // attack lamps, 0..10
};
GotoCardMeasures goto_card_measures(int32_t unit);

// The battle-unit slot (0-49) of the unit picked, or -1 when the list was closed
// without a pick (its close button, a right click, Esc).
int32_t hud_run_goto_list();

// Draws count cards of the given units from the grid's first slot into the screen
// copy (the screen's width as pitch), over the saved backgrounds of all the grid's
// slots, and shows them: the whole screen on the first drawing, else the card area.
void hud_draw_goto_cards(const int32_t* units, int32_t count, const GotoGrid& grid, const uint8_t* card_frame,
                         uint8_t* screen_copy, const uint8_t* saved_backgrounds, bool first_drawing);
// Composes the strip from its background with the three buttons (four-picture kind)
// and puts it on the screen, colour 0 transparent.
void hud_draw_goto_buttons(const ButtonImages* row_images, const ButtonImages* two_images,
                           const ButtonImages* images, uint8_t* composition, const uint8_t* background);
