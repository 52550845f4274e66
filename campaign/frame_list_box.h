// The list box at the right of the strategic frame (the unit hierarchy's, the
// research's and the info screen's): its place and size, its pictures taken from the
// screen's free part of the work buffer, its rows, and how it answers keys, clicks
// and drags.
#pragma once

#include "campaign/frame.h"
#include "platform/keyboard.h"
#include "platform/ui_list.h"

#include <cstdint>

enum : int32_t {
    FRAME_LIST_X = 412,
    FRAME_LIST_Y = 5,
    FRAME_LIST_W = 163,
    FRAME_LIST_H = 473,
    FRAME_LIST_BAR_W = 22,
    FRAME_LIST_ARROW_H = 28,
    FRAME_LIST_THUMB_W = 16,
    FRAME_LIST_TRACK = FRAME_LIST_H - 2 * FRAME_LIST_ARROW_H,
    FRAME_LIST_SCROLL_SAMPLE = 6,
    FRAME_LIST_ARROW_TICKS = 8, // frames a pressed arrow stays drawn pressed
};

// bytes of the work buffer from s.free on (moving it), or null when they do not fit.
uint8_t* frame_take_bytes(StrategicScreen& s, uint32_t bytes);
// The box's colours, place, bar and pictures (SB_BAR02, SB_UP, SB_DOWN, SB_BG02 of
// COMMON; a missing or short one left null) and its cleared work area, all from
// s.free on. The caller sets the items.
void frame_set_up_list_box(ListBox& b, StrategicScreen& s);
// A drag of the box's thumb: where it was taken, and the pointer's last row.
struct FrameThumbDrag {
    bool active = false;
    int32_t last_y = 0, start_x = 0, start_y = 0, start_offset = 0;
};
// Takes the thumb at (x, y) and freezes the pointer, unless the box cannot scroll.
void frame_start_thumb_drag(FrameThumbDrag& d, const ListBox& b, int32_t x, int32_t y);
// One pass of a drag: ends it once the button is up; else scrolls |dy| / 10 + 1 rows
// for the pointer's move with the drag sample, the drawn cursor kept on the thumb.
void frame_follow_thumb_drag(FrameThumbDrag& d, ListBox& b);
// Ends a drag (the pointer comes back where the frozen cursor stands).
void frame_end_thumb_drag(FrameThumbDrag& d);

// A row cleared and filled: its kind, up to the row's room of text's length bytes, no
// icon, and the value it stands for kept in its spare bytes.
void frame_list_set_row(ListItem& row, uint8_t kind, const char* text, size_t length, int32_t value);
// The value frame_list_set_row kept in the row.
int32_t frame_list_row_value(const ListItem& row);

// What the box does between frames: a drag of its thumb and the countdown of a
// pressed arrow's picture.
struct FrameListMotion {
    FrameThumbDrag drag;
    int32_t arrow_ticks = 0;
};
// A scroll key (frame_scroll_list_box below); an arrow's step starts its countdown.
void frame_list_key(ListBox& b, FrameListMotion& m, KeyCode key);
// A frame's pass: the arrows drawn plain once their countdown runs out, a drag followed.
void frame_list_each_frame(ListBox& b, FrameListMotion& m);
// Whether the screen's (x, y) lies inside the box's rim.
bool frame_list_contains(int32_t x, int32_t y);
// A click at the screen's (x, y): takes the thumb, or scrolls a line or a page for an
// arrow or the track; the row hit (the box's hit test has toggled its selection),
// else -1.
int32_t frame_list_click(ListBox& b, FrameListMotion& m, int32_t x, int32_t y);

// The scroll keys (Up, Down, PgUp, PgDn, plain or grey): scrolls the box, draws a
// pressed arrow for a line step and plays the scroll sample; true when the key was one.
bool frame_scroll_list_box(ListBox& b, KeyCode key);
