#include "battle/view_centre.h"

#include "battle/state/records.h"
#include "battle/state/view_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rows from a window's first row to its centre row: the view's height in row pairs,
// and one more.
int32_t centre_rows() {
    return int32_t(view_geometry.view_height / 48) + 1;
}
int32_t centre_cols() {
    return (int32_t(view_geometry.view_cols) - 1) / 2;
}
int32_t max_origin_col() {
    return map_width - int32_t(view_geometry.view_cols) - 1;
}
int32_t max_origin_row() {
    return map_height - int32_t(view_geometry.view_rows) - 2;
}

// From below to 0, then from above to the bound; an origin still below 0 (a map
// smaller than the window) would start the window before the map's first cell.
int32_t clamp_origin(int32_t v, int32_t upper) {
    v = std::max(v, 0);
    v = std::min(v, upper);
    return std::max(v, 0);
}

int32_t make_even(int32_t row) {
    return (row & 1) != 0 ? row + 1 : row;
}

} // namespace

void view_centre_on_cell_delta(int32_t* col, int32_t* row, int32_t* col_correction, int32_t* row_correction) {
    int32_t c = *col - centre_cols();
    int32_t r = make_even(*row - centre_rows());
    *col = clamp_origin(c, max_origin_col());
    *row = clamp_origin(r, max_origin_row());
    *col_correction = std::abs(*col - c);
    *row_correction = std::abs(*row - r);
}

void view_centre_on_cell(int32_t* col, int32_t* row) {
    int32_t dc, dr;
    view_centre_on_cell_delta(col, row, &dc, &dr);
}

int32_t view_centre_cell(int32_t origin_col, int32_t origin_row) {
    return origin_col + centre_cols() + (origin_row + centre_rows()) * map_width;
}

void view_row_back(int32_t, int32_t* row) {
    *row = std::max(*row - 4, 0);
}

void view_origin_for_move(int32_t from_cell, int32_t to_cell, int32_t* col, int32_t* row) {
    const int32_t w = map_width > 0 ? map_width : 1;
    const int32_t from_col = from_cell % w, from_row = from_cell / w;
    const int32_t to_col = to_cell % w, to_row = to_cell / w;
    int32_t c = from_col, r = from_row, dc, dr;
    view_centre_on_cell_delta(&c, &r, &dc, &dr);
    if (from_cell != to_cell) {
        // Room between the centred cell and the window's inner edge, less what the
        // bounds already moved.
        const int32_t room_cols = std::max(0, centre_cols() - 3 - dc);
        const int32_t room_rows = std::max(0, centre_rows() - 3 - dr);
        const int32_t d_rows = std::abs(to_row - from_row);
        if (d_rows > room_rows) r += (to_row > from_row ? 1 : -1) * std::min(d_rows - room_rows, room_rows);
        const int32_t d_cols = std::abs(to_col - from_col);
        if (d_cols > room_cols) c += (to_col > from_col ? 1 : -1) * std::min(d_cols - room_cols, room_cols);
    }
    *col = clamp_origin(c, max_origin_col());
    *row = clamp_origin(make_even(r), max_origin_row());
}
