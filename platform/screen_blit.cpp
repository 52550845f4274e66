/*
 * Copies, reads, recolours and clears 8-bit rectangles in video memory that is reached through a
 * banked window. The put, get and remap calls go through locked_blit, which takes the drawing lock
 * and clips; walk_rect then hands the visible part to a small operation in contiguous pieces. The
 * selected bank is shared state: a walk sets it once and afterwards only steps forward, so an
 * operation must not switch banks itself. The present calls copy a frame to the other page with
 * their own loop and then flip.
 */
#include "platform/pointer.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

uint8_t colour_remap_table[256];

namespace {

enum class Page { displayed, hidden };

// Filled in only when clip_rect returns true, and then w and h are above zero. After false it is
// left unwritten and must not be read.
struct Clipped {
    int32_t x, y, w, h; // on the screen
    int32_t sx, sy;     // how far into the caller's rectangle the visible part starts
};

// Data-driven sizes must never reach outside the screen (and so outside video memory).
bool clip_rect(int32_t x, int32_t y, int32_t w, int32_t h, Clipped& c) {
    if (w <= 0 || h <= 0) return false;
    // The edges are worked out in 64 bits because x + w could overflow 32. With x = -10 and w = 30
    // on a 640-wide screen, x0 is 0 and x1 is 20, which gives w = 20 and sx = 10.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t(x) + w, screen_width);
    int64_t y1 = std::min<int64_t>(int64_t(y) + h, screen_height);
    if (x0 >= x1 || y0 >= y1) return false;
    c = Clipped{int32_t(x0),      int32_t(y0),     int32_t(x1 - x0),
                int32_t(y1 - y0), int32_t(x0 - x), int32_t(y0 - y)};
    return true;
}

// Walks a screen rectangle through the banked window: op(window bytes, count,
// column in the rectangle, row) once per piece, two pieces where a row crosses
// a 64 KB boundary. Rows are row_step screen rows apart.
template <class Op>
void walk_rect(Page page, bool read, int32_t x, int32_t y, int32_t w, int32_t h, int32_t row_step, Op op) {
    // One byte per pixel, rows screen_width apart. The rectangle must already be clipped: a
    // negative x or y would become a huge unsigned offset.
    uint32_t offset = uint32_t(y) * uint32_t(screen_width) + uint32_t(x);
    uint32_t off =
        page == Page::displayed ? screen_set_bank_for_offset(offset) : screen_set_bank_other_page(offset);
    uint8_t* win = read ? screen_read_ptr() : screen_write_ptr();
    if (!win) return;
    uint32_t stride = uint32_t(screen_width) * uint32_t(row_step);
    for (int32_t r = 0; r < h; ++r) {
        bool split = false;
        // On a 640-wide screen row 102 starts at offset 65280, with 256 bytes of the window left.
        // A full row is then handled as 256 bytes here and 384 at the start of the next bank. A
        // row that ends exactly on the boundary counts as fitting.
        if (off + uint32_t(w) <= SCREEN_WINDOW_SIZE) {
            op(win + off, uint32_t(w), 0, r);
        } else {
            uint32_t first = SCREEN_WINDOW_SIZE - off;
            op(win + off, first, 0, r);
            screen_next_bank();
            win = read ? screen_read_ptr() : screen_write_ptr();
            op(win, uint32_t(w) - first, int32_t(first), r);
            split = true;
        }
        if (r + 1 == h) break; // the bank after the last row is left alone
        off += stride;
        // A split row has already moved to the next bank, and a second step would skip 64 KB. A
        // narrow row can fit while the next one starts past the boundary: 200 bytes at 65280 fit,
        // but the next row comes to 65920, so the bank advances here and off becomes 384.
        if (off >= SCREEN_WINDOW_SIZE) {
            off -= SCREEN_WINDOW_SIZE;
            if (!split) {
                screen_next_bank();
                win = read ? screen_read_ptr() : screen_write_ptr();
            }
        }
    }
}

bool cursor_touches(const Clipped& c) {
    uint16_t cx, cy, cw, ch;
    pointer_get_drawn_rect(&cx, &cy, &cw, &ch);
    return screen_cursor_overlaps(c.x, c.y, c.w, c.h, cx, cy, cw, ch);
}

// The put family's frame: the drawing lock around everything, the cursor off
// only when the rectangle touches it.
template <class Body> void locked_blit(int32_t x, int32_t y, int32_t w, int32_t h, Body body) {
    pointer_lock_redraw();
    Clipped c;
    if (clip_rect(x, y, w, h, c)) {
        // Remembers whether this call hid the cursor, so that pointer_show is called only to match
        // a pointer_hide.
        bool cursor_hidden = false;
        if (cursor_touches(c)) {
            pointer_hide();
            cursor_hidden = true;
        }
        body(c);
        if (cursor_hidden) pointer_show();
    }
    pointer_unlock_redraw();
}

void put(Page page, bool masked, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src,
         int32_t pitch) {
    locked_blit(x, y, w, h, [&](const Clipped& c) {
        // Skips the source rows and columns that were clipped away, so base is the source of the
        // top-left visible pixel.
        const uint8_t* base = src + int64_t(c.sy) * pitch + c.sx;
        walk_rect(page, false, c.x, c.y, c.w, c.h, 1,
                  [&](uint8_t* dst, uint32_t n, int32_t col, int32_t row) {
                      const uint8_t* s = base + int64_t(row) * pitch + col;
                      if (!masked) {
                          std::memcpy(dst, s, n);
                          return;
                      }
                      // Source value 0 is transparent: the screen keeps its pixel there.
                      for (uint32_t i = 0; i < n; ++i)
                          if (s[i]) dst[i] = s[i];
                  });
    });
}

// row_width is both the distance between screen rows and the limit on the copied width. The page
// is flipped even when there was nothing to copy.
void present(int32_t row_width, int32_t max_rows, const uint8_t* src, int32_t width, int32_t rows,
             int32_t pitch) {
    pointer_lock_redraw();
    // Clamped first, then rounded down to a multiple of 4: a width of 639 copies 636 bytes a row,
    // and the columns to the right keep what the page held.
    uint32_t w = uint32_t(std::clamp(width, 0, row_width)) & ~3u;
    rows = std::clamp(rows, 0, max_rows);
    if (w > 0 && rows > 0) {
        uint32_t off = screen_set_bank_other_page(0);
        uint8_t* win = screen_write_ptr();
        for (int32_t r = 0; r < rows && win; ++r) {
            const uint8_t* s = src + int64_t(r) * pitch;
            bool split = false;
            if (off + w <= SCREEN_WINDOW_SIZE) {
                std::memcpy(win + off, s, w);
            } else {
                uint32_t first = SCREEN_WINDOW_SIZE - off;
                std::memcpy(win + off, s, first);
                screen_next_bank_window_a();
                win = screen_write_ptr();
                std::memcpy(win, s + first, w - first);
                split = true;
            }
            if (r + 1 == rows) break;
            off += uint32_t(row_width);
            if (off >= SCREEN_WINDOW_SIZE) {
                off -= SCREEN_WINDOW_SIZE;
                // As in walk_rect, a row that was split has already switched the bank.
                if (!split) {
                    screen_next_bank_window_a();
                    win = screen_write_ptr();
                }
            }
        }
    }
    pointer_unlock_redraw();
    screen_flip_page();
}

} // namespace

