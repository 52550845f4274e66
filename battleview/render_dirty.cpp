// The changed-rectangle table and the tests whether a cell lies in the view window.
#include "battleview/render_core.h"

DirtyRect dirty_rects[DIRTY_RECT_CAPACITY];
uint16_t dirty_rect_count = 0;

namespace {

// One axis of a rectangle in the buffer's 16-bit arithmetic: from the buffer to the
// screen (margin off), clipped to [0, limit - 1]. False when nothing is left.
bool clip_axis(int32_t at, int32_t length, int32_t margin, int32_t limit, int32_t* lo, int32_t* hi) {
    int32_t a = int16_t(at - margin);
    int32_t b = int16_t(at - margin + length);
    if (a < 0) a = 0;
    if (b < 0 || b == a || a >= limit) return false;
    if (b > limit - 1) b = limit - 1;
    if (b == a) return false;
    *lo = a;
    *hi = b;
    return true;
}

} // namespace

bool render_add_dirty_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t x0, x1, y0, y1;
    if (!clip_axis(x, w, VIEW_MARGIN_X, int32_t(view_geometry.view_width), &x0, &x1)) return false;
    if (!clip_axis(y, h, VIEW_MARGIN_Y, int32_t(view_geometry.view_height), &y0, &y1)) return false;
    if (dirty_rect_count >= DIRTY_RECT_CAPACITY) {
        // More changes than the table holds: the whole view is presented.
        dirty_rects[0] =
            DirtyRect{0, 0, uint16_t(view_geometry.view_width), uint16_t(view_geometry.view_height)};
        dirty_rect_count = 1;
        return true;
    }
    dirty_rects[dirty_rect_count++] =
        DirtyRect{uint16_t(x0), uint16_t(y0), uint16_t(x1 - x0 + 1), uint16_t(y1 - y0 + 1)};
    return true;
}

bool render_add_dirty_rect_args(int32_t x, int32_t y, int32_t w, int32_t h) {
    return render_add_dirty_rect(x, y, w, h);
}

int32_t view_cell_in_window(int32_t col, int32_t row, int32_t origin_col, int32_t origin_row) {
    uint32_t c = uint32_t(col), r = uint32_t(row);
    uint32_t oc = uint32_t(origin_col), orow = uint32_t(origin_row);
    return c >= oc && c < oc + view_geometry.view_cols && r >= orow && r < orow + view_geometry.view_rows ? 1
                                                                                                          : 0;
}

int32_t view_cell_in_inner_window(int32_t col, int32_t row, int32_t origin_col, int32_t origin_row) {
    int32_t origin = view_cell_at(origin_col, origin_row);
    int32_t level = origin >= 0 ? int32_t(map_cells[origin].height) - VIEW_HEIGHT_BASE
                                : VIEW_HEIGHT_MIDDLE - VIEW_HEIGHT_BASE;
    int64_t h = 2 * int64_t(level) - 4;
    int64_t cols = view_geometry.view_cols, rows = view_geometry.view_rows;
    bool in_cols = col >= int64_t(origin_col) + 2 && col < int64_t(origin_col) + cols - 3 - h;
    bool in_rows = row >= int64_t(origin_row) + 4 && row < int64_t(origin_row) + rows - 8 + h;
    return in_cols && in_rows ? 1 : 0;
}
