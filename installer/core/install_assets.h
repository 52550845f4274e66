// The pictures the installer shows: the background with its palette, and the
// pieces it reads from its archive DATA\INSTALL.FS.
#pragma once
#include <cstdint>

enum : int32_t {
    SCREEN_W = 640,
    SCREEN_H = 480,
    ARROW_SIZE = 20,
    BAR_W = 342,
    BAR_H = 32,
    SLIDE_W = 604,
    SLIDE_H = 272,
    CURSOR_FILE_MAX = 2 + 32 * 255, // width byte, height byte, pixels
    INSTALL_FONT_MAX = 4096,
};

extern const char INSTALL_ARCHIVE[];  // "INSTALL": DATA\INSTALL.FS
extern const char install_language[]; // "ENG"

extern uint8_t install_background[SCREEN_W * SCREEN_H];
// The screen's palette (8-bit components): the background's own colours in
// 166-255, the current slide's in 0-165.
extern uint8_t install_palette[768];
extern uint8_t install_arrow_down[ARROW_SIZE * ARROW_SIZE]; // BTN_DOWN.LZ, the pressed down arrow
extern uint8_t install_arrow_up[ARROW_SIZE * ARROW_SIZE];   // BTN_UP.LZ
extern uint8_t install_bar[BAR_W * BAR_H];                  // BAR.LZ, the full bar
extern uint8_t install_mask[SLIDE_W * SLIDE_H];             // MASK.LZ: 0 outside the slide window
extern uint8_t install_cursor_file[CURSOR_FILE_MAX];        // SIPKA.CUR
extern uint8_t install_font_file[INSTALL_FONT_MAX];         // FONT_001.FNT
extern int32_t install_cursor_size, install_font_size;      // bytes read, -1 missing

// Reads the archive's pictures into their buffers; a missing entry leaves its buffer
// as it was and is not reported. The frame pieces go to the message box's frame.
void install_load_assets();
// Makes the pointer's only cursor from SIPKA.CUR: its mask is 0xFF where the picture
// is 0. False (no cursor) when the file is missing or malformed.
bool install_build_cursor();