// Moves the left and top edges out by the cursor's size, then tests only the cursor's corner. With
// x = 100, width = 50 and cw = 16, a cx from 84 to 149 counts. Near the screen's edge the moved
// edge stops at 0, since the unsigned subtraction would otherwise wrap.
bool screen_cursor_overlaps(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t cx, uint16_t cy,
                            uint16_t cw, uint16_t ch) {
    uint16_t x16 = uint16_t(x), y16 = uint16_t(y);
    uint16_t left = x16 > cw ? uint16_t(x16 - cw) : 0;
    uint16_t top = y16 > ch ? uint16_t(y16 - ch) : 0;
    uint16_t right = uint16_t(x + width), bottom = uint16_t(y + height);
    return left <= cx && cx < right && top <= cy && cy < bottom;
}

void screen_put_rect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch) {
    put(Page::displayed, false, x, y, w, h, src, pitch);
}

void screen_put_rect_masked(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch) {
    put(Page::displayed, true, x, y, w, h, src, pitch);
}

void screen_put_rect_hidden(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch) {
    put(Page::hidden, false, x, y, w, h, src, pitch);
}

void screen_put_rect_hidden_masked(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src,
                                   int32_t pitch) {
    put(Page::hidden, true, x, y, w, h, src, pitch);
}

