/*
 * Fills the installer's picture, font and frame buffers from its archive and builds the pointer's
 * cursor out of one of them. install_load_assets has to run before install_build_cursor, which
 * works from the cursor file's bytes and recorded size.
 */
#include "installer/core/install_assets.h"

#include "platform/archive.h"
#include "platform/pointer.h"
#include "platform/ui_box.h"

#include <cstring>

const char INSTALL_ARCHIVE[] = "INSTALL";
const char install_language[] = "ENG";

uint8_t install_background[SCREEN_W * SCREEN_H];
uint8_t install_palette[768];
uint8_t install_arrow_down[ARROW_SIZE * ARROW_SIZE];
uint8_t install_arrow_up[ARROW_SIZE * ARROW_SIZE];
uint8_t install_bar[BAR_W * BAR_H];
uint8_t install_mask[SLIDE_W * SLIDE_H];
uint8_t install_cursor_file[CURSOR_FILE_MAX];
uint8_t install_font_file[INSTALL_FONT_MAX];
// Starting at -1 makes a cursor build before any load fail as for a missing file.
int32_t install_cursor_size = -1, install_font_size = -1;

namespace {
uint8_t cursor_mask_bytes[CURSOR_FILE_MAX];
}

void install_load_assets() {
    struct Item {
        const char* name;
        uint8_t* dst;
        uint32_t size;
        // Null for entries whose size nobody needs; their load result is dropped.
        int32_t* got;
    };
    const Item items[] = {
        {"BTN_DOWN.LZ", install_arrow_down, sizeof install_arrow_down, nullptr},
        {"BTN_UP.LZ", install_arrow_up, sizeof install_arrow_up, nullptr},
        {"SIPKA.CUR", install_cursor_file, sizeof install_cursor_file, &install_cursor_size},
        {"FONT_001.FNT", install_font_file, sizeof install_font_file, &install_font_size},
        {"RAM1ROH.DTA", frame_corner, sizeof frame_corner, nullptr},
        {"RAM1VERT.DTA", frame_edge_v, sizeof frame_edge_v, nullptr},
        {"RAM1HORZ.DTA", frame_edge_h, sizeof frame_edge_h, nullptr},
        {"RAM1PAT.DTA", frame_texture, sizeof frame_texture, nullptr},
        {"BAR.LZ", install_bar, sizeof install_bar, nullptr},
        {"MASK.LZ", install_mask, sizeof install_mask, nullptr},
    };
    for (const Item& it : items) {
        // Every read is bounded by its buffer: an entry larger than its picture is not taken.
        int32_t n = archive_load_entry(INSTALL_ARCHIVE, it.name, it.dst, it.size);
        if (it.got) *it.got = n;
    }
}

// Clears slot 0 first, so a failure does not leave an earlier cursor in use.
bool install_build_cursor() {
    cursor_table[0] = CursorSlot{};
    cursor_highest = 0;
    if (install_cursor_size < 0 || !pointer_check_cursor_file(install_cursor_file, install_cursor_size))
        return false;
    // The file is a width byte, a height byte and then the pixels: 16 x 16 takes 2 + 256 = 258
    // bytes.
    int32_t w = install_cursor_file[0], h = install_cursor_file[1];
    const uint8_t* image = install_cursor_file + 2;
    for (int32_t i = 0; i < w * h; ++i) cursor_mask_bytes[i] = image[i] ? 0x00 : 0xFF;
    // The slot is given pointers into two static buffers, so their contents have to stay while the
    // cursor is in use.
    cursor_table[0] = CursorSlot{image, cursor_mask_bytes, uint16_t(w), uint16_t(h)};
    return true;
}
