// The production screen: the level map with the territories that produce, a label
// on each with its production and the turns its reserve lasts, the cells and totals
// of the panel, and the two buttons that move production between research and money.
#pragma once
#include "platform/ui_button.h"

#include <cstdint>

enum {
    PRODUCTION_CELL_COUNT = 16,
    PRODUCTION_MAP_X = 96, // the map box on the screen
    PRODUCTION_MAP_Y = 17,
    PRODUCTION_MAP_PICTURE_X = 90, // the map box in the main picture
    PRODUCTION_MAP_PICTURE_Y = 9,
    PRODUCTION_LABEL_W = 48,
    PRODUCTION_LABEL_H = 19,
    PRODUCTION_CELL_X = 89,
    PRODUCTION_CELL_Y = 337,
    PRODUCTION_CELL_W = 25,
    PRODUCTION_CELL_H = 20,
    PRODUCTION_BAR_X = 249,
    PRODUCTION_BAR_Y = 420,
    PRODUCTION_BAR_W = 71,
    PRODUCTION_BAR_H = 20,
    PRODUCTION_BAR_MAX = 67,
    PRODUCTION_RAISE = 0, // the own buttons
    PRODUCTION_LOWER = 1,
    PRODUCTION_LASTING_COLOUR = 122, // a reserve that lasts more than 4 turns
    PRODUCTION_SHORT_COLOUR = 119,
    PRODUCTION_LABEL_FILL = 65,
    PRODUCTION_TEXT_COLOUR = 122,
};

extern ButtonRecord production_buttons[2];

// The territories that produce (held, reserve above 0) in index order, at most 16
// into out; the count of all of them.
int32_t production_list_producers(int32_t out[PRODUCTION_CELL_COUNT]);
// The colour of a territory's numbers: 122 when its reserve lasts more than 4 turns
// (a territory producing nothing lasts), else 119.
uint8_t production_territory_colour(int32_t territory);

// The map box: the main picture's map area, the held territories copied from the
// level map, the labels, put on the screen. work is 379 x 259.
void production_draw_map(const uint8_t* main_picture, uint8_t* work, const uint8_t* level_map,
                         const uint8_t* click_map);
// One territory's label into the 379-wide work buffer, kept whole inside the map.
void production_draw_label(int32_t territory, uint8_t* work, const uint8_t* click_map);
// The cells, the totals and the share bar, each over its piece of the main picture.
void production_draw_panel(const uint8_t* main_picture);
// The two allocation buttons over their pieces of the main picture.
void production_draw_buttons(const uint8_t* main_picture, const ButtonImages* images);
// A press of an own button by step (1 or 10): the allocation clamped.
void production_press(int32_t button, int32_t step);

// Runs the screen; the code of the next.
int32_t production_run_screen();
