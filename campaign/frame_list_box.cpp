/*
 * Sets up a scrolling list box in a strategic screen's picture area and turns keys, clicks and
 * thumb drags into scrolling. The pictures and work area come from the screen's free part of the
 * work buffer, so the set-up has to run before any input is passed on. Keys and clicks on the
 * arrows or page areas share one path, which also starts a countdown in FrameListMotion. The
 * per-frame call runs that countdown down, redraws the arrows at its end, and follows a thumb drag
 * until the mouse button is released.
 */
#include "campaign/frame_list_box.h"

#include "campaign/key_codes.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/pointer.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstring>

// Hands out the next bytes by moving s.free forward; there is no way to give a block back. When
// the request does not fit, the result is null and s.free stays put, so a smaller request can
// still succeed.
uint8_t* frame_take_bytes(StrategicScreen& s, uint32_t bytes) {
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    if (s.free + bytes > end) return nullptr;
    uint8_t* p = s.free;
    s.free += bytes;
    return p;
}

namespace {

enum : int32_t {
    THUMB_DRAG_SAMPLE = 7,
    THUMB_DRAG_ROWS_PER = 10, // pixels of a drag per row beyond the first
};

const uint8_t* load_picture(StrategicScreen& s, const char* name, uint32_t bytes) {
    uint8_t* p = frame_take_bytes(s, bytes);
    // A picture of the wrong size counts as failed and gives null, though its bytes stay taken.
    if (!p || archive_load_common(name, p, bytes) != int32_t(bytes)) return nullptr;
    return p;
}

} // namespace

void frame_set_up_list_box(ListBox& b, StrategicScreen& s) {
    const uint8_t colours[5] = {124, 125, 127, 125, 126};
    std::memcpy(b.colours, colours, sizeof colours);
    b.selection_mode = 0;
    b.x = FRAME_LIST_X;
    b.y = FRAME_LIST_Y;
    b.w = FRAME_LIST_W;
    b.h = FRAME_LIST_H;
    b.bar_width = FRAME_LIST_BAR_W;
    b.arrow_height = FRAME_LIST_ARROW_H;
    b.thumb_width = FRAME_LIST_THUMB_W;
    b.thumb = load_picture(s, "SB_BAR02.LZ", FRAME_LIST_THUMB_W * FRAME_LIST_TRACK);
    b.up_arrow = load_picture(s, "SB_UP.LZ", FRAME_LIST_BAR_W * FRAME_LIST_ARROW_H);
    b.down_arrow = load_picture(s, "SB_DOWN.LZ", FRAME_LIST_BAR_W * FRAME_LIST_ARROW_H);
    b.background = load_picture(s, "SB_BG02.LZ", FRAME_LIST_W * FRAME_LIST_H);
    b.work = frame_take_bytes(s, FRAME_LIST_W * FRAME_LIST_H);
    if (b.work) std::memset(b.work, 0, FRAME_LIST_W * FRAME_LIST_H);
}

// True means the key was a scrolling key, even if the list was already at its end. An arrow drawn
// here stays in that state until frame_list_each_frame redraws both.
bool frame_scroll_list_box(ListBox& b, KeyCode key) {
    switch (key) {
    case KEY_UP:
    case KEY_UP_GREY:
        list_scroll_up(&b, 1, 0);
        list_draw_up_arrow(&b, 1);
        break;
    case KEY_DOWN:
    case KEY_DOWN_GREY:
        list_scroll_down(&b, 1, 0);
        list_draw_down_arrow(&b, 1);
        break;
    case KEY_PAGE_UP:
    case KEY_PAGE_UP_GREY: list_page_up(&b, 1); break;
    case KEY_PAGE_DOWN:
    case KEY_PAGE_DOWN_GREY: list_page_down(&b, 1); break;
    default: return false;
    }
    ui_play_sample(FRAME_LIST_SCROLL_SAMPLE);
    return true;
}

