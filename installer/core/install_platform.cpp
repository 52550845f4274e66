/*
 * Fits the platform's archive, palette, screen and keyboard routines to the installer. Drawing and
 * reading back share one walker, which splits a rectangle into runs that stay inside a video bank
 * and hands them to a callback. Key reading joins prefixed bytes from the queue into single codes,
 * which the path editor compares with its KEY_ constants.
 */
#include "installer/core/install_platform.h"

#include "host/vesa.h"
#include "platform/archive.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

enum : int32_t { GREY_DELETE_SCAN = 0x53 };

void install_use_own_archive_reader() {
    archive_configure(INSTALL_ARCHIVE_MAX_ENTRIES, false);
}

void install_use_plain_palette() {
    palette_set_identity_gamma();
}

namespace {

// Visits a screen rectangle of the displayed page through the banked window, one
// call per run of bytes that lies inside one bank.
template <class Op> void walk_screen(int32_t x, int32_t y, int32_t w, int32_t h, Op op) {
    for (int32_t r = 0; r < h; ++r) {
        uint32_t offset = uint32_t(y + r) * uint32_t(screen_width) + uint32_t(x);
        int32_t done = 0;
        while (done < w) {
            uint32_t in_bank = screen_set_bank_for_offset(offset + uint32_t(done));
            // With a 640-pixel screen and 65536-byte banks, row 102 starts at 65280: the first run
            // is 256 bytes, the next 384 from the following bank.
            int32_t n = std::min<int32_t>(w - done, int32_t(SCREEN_WINDOW_SIZE - in_bank));
            op(in_bank, n, done, r);
            done += n;
        }
    }
}

} // namespace

void install_blit_rect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch) {
    int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    int32_t x1 = std::min(x + w, screen_width), y1 = std::min(y + h, screen_height);
    if (w <= 0 || h <= 0 || x0 >= x1 || y0 >= y1) return;
    // Skips the source rows and columns that were clipped: with x at -5, copying starts at source
    // column 5.
    const uint8_t* base = src + int64_t(y0 - y) * pitch + (x0 - x);
    walk_screen(x0, y0, x1 - x0, y1 - y0, [&](uint32_t at, int32_t n, int32_t col, int32_t row) {
        uint8_t* win = screen_write_ptr();
        if (!win) return;
        const uint8_t* s = base + int64_t(row) * pitch + col;
        for (int32_t i = 0; i < n; ++i)
            if (s[i]) win[at + uint32_t(i)] = s[i];
    });
}

void install_draw_box_background(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* dst) {
    if (w <= 0 || h <= 0) return;
    pointer_lock_redraw();
    uint16_t cx, cy, cw, ch;
    pointer_get_drawn_rect(&cx, &cy, &cw, &ch);
    // A cursor over the rectangle would be read into dst as part of the picture. It is shown again
    // below only if it was hidden here, which keeps the show count balanced.
    bool hidden = pointer_show_count > 0 && screen_cursor_overlaps(x, y, w, h, cx, cy, cw, ch);
    if (hidden) pointer_hide();
    walk_screen(x, y, w, h, [&](uint32_t at, int32_t n, int32_t col, int32_t row) {
        const uint8_t* win = host_vga_window(SCREEN_WRITE_WINDOW);
        if (win) std::memcpy(dst + int64_t(row) * w + col, win + at, size_t(n));
    });
    if (hidden) pointer_show();
    pointer_unlock_redraw();
}

int32_t install_read_key() {
    if (key_queue_count() == 0) return INSTALL_KEY_NONE;
    int32_t first = key_queue_pop();
    if (first == 0xF0) {
        // The byte after F0h belongs to it; left in the queue, it would be read as a key of its
        // own.
        key_queue_pop();
        return INSTALL_KEY_DROPPED;
    }
    if (first == 0 || first == 0xE0) {
        int32_t scan = key_queue_pop();
        if (first == 0xE0 && scan == GREY_DELETE_SCAN) return INSTALL_KEY_DROPPED;
        // E0h 48h gives 4800h, which is KEY_UP; 00h 53h gives 5300h, KEY_DELETE.
        return scan * 256;
    }
    return first;
}
