// The installer's variants of a few platform routines. Everything else of the
// platform (modes and banks, pointer, keyboard, fades, font, archives, LZW, the
// definition parser) is the game's own.
#pragma once
#include <cstdint>

enum : uint32_t {
    INSTALL_ARCHIVE_MAX_ENTRIES = 2499, // a count of 2500 or more makes an archive empty
};

// The archive reader opens DATA\<name>.FS in the current directory only.
void install_use_own_archive_reader();
// Palette writes without gamma correction: the DAC takes the 6-bit values as they are.
void install_use_plain_palette();
// A masked copy into the displayed page (the installer has only one): colour 0 is
// left out, no drawing lock is taken and the cursor is never hidden (the caller
// hides it around the copy). Clipped to the screen.
void install_blit_rect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch);
// Reads a screen rectangle into a packed block through the window at A0000h, with
// the cursor taken off where it overlaps. The rectangle must lie on the screen.
void install_draw_box_background(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* dst);

// One key from the key queue, the way the installer's loops read it: -1 when none
// waits; 0 for a byte that gives no key (F0h and the byte after it, grey Delete);
// else the byte, or scan code x 256 after a 00h or E0h prefix.
enum { INSTALL_KEY_NONE = -1, INSTALL_KEY_DROPPED = 0 };
int32_t install_read_key();
