// The list box at the right of the strategic frame (the unit hierarchy's and the
// research's): its place and size, and its pictures taken from the screen's free
// part of the work buffer.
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

// The scroll keys (Up, Down, PgUp, PgDn, plain or grey): scrolls the box, draws a
// pressed arrow for a line step and plays the scroll sample; true when the key was one.
bool frame_scroll_list_box(ListBox& b, KeyCode key);
