/*
 * Keeps a software mouse cursor on a banked screen and turns mouse driver events into a position,
 * button states and latched clicks. Cursors are loaded before pointer_init, which takes its first
 * image from slot 0 and then installs the event handler. Showing saves the pixels under the cursor
 * and hiding puts them back, so code that draws on the screen hides the pointer first. The handler
 * can interrupt that work, and so the shared state is volatile and a busy flag makes it leave the
 * cursor alone.
 */
#include "platform/pointer.h"

#include "host/mouse_driver.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/sys.h"
#include "platform/tick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

volatile uint16_t pointer_x, pointer_y;
volatile uint8_t pointer_buttons[3];
ClickLatch left_click, right_click;
PointerSize pointer_limits;
PointerSize cursor_size;
volatile uint16_t pointer_drawn_x, pointer_drawn_y;
// Drawing happens only on the step from 0 to 1 and restoring only on the step from 1 to 0, so
// nested pairs touch the screen once.
volatile uint8_t pointer_show_count;
volatile uint8_t pointer_redraw_lock;
volatile uint8_t pointer_frozen;
// The pixels under the cursor with the geometry they were taken with, so a hide restores the right
// place even after the position has changed.
CursorSave cursor_save;
CursorSlot cursor_table[CURSOR_SLOTS];
int cursor_highest;
// Cursor files and their masks lie here one after another, and the slots point into it; loading
// again overwrites what they point to.
uint8_t cursor_area[CURSOR_AREA_SIZE];
const char* const cursor_names[CURSOR_FILES] = {"SIPKA",   "TARGT_U", "TARGT_D", "TARGT_UD", "DOJAZD",
                                                "OTAZNIK", "SELECT",  "WAIT",    "UNT_INF"};

int pointer_read_cursor_file(const char* name, uint8_t* dst, int capacity); // pointer_cursor_file.cpp

