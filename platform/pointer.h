// The pointer: the game's own position from the mouse driver's mickeys, the
// cursor drawn through the banked window with a save-under buffer, latched
// clicks, and the cursor pictures.
#pragma once
#include <cstdint>

enum {
    CURSOR_SLOTS = 48,
    CURSOR_FILES = 9,
    CURSOR_AREA_SIZE = 8000,
    CURSOR_MAX_WIDTH = 32,
    CURSOR_MAX_HEIGHT = 255,
    POINTER_START_X = 198,
    POINTER_START_Y = 198,
};

struct CursorSlot {
    const uint8_t* image;
    const uint8_t* mask;
    uint16_t width; // 0: empty slot
    uint16_t height;
};

struct ClickLatch {
    volatile uint8_t latched; // set by the handler only when 0; the screen that takes the click clears it
    volatile uint16_t x, y;   // where the press happened
};

struct PointerSize {
    uint16_t width, height;
};

// The save-under buffer: where the cursor was drawn, how many rows, the rows.
// The width and row distance at saving time are kept too, so that a cursor
// change or a new screen size while the cursor is up restores the right bytes.
struct CursorSave {
    uint32_t offset;
    uint16_t rows;
    uint16_t width;
    uint16_t stride;
    uint8_t bytes[CURSOR_MAX_WIDTH * CURSOR_MAX_HEIGHT];
};

extern volatile uint16_t pointer_x, pointer_y;
extern volatile uint8_t pointer_buttons[3]; // left, right, middle
extern ClickLatch left_click, right_click;
extern PointerSize pointer_limits;
extern PointerSize cursor_size;
extern volatile uint16_t pointer_drawn_x, pointer_drawn_y; // where the cursor was last drawn
extern volatile uint8_t pointer_show_count;
extern volatile uint8_t pointer_redraw_lock;
extern volatile uint8_t pointer_frozen;
extern CursorSave cursor_save;
extern CursorSlot cursor_table[CURSOR_SLOTS];
extern int cursor_highest;
extern uint8_t cursor_area[CURSOR_AREA_SIZE];
extern const char* const cursor_names[CURSOR_FILES];

// Reads one cursor file into dst (at most capacity bytes); returns its length,
// -1 when it is missing, or a length above capacity when it does not fit (dst
// is then not written). The default reads the COMMON archive.
using CursorReader = int (*)(const char* name, uint8_t* dst, int capacity);
void pointer_set_cursor_reader(CursorReader reader);

// Checks a cursor file of n bytes; returns 1 when it can be used.
int pointer_check_cursor_file(const uint8_t* file, int n);
void pointer_load_cursors();
int pointer_init();
void pointer_shutdown();
void pointer_show();
void pointer_hide();
void pointer_lock_redraw();
void pointer_unlock_redraw();
void pointer_reset_redraw_lock();
void pointer_freeze();
void pointer_unfreeze();
// While frozen: the cursor is drawn at (x, y) instead, and the pointer comes back
// there when it is unfrozen (a dragged thumb or knob takes the cursor along).
void pointer_move_frozen(uint16_t x, uint16_t y);
void pointer_set_limits(int width, int height);
void pointer_select_cursor(int slot);
// Called by every mode set: the cursor's save reads go through the read window.
void pointer_patch_read_window();
// Where the cursor is drawn now and its size (the blitters' overlap test).
void pointer_get_drawn_rect(uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height);
void pointer_event_handler(uint16_t condition);

void pointer_reset_for_tests(); // removes the handler and empties every slot
