// The installer's one screen: the layout, the ten interface texts, the drive list,
// the captions, the buttons and their hit rectangles.
#pragma once
#include "installer/core/install_tables.h"

#include <cstdint>

// Places on the 640 x 480 screen.
enum : int32_t {
    SLIDE_X = 18,
    SLIDE_Y = 19,
    HEADING_Y = 302,
    HEADING_DRIVES_X = 12,
    HEADING_DRIVES_W = 270,
    HEADING_PATH_X = 276,
    HEADING_PATH_W = 342,
    DRIVE_BOX_X = 28,
    DRIVE_BOX_Y = 323,
    DRIVE_BOX_W = 218,
    DRIVE_BOX_H = 104,
    DRIVE_ROWS = 6,
    DRIVE_ROW_STEP = 16,
    ARROW_X = 247,
    ARROW_UP_Y = 323,
    ARROW_DOWN_Y = 408,
    FIELD_X = 290,
    FIELD_Y = 326,
    FIELD_W = 320,
    FIELD_H = 19,
    FIELD_TEXT_MAX_W = 310,
    BAR_X = 279,
    BAR_Y = 364,
    SIZE_CAPTION_X = 14,
    SIZE_CAPTION_Y = 446,
    SIZE_CAPTION_W = 270,
    BUTTON_Y = 418,
    BUTTON_W = 66,
    BUTTON_H = 28,
    QUIT_X = 306,
    CANCEL_X = 414,
    INSTALL_X = 526,
};

// Colours of the background picture's palette.
enum : uint8_t {
    COLOUR_TEXT = 253,
    COLOUR_PRESSED = 167,
    COLOUR_TOO_SMALL = 244,
    COLOUR_ROOM = 252,
    COLOUR_SELECTED_ROW = 169,
    COLOUR_BOX_TEXT = 255,
};

// The interface texts of INSTALL.<language>, one a line in this order.
enum InstallText : int32_t {
    TEXT_HEADING_DRIVES,
    TEXT_SIZE_WORD,
    TEXT_HEADING_PATH,
    TEXT_QUIT,
    TEXT_CANCEL,
    TEXT_INSTALL,
    TEXT_YES,
    TEXT_NO,
    TEXT_FREE_BEFORE,
    TEXT_FREE_AFTER,
    INSTALL_TEXT_COUNT,
};
enum : int32_t {
    INSTALL_TEXT_LINE_SIZE = 128, // a kept line is at most 127 characters
    INSTALL_TEXT_ROOM_MAX = 255,
    INSTALL_MESSAGE_SIZE = 4096, // a message text is at most 4095 bytes
};
// How many characters each text keeps.
extern const int32_t install_text_rooms[INSTALL_TEXT_COUNT];
extern char install_texts[INSTALL_TEXT_COUNT][INSTALL_TEXT_ROOM_MAX + 1];

// Reads the ten texts from the entry INSTALL.<language>; a missing entry or a short
// text leaves the missing ones empty.
void install_load_texts();
// Parses a text already in memory (NUL-terminated) into the ten texts.
void install_parse_texts(const char* text);
// The next kept line (blank and ';' lines skipped) into line (INSTALL_TEXT_LINE_SIZE
// bytes); the position after it, or null at the end.
const char* install_read_text_line(const char* pos, char* line);
// Reads a message text entry of the archive, at most INSTALL_MESSAGE_SIZE - 1 bytes,
// and ends it with a zero byte; the length, or -1 (buffer untouched) when missing.
int32_t install_load_text_resource(const char* entry, char* buffer);

// The drive's free bytes are fewer than the total size of the source.
bool install_drive_too_small(int32_t drive);
// "%lu" with a ',' after every third digit from the right: 1,234,567.
void install_group_digits(uint32_t value, char* out);

void install_draw_captions(uint8_t* background);
void install_draw_drive_list(int32_t first_visible, const DriveEntry* drives, const uint8_t* background,
                             uint8_t* work);
void install_draw_arrows_buttons(uint8_t* background);
void install_draw_buttons(uint8_t* background);
void install_draw_quit_pressed(uint8_t* background);
void install_draw_install_pressed(uint8_t* background);
void install_draw_cancel_pressed(uint8_t* background);
void install_draw_cancel_normal(uint8_t* background);
// The pressed arrow pictures (the normal ones are the background's).
void install_draw_arrow_pressed(bool up);

bool install_hit_quit_button(int32_t x, int32_t y);
bool install_hit_cancel_button(int32_t x, int32_t y);
bool install_hit_install_button(int32_t x, int32_t y);

// A pressed arrow or button shows until the highlight countdown has run out.
enum : uint32_t { HIGHLIGHT_TICKS = 2 };
extern bool install_highlight_pending;
void install_start_highlight();
