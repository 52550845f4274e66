// The path editor: it owns the keyboard while the user chooses where to install.
// Only letters, digits and '\' reach the path, at most eight characters a name, never
// two '\' in a row, and the drive prefix "X:\" (the first three characters) stays.
#pragma once
#include <cstdint>

enum PathEditEvent : int32_t {
    EDIT_CLICK = 1, // a left click is latched (the latch is left for the caller)
    EDIT_ESC = 2,
    EDIT_ENTER = 3,
    EDIT_UP = 4,
    EDIT_DOWN = 5,
};
enum : int32_t {
    EDIT_PATH_MAX_CHARS = 99,
    EDIT_PREFIX = 3,
    EDIT_NAME_MAX = 8,
    EDIT_CURSOR_CHAR = '`', // the font's glyph for it is the cursor
    KEY_UP = 0x4800,
    KEY_DOWN = 0x5000,
    KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00,
    KEY_HOME = 0x4700,
    KEY_END = 0x4F00,
    KEY_DELETE = 0x5300,
    KEY_BACKSPACE = 8,
};

extern bool install_fade_pending; // the editor's next call fades the palette in first

// The key filter: the key as it is, or 0 when the path refuses it at the cursor.
int32_t install_filter_path_key(const char* path, int32_t cursor, int32_t key);
// One editing key applied to the path: true when the path or the cursor changed.
bool install_apply_path_key(char* path, int32_t* cursor, int32_t key, int32_t max_chars, int32_t max_width);

// Edits path in the field until an event; the path and the cursor are handed back
// with every return. max_width -1 means the field's width.
int32_t install_edit_path(char* path, int32_t x, int32_t y, const uint8_t* saved_field, int32_t w, int32_t h,
                          int32_t max_chars, int32_t max_width, uint8_t* work, uint8_t colour,
                          int32_t* cursor, uint8_t* background);