namespace {

const uint8_t* cursor_image;
const uint8_t* cursor_mask;
volatile uint16_t frozen_x, frozen_y;
// Set while show or hide is working on the screen.
volatile uint8_t busy;
// Makes an event that arrives while the handler is still running return at once.
volatile uint32_t reentry;
volatile uint8_t event_part;
bool installed;
bool read_through_read_window; // the card's window A cannot be read
CursorReader reader = pointer_read_cursor_file;

uint32_t address_of(const volatile void* p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// Covers the cursor images as well as the state, because the handler itself redraws the cursor.
// One list serves both directions, so each locked range is unlocked again.
void lock_pointer_data(bool lock) {
    struct Range {
        const volatile void* at;
        uint32_t size;
    };
    const Range ranges[] = {
        {&pointer_x, 2},
        {&pointer_y, 2},
        {pointer_buttons, 3},
        {&left_click, sizeof left_click},
        {&right_click, sizeof right_click},
        {&pointer_limits, sizeof pointer_limits},
        {&cursor_size, sizeof cursor_size},
        {&cursor_save, sizeof cursor_save},
        {cursor_area, sizeof cursor_area},
        {cursor_table, sizeof cursor_table},
    };
    for (const Range& r : ranges) {
        if (lock)
            sys_lock_region(address_of(r.at), r.size);
        else
            sys_unlock_region(address_of(r.at), r.size);
    }
}

void tell_driver_position() {
    host_mouse_set_position(pointer_x, pointer_y);
}

// Visits the screen bytes of rows x width starting at a displayed-page offset,
// walking the bank forward where a row or the step to the next one crosses 64 KB.
template <typename Visit> void walk_rows(uint32_t offset, int rows, int width, int stride, Visit visit) {
    // The bank only moves forward, which needs a stride no smaller than the width. With stride
    // 640, row 102 and column 250 the offset is 65530: six bytes lie in bank 0, and the seventh is
    // byte 0 of bank 1. The visitor gets the offset within the bank and the index into the cursor.
    screen_set_bank_for_offset(offset);
    uint32_t bank = offset >> 16;
    for (int r = 0; r < rows; ++r) {
        uint32_t row_start = offset + uint32_t(r) * uint32_t(stride);
        for (int i = 0; i < width; ++i) {
            uint32_t lin = row_start + uint32_t(i);
            while ((lin >> 16) != bank) {
                screen_next_bank();
                ++bank;
            }
            visit(lin & 0xFFFF, r * width + i);
        }
    }
}

} // namespace

void pointer_set_cursor_reader(CursorReader r) {
    reader = r ? r : pointer_read_cursor_file;
}

// A file is a width byte, a height byte and width times height pixels. Extra bytes at the end are
// accepted.
int pointer_check_cursor_file(const uint8_t* file, int n) {
    if (n < 2) return 0;
    int w = file[0], h = file[1];
    if (w == 0 || w % 4 != 0 || w > CURSOR_MAX_WIDTH || h == 0) return 0;
    return n - 2 >= w * h ? 1 : 0;
}

void pointer_load_cursors() {
    cursor_highest = CURSOR_FILES - 1;
    int used = 0;
    for (int i = 0; i < CURSOR_FILES; ++i) {
        // Emptied first, so a cursor that is missing or rejected keeps width 0, which
        // pointer_select_cursor refuses.
        cursor_table[i] = CursorSlot{};
        char name[16];
        std::snprintf(name, sizeof name, "%s.CUR", cursor_names[i]);
        int space = CURSOR_AREA_SIZE - used;
        uint8_t* at = cursor_area + used;
        int n = reader(name, at, space);
        if (n < 0) continue; // a missing file only leaves its slot empty
        // The file and its mask (n - 2 bytes) must both fit in what is left of the area.
        if (n > space || 2 * n - 2 > space) {
            log_errorf("Cursor %s does not fit in the cursor area", name);
            continue;
        }
        if (!pointer_check_cursor_file(at, n)) {
            log_errorf("Cursor %s is malformed", name);
            continue;
        }
        int w = at[0], h = at[1];
        uint8_t* mask = at + n;
        // A pixel of 0 gets mask 0xFF and lets the screen show through; any other gets 0 and
        // covers it.
        for (int p = 0; p < w * h; ++p) mask[p] = at[2 + p] ? 0x00 : 0xFF;
        cursor_table[i] = CursorSlot{at + 2, mask, uint16_t(w), uint16_t(h)};
        // A 16 by 16 cursor has a 258-byte file and a 256-byte mask, 514 in all. Rejected files do
        // not get here, so the next one overwrites them.
        used += 2 * n - 2;
    }
}

// Returns 1 when the mouse is ready, also on a repeated call, and 0 when the driver reset fails.
// The pointer starts hidden.
int pointer_init() {
    if (installed) return 1;
    uint16_t buttons = 0;
    if (host_mouse_reset(&buttons) == 0) return 0;
    installed = true;
    reentry = 0;
    event_part = 0;
    pointer_show_count = 0;
    busy = 0;
    pointer_redraw_lock = 0;
    pointer_x = POINTER_START_X;
    pointer_y = POINTER_START_Y;
    cursor_image = cursor_table[0].image;
    cursor_mask = cursor_table[0].mask;
    cursor_size = PointerSize{cursor_table[0].width, cursor_table[0].height};
    pointer_limits = PointerSize{640, 480};
    lock_pointer_data(true);
    host_mouse_set_range(pointer_limits.width, pointer_limits.height);
    tell_driver_position();
    // Installed last, because an event may arrive at once and needs the position, limits and
    // cursor in place.
    host_mouse_set_handler(0x1F, pointer_event_handler);
    return 1;
}

void pointer_shutdown() {
    if (!installed) return;
    installed = false;
    // The handler goes before its data is unlocked.
    host_mouse_set_handler(0, nullptr);
    lock_pointer_data(false);
}

void pointer_show() {
    if (busy) return;
    busy = 1;
    pointer_show_count = uint8_t(pointer_show_count + 1);
    if (pointer_show_count == 1) {
        // The handler can break in while other code is drawing, so the bank is put back
        // afterwards.
        uint16_t bank = screen_bank;
        uint16_t x = pointer_frozen ? frozen_x : pointer_x;
        uint16_t y = pointer_frozen ? frozen_y : pointer_y;
        pointer_drawn_x = x;
        pointer_drawn_y = y;
        int stride = pointer_limits.width;
        uint32_t offset = uint32_t(y) * uint32_t(stride) + x;
        // The cursor may hang over the bottom edge: at y = 476 on 480 lines only 4 rows are drawn.
        // The width is not cut, since the position is kept far enough from the right edge.
        int rows = std::clamp(int(pointer_limits.height) - int(y), 0, int(cursor_size.height));
        int width = cursor_size.width;
        cursor_save.offset = offset;
        cursor_save.rows = uint16_t(rows);
        cursor_save.width = uint16_t(width);
        cursor_save.stride = uint16_t(stride);
        if (rows > 0 && width > 0) {
            walk_rows(offset, rows, width, stride, [&](uint32_t at, int k) {
                uint8_t* win = screen_write_ptr();
                const uint8_t* rd = read_through_read_window ? screen_read_ptr() : win;
                if (!win || !rd) return;
                uint8_t under = rd[at];
                cursor_save.bytes[k] = under;
                win[at] = uint8_t((under & cursor_mask[k]) | cursor_image[k]);
            });
        }
        screen_set_window_position(bank);
    }
    busy = 0;
}

// Hiding an already hidden pointer wraps the count from 0 to 255, and the matching show brings it
// back to 0 without drawing. A hide and show pair therefore never reveals a hidden pointer.
void pointer_hide() {
    if (busy) return;
    busy = 1;
    pointer_show_count = uint8_t(pointer_show_count - 1);
    if (pointer_show_count == 0) {
        uint16_t bank = screen_bank;
        if (cursor_save.rows > 0 && cursor_save.width > 0) {
            walk_rows(cursor_save.offset, cursor_save.rows, cursor_save.width, cursor_save.stride,
                      [&](uint32_t at, int k) {
                          uint8_t* win = screen_write_ptr();
                          if (win) win[at] = cursor_save.bytes[k];
                      });
        }
        screen_set_window_position(bank);
    }
    busy = 0;
}

// While the count is not zero, events still move the position but do not redraw the cursor. Each
// lock needs its unlock.
void pointer_lock_redraw() {
    pointer_redraw_lock = uint8_t(pointer_redraw_lock + 1);
}
void pointer_unlock_redraw() {
    pointer_redraw_lock = uint8_t(pointer_redraw_lock - 1);
}
void pointer_reset_redraw_lock() {
    pointer_redraw_lock = 0;
}

// The cursor is drawn at the stored position from now on, while pointer_x and pointer_y keep
// following the mouse until pointer_unfreeze sets them back.
void pointer_freeze() {
    frozen_x = pointer_x;
    frozen_y = pointer_y;
    pointer_frozen = 1;
}

void pointer_unfreeze() {
    pointer_frozen = 0;
    pointer_x = frozen_x;
    pointer_y = frozen_y;
    tell_driver_position();
}

void pointer_move_frozen(uint16_t x, uint16_t y) {
    if (!pointer_frozen) return;
    pointer_hide();
    frozen_x = x;
    frozen_y = y;
    pointer_show();
}

void pointer_set_limits(int width, int height) {
    // The width also serves as the row stride when the cursor is drawn, so it must match the
    // screen's. The cursor is not redrawn here.
    pointer_limits = PointerSize{uint16_t(width), uint16_t(height)};
    int x = std::max(0, std::min(int(pointer_x), width - int(cursor_size.width)));
    int y = std::max(0, std::min(int(pointer_y), height - int(cursor_size.height)));
    pointer_x = uint16_t(x);
    pointer_y = uint16_t(y);
    host_mouse_set_range(width, height);
    tell_driver_position();
}

void pointer_select_cursor(int slot) {
    if (slot < 0 || slot > cursor_highest || slot >= CURSOR_SLOTS || cursor_table[slot].width == 0) return;
    // The old cursor is removed before image and size change.
    pointer_hide();
    const CursorSlot& s = cursor_table[slot];
    int limit = pointer_limits.width;
    int edge = limit - int(s.width);
    int x = pointer_x;
    // Keeps the wider or narrower cursor on the screen. Going from width 16 to 32 on 640 columns,
    // x = 624 at the right edge becomes 608, x = 610 becomes 607, and x = 600 stays.
    if (x >= limit - int(cursor_size.width))
        x = edge;
    else if (x >= edge)
        x = edge - 1;
    pointer_x = uint16_t(std::max(0, x));
    cursor_image = s.image;
    cursor_mask = s.mask;
    cursor_size = PointerSize{s.width, s.height};
    pointer_show();
    tell_driver_position();
}

void pointer_patch_read_window() {
    // Keeps the handler from drawing while the choice of read window changes.
    busy = 1;
    read_through_read_window = screen_read_window != SCREEN_WRITE_WINDOW;
    busy = 0;
}

void pointer_get_drawn_rect(uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height) {
    *x = pointer_drawn_x;
    *y = pointer_drawn_y;
    *width = cursor_size.width;
    *height = cursor_size.height;
}

void pointer_event_handler(uint16_t condition) {
    uint32_t was = reentry;
    reentry = 1;
    if (was) return;
    idle_ticks = 0;
    uint16_t status = host_mouse_button_status();
    pointer_buttons[0] = status & 1;
    pointer_buttons[1] = (status >> 1) & 1;
    pointer_buttons[2] = (status >> 2) & 1;
    int16_t dx = 0, dy = 0;
    host_mouse_read_motion(&dx, &dy);
    uint8_t part = event_part;
    event_part = 1;
    // During a show or hide only the button states are updated; the motion just read is not
    // applied and no click is latched.
    if (!busy && !part) {
        // Clamped at the top as well, so a cursor wider than the screen cannot go negative.
        int x =
            std::max(0, std::min(int(pointer_x) + dx, int(pointer_limits.width) - int(cursor_size.width)));
        // Four rows of the cursor can stay visible at the bottom, so the pointer reaches almost
        // the last line.
        int y = std::max(0, std::min(int(pointer_y) + dy, int(pointer_limits.height) - 4));
        pointer_x = uint16_t(x);
        pointer_y = uint16_t(y);
        tell_driver_position();
        if ((condition & MOUSE_MOVED) && pointer_redraw_lock == 0) {
            pointer_hide();
            pointer_show();
        }
        if (condition & MOUSE_LEFT_DOWN) {
            pointer_buttons[0] = 1;
            // The first click is kept until its reader clears the latch. The position is written
            // before the latch, so a reader that sees it set finds the coordinates ready.
            if (!left_click.latched) {
                left_click.x = pointer_x;
                left_click.y = pointer_y;
                left_click.latched = 1;
            }
        }
        if (condition & MOUSE_LEFT_UP) pointer_buttons[0] = 0;
        if (condition & MOUSE_RIGHT_DOWN) {
            pointer_buttons[1] = 1;
            if (!right_click.latched) {
                right_click.x = pointer_x;
                right_click.y = pointer_y;
                right_click.latched = 1;
            }
        }
        if (condition & MOUSE_RIGHT_UP) pointer_buttons[1] = 0;
        event_part = 0;
    } else if (!part) {
        event_part = 0;
    }
    reentry = 0;
}

void pointer_reset_for_tests() {
    // Comes first, so that no event arrives while the state is being cleared.
    pointer_shutdown();
    for (CursorSlot& s : cursor_table) s = CursorSlot{};
    cursor_highest = 0;
    cursor_image = cursor_mask = nullptr;
    cursor_size = PointerSize{};
    pointer_x = 0;
    pointer_y = 0;
    pointer_drawn_x = 0;
    pointer_drawn_y = 0;
    for (volatile uint8_t& b : pointer_buttons) b = 0;
    left_click.latched = 0;
    right_click.latched = 0;
    pointer_show_count = 0;
    pointer_redraw_lock = 0;
    pointer_frozen = 0;
    busy = 0;
    reentry = 0;
    event_part = 0;
    read_through_read_window = false;
    reader = pointer_read_cursor_file;
    std::memset(&cursor_save, 0, sizeof cursor_save);
}