void frame_start_thumb_drag(FrameThumbDrag& d, const ListBox& b, int32_t x, int32_t y) {
    // With no travel the thumb cannot move, so no drag starts and the pointer is not frozen.
    if (b.travel <= 0) return;
    d.active = true;
    d.last_y = pointer_y;
    d.start_x = x;
    d.start_y = y;
    d.start_offset = list_thumb_offset(&b);
    pointer_freeze();
}

void frame_end_thumb_drag(FrameThumbDrag& d) {
    // Keeps each unfreeze paired with the freeze at the drag's start, so extra calls do no harm.
    if (!d.active) return;
    d.active = false;
    pointer_unfreeze();
}

void frame_follow_thumb_drag(FrameThumbDrag& d, ListBox& b) {
    if (!d.active) return;
    if (!pointer_buttons[0]) {
        frame_end_thumb_drag(d);
        return;
    }
    int32_t dy = int32_t(pointer_y) - d.last_y;
    if (dy == 0) return;
    d.last_y = pointer_y;
    // A movement of 1 to 9 pixels scrolls one row, 10 scrolls two and 25 scrolls three. The
    // remainder is not carried over, so slow drags scroll further per pixel than fast ones.
    int32_t rows = (dy < 0 ? -dy : dy) / THUMB_DRAG_ROWS_PER + 1;
    if (dy < 0)
        list_scroll_up(&b, rows, 1);
    else
        list_scroll_down(&b, rows, 1);
    ui_play_sample(THUMB_DRAG_SAMPLE);
    // The drawn cursor stays on the thumb, which moved with the rows.
    pointer_move_frozen(uint16_t(d.start_x), uint16_t(d.start_y + list_thumb_offset(&b) - d.start_offset));
}

void frame_list_set_row(ListItem& row, uint8_t kind, const char* text, size_t length, int32_t value) {
    // Clearing first, and copying at most one byte less than the field holds, leaves the text
    // terminated; longer text is cut.
    std::memset(&row, 0, sizeof row);
    row.kind = kind;
    row.icon = -1;
    std::memcpy(row.text, text, std::min(length, sizeof row.text - 1));
    // The row carries the caller's value in its spare bytes, where frame_list_row_value reads it
    // back.
    std::memcpy(row.spare, &value, sizeof value);
}

int32_t frame_list_row_value(const ListItem& row) {
    int32_t v;
    std::memcpy(&v, row.spare, sizeof v);
    return v;
}

void frame_list_key(ListBox& b, FrameListMotion& m, KeyCode key) {
    if (frame_scroll_list_box(b, key)) m.arrow_ticks = FRAME_LIST_ARROW_TICKS;
}

void frame_list_each_frame(ListBox& b, FrameListMotion& m) {
    // The arrows are redrawn once, on the pass where the count reaches 0; a new key before then
    // restarts the wait.
    if (m.arrow_ticks > 0 && --m.arrow_ticks == 0) list_draw_arrows(&b, 1);
    frame_follow_thumb_drag(m.drag, b);
}

// The outermost pixels on all four sides count as outside.
bool frame_list_contains(int32_t x, int32_t y) {
    return x > FRAME_LIST_X && x < FRAME_LIST_X + FRAME_LIST_W && y > FRAME_LIST_Y &&
           y < FRAME_LIST_Y + FRAME_LIST_H;
}

// Returns a row only for a click on one; every other hit is dealt with here and gives -1.
int32_t frame_list_click(ListBox& b, FrameListMotion& m, int32_t x, int32_t y) {
    int32_t row = -1;
    switch (list_hit_test(&b, x - FRAME_LIST_X, y - FRAME_LIST_Y, &row)) {
    case LIST_HIT_ROW: return row;
    case LIST_HIT_THUMB: frame_start_thumb_drag(m.drag, b, x, y); break;
    case LIST_HIT_UP: frame_list_key(b, m, KEY_UP); break;
    case LIST_HIT_DOWN: frame_list_key(b, m, KEY_DOWN); break;
    case LIST_HIT_PAGE_DOWN: frame_list_key(b, m, KEY_PAGE_DOWN); break;
    case LIST_HIT_PAGE_UP: frame_list_key(b, m, KEY_PAGE_UP); break;
    default: break;
    }
    return -1;
}