void screen_get_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* dst) {
    locked_blit(x, y, w, h, [&](const Clipped& c) {
        walk_rect(Page::displayed, true, c.x, c.y, c.w, c.h, 1,
                  [&](uint8_t* win, uint32_t n, int32_t col, int32_t row) {
                      // dst is laid out for the whole unclipped rectangle, w bytes a row. Pixels
                      // off the screen are skipped, and their bytes in dst stay as they were.
                      std::memcpy(dst + int64_t(row + c.sy) * w + c.sx + col, win, n);
                  });
    });
}

void screen_remap_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    locked_blit(x, y, w, h, [&](const Clipped& c) {
        walk_rect(Page::displayed, false, c.x, c.y, c.w, c.h, 1,
                  [&](uint8_t* win, uint32_t n, int32_t, int32_t) {
                      // Replaces pixels in place, so overlapping calls apply the table twice where
                      // they meet.
                      for (uint32_t i = 0; i < n; ++i) win[i] = colour_remap_table[win[i]];
                  });
    });
}

void screen_clear() {
    pointer_lock_redraw();
    pointer_hide();
    if (screen_width > 0 && screen_height > 0)
        walk_rect(Page::displayed, false, 0, 0, screen_width, screen_height, 1,
                  [](uint8_t* win, uint32_t n, int32_t, int32_t) { std::memset(win, 0, n); });
    pointer_show();
    pointer_unlock_redraw();
}

// Doubles each source pixel across, and puts source rows two screen rows apart; the rows in
// between are not written.
void screen_put_rect_doubled(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch) {
    if (w <= 0 || h <= 0) return;
    int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + 2 * int64_t(w), screen_width);
    // First source row whose screen row is not negative: y = -3 gives 2, drawn at row 1, and y =
    // -4 gives 2, drawn at row 0.
    int64_t r0 = y < 0 ? (int64_t(-y) + 1) / 2 : 0;
    // One past the last source row that lands on the screen. With a height of 480 and y = 470 this
    // is at most 5, for rows 470 to 478.
    int64_t r1 = std::min<int64_t>(h, (int64_t(screen_height) - 1 - y) / 2 + 1);
    // The test on y is needed because the division above rounds toward zero: y equal to
    // screen_height would still yield one row.
    if (x0 >= x1 || r0 >= r1 || int64_t(y) >= screen_height) return;
    int64_t skip = x0 - x; // destination columns left of the screen
    walk_rect(Page::displayed, false, int32_t(x0), int32_t(y + 2 * r0), int32_t(x1 - x0), int32_t(r1 - r0), 2,
              [&](uint8_t* win, uint32_t n, int32_t col, int32_t row) {
                  const uint8_t* s = src + (r0 + row) * int64_t(pitch);
                  // Halving the unclipped column keeps pixel pairs aligned. With x = -3, skip is
                  // 3, so the first visible column shows source pixel 1 and the next two show
                  // pixel 2.
                  for (uint32_t i = 0; i < n; ++i) win[i] = s[(skip + col + i) / 2];
              });
}

void screen_present_640(const uint8_t* src, int32_t width, int32_t rows, int32_t pitch) {
    present(640, 480, src, width, rows, pitch);
}
void screen_present_800(const uint8_t* src, int32_t width, int32_t rows, int32_t pitch) {
    present(800, 600, src, width, rows, pitch);
}
void screen_present_1024(const uint8_t* src, int32_t width, int32_t rows, int32_t pitch) {
    present(1024, 768, src, width, rows, pitch);
}
