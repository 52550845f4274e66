// Framed message boxes (screen and buffer forms), the static text box, the edit
// line and the waits for any input.
#pragma once
#include "platform/tick.h"

#include <cstdint>

enum {
    FRAME_CORNER_SIZE = 10,
    FRAME_EDGE_H_W = 76,
    FRAME_EDGE_H_H = 10,
    FRAME_EDGE_V_W = 10,
    FRAME_EDGE_V_H = 69,
    FRAME_TEXTURE_W = 85,
    FRAME_TEXTURE_H = 79,
    BOX_MAX_LINES = 30,
    BOX_TEXT_COLOUR = 119,
    BOX_BUFFER_TEXT_COLOUR = 255,
    BOX_BUTTON_W = 36,
    BOX_BUTTON_H = 32,
    BOX_MIN_TIME = 120,
    EDIT_MAX_CHARS = 99,
    EDIT_BUFFER_SIZE = 100,
    EDIT_CARET = '`',
    KEY_SCREENSHOT_SYSRQ = 0x54,
    KEY_SCREENSHOT_F12 = 0x58,
};
// The colour pulse of the boxes steps when this countdown has run out (reloaded with 4).
inline volatile int32_t& box_pulse_countdown = slow_countdowns[3];

enum BoxMode { BOX_ESC_ONLY = 0, BOX_NOTICE = 1, BOX_QUESTION = 2, BOX_NOTICE_LEFT = 3, BOX_ANY_INPUT = 4 };

extern uint8_t frame_corner[FRAME_CORNER_SIZE * FRAME_CORNER_SIZE];
extern uint8_t frame_edge_h[FRAME_EDGE_H_W * FRAME_EDGE_H_H];
extern uint8_t frame_edge_v[FRAME_EDGE_V_W * FRAME_EDGE_V_H];
extern uint8_t frame_texture[FRAME_TEXTURE_W * FRAME_TEXTURE_H];
// Loads the four frame pictures from COMMON; a missing or mis-sized one is logged
// and left as it was. Returns the number loaded.
int32_t ui_load_frames();

// The lines of a box: the text split in place at CR or LF.
struct BoxLines {
    char* line[BOX_MAX_LINES];
    int32_t count;
    int32_t content_width; // widest line
};
void ui_split_lines(char* text, BoxLines* out);
struct BoxGeometry {
    int32_t inner_w, inner_h; // IW, IH
    int32_t w, h;             // outer size
    int32_t button_y;         // question form: top of the Yes and No buttons
    int32_t yes_x, no_x;
};
BoxGeometry ui_box_geometry(const BoxLines& lines, bool question);
// Keeps a box inside max_w x max_h and small enough that `copies` of it fit the scratch area.
void ui_box_clamp(BoxGeometry& g, int32_t max_w, int32_t max_h, int32_t copies);
// Draws a box into dst (pitch): the inner area tiled with the texture (darkened when
// it is null), the lines, for a question the two buttons with their captions, then
// the frame pictures.
void ui_compose_box(uint8_t* dst, int32_t pitch, const BoxGeometry& g, const BoxLines& lines, bool question,
                    const uint8_t* texture, uint8_t colour, const char* yes, const char* no);
// Where the screen form puts a box of that geometry.
void ui_box_place(const BoxGeometry& g, int32_t x, int32_t y, int32_t mode, int32_t* x0, int32_t* y0);

// pulse_a and pulse_b: the two 8-bit RGB colours the pulse colour glows between.
int32_t ui_message_box(char* text, const uint8_t* texture, int32_t x, int32_t y, int32_t mode,
                       int32_t pulse_colour, const uint8_t* pulse_a, const uint8_t* pulse_b);
int32_t ui_message_box_in_buffer(char* text, uint8_t* buffer, int32_t screen_x, int32_t screen_y,
                                 int32_t area_w, int32_t area_h, int32_t pitch, int32_t mode, int32_t y_pos);
void ui_measure_text_box(char* text, int32_t* w, int32_t* h);
void ui_draw_text_box(char* text, const uint8_t* texture, uint8_t* buffer, int32_t pitch, int32_t colour);
int32_t ui_wait_input_min_time();
int32_t ui_wait_input();
int32_t ui_edit_line(char* text, int32_t x, int32_t y, const uint8_t* background, int32_t w, int32_t h,
                     int32_t max_chars, int32_t max_pixels, uint8_t* work, uint8_t colour,
                     const uint8_t* animation, int32_t* anim_frame, int32_t anim_x, int32_t anim_y);

// The edit line's typing sound: the sample (27 to 30) for a key code, drawn from
// a shuffle bag of the four. Reset empties the bag and forgets the previous key.
int32_t ui_typing_sample(int32_t key);
void ui_typing_sound_reset();
// Game ticks since start, for the widgets' paced steps.
uint32_t ui_game_ticks();
// Takes a waiting screenshot key press (either key) and saves a screenshot.
void ui_poll_screenshot_keys(bool both);
