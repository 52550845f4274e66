// Buttons: the button record, the pictures of a button style, drawing of the three
// kinds and of the battle panel's action buttons, and the hover and press tests.
#pragma once
#include "platform/tick.h"

#include <cstdint>

struct ByteRunFrame;

enum {
    BUTTON_FOUR_PICTURE = 0,
    BUTTON_ROW = 1,
    BUTTON_TWO_PICTURE = 2,
    BUTTON_PRESSED = 0x01,
    BUTTON_HIGHLIGHTED = 0x02,
    BUTTON_DISABLED = 0x04,
    BUTTON_HIGHLIGHT_ACTION = 0x08,
    BUTTON_LABELS = 74,
    BUTTON_PREFIX_MAX = 25,
    BUTTON_CAPTION_CHARS = 29, // the icon name starts at the 30th character
    ACTION_LABEL_X = 234,
    ACTION_LABEL_Y = 77,
    ACTION_LABEL_W = 172,
    ACTION_LABEL_COLOUR = 232,
    PANEL_WIDTH = 640,
};
enum ButtonSlot {
    BTN_NORMAL = 0,
    BTN_HIGHLIGHTED = 1,
    BTN_DISABLED = 2,
    BTN_PRESSED = 3,
    BTN_NORMAL_LEFT_LIT = 4,
    BTN_NORMAL_RIGHT_LIT = 5,
    BTN_DISABLED_LEFT_LIT = 6,
    BTN_DISABLED_RIGHT_LIT = 7,
};

// Screens set it to 16 game ticks when a button is pressed and release the button
// when it has run out.
inline volatile int32_t& button_press_ticks = slow_countdowns[2];
enum { BUTTON_PRESS_TICKS = 16 };

struct ButtonRecord {
    uint8_t kind;
    uint16_t x, y, w, h;
    uint8_t flags;
    uint8_t spare;
    uint16_t label; // caption and icon index; also the screen's command code
};
struct ButtonImages {
    const ByteRunFrame* slot[8];
};

// Load a style's pictures back to back into buffer (capacity bytes); each returns the
// first free byte behind them. A missing or malformed picture leaves its slot null.
uint8_t* ui_load_button_images(ButtonImages* images, const char* prefix, uint8_t* buffer, uint32_t capacity);
uint8_t* ui_load_row_button_images(ButtonImages* images, const char* prefix, uint8_t* buffer,
                                   uint32_t capacity);
uint8_t* ui_load_two_button_images(ButtonImages* images, const char* prefix, uint8_t* buffer,
                                   uint32_t capacity);

// The caption of a label: its text before the icon name, trailing blanks dropped.
void ui_button_caption(int32_t label, char* out, int32_t size);
// The picture slot a button shows (a four-picture or action button; `action` lets bit 3 highlight).
int32_t ui_button_picture_slot(const ButtonRecord& b, bool action);
int32_t ui_row_button_picture_slot(const ButtonRecord* buttons, int32_t index, int32_t count);

void ui_draw_button(const ButtonRecord* buttons, int32_t index, uint8_t* buffer, int32_t pitch,
                    const ButtonImages* images, uint8_t label_colour, uint8_t disabled_label_colour);
void ui_draw_row_button(const ButtonRecord* buttons, int32_t index, int32_t count, uint8_t* buffer,
                        int32_t pitch, const ButtonImages* row_images, const ButtonImages* two_images,
                        const ButtonImages* four_images, int32_t label_row, int32_t pressed_offset,
                        int32_t label_colour);

// The battle fills these in: its bottom panel buffer (PANEL_WIDTH wide) and the
// selected unit's action-point figures.
struct ActionButtonServices {
    uint8_t* panel;
    int32_t panel_rows;
    int32_t (*ability_ap)(); // the selected unit type's special-ability cost
    int32_t (*ap_max)();     // the selected unit's action points per turn
};
void ui_set_action_services(const ActionButtonServices* services);
// The caption an action button shows ('#' and '!' at its end become the cost).
void ui_action_caption(int32_t label, char* out, int32_t size);
void ui_draw_action_button(const ButtonRecord* button, const ButtonImages* images);

// Clears or sets the button's disabled flag.
void ui_set_button_enabled(ButtonRecord& b, bool enabled);

int32_t ui_hover_button(int32_t origin_x, int32_t origin_y, ButtonRecord* buttons, int32_t count);
int32_t ui_press_button(int32_t origin_x, int32_t origin_y, ButtonRecord* buttons, int32_t count);
