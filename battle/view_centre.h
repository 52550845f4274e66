// Where the war map's view window stands: the origin that centres a cell, the cell
// at a window's centre, and an origin that keeps both cells of a move or attack in
// sight. Arithmetic over the view's geometry (view_geometry) and the map's size
// only; the view redraws after the battle adopts a new origin.
//
// An origin (col, row) is the map column and row of the window's first cell. The
// row is always even, and both stay within 0 <= col <= map_width - view_cols - 1
// and 0 <= row <= map_height - view_rows - 2; on a map smaller than the window,
// where the upper bound lies below 0, the origin is 0.
#pragma once
#include <cstdint>

// Turns a cell's column and row into the origin that centres it.
void view_centre_on_cell(int32_t* col, int32_t* row);
// The same; *col_correction and *row_correction get how far the bounds moved the
// origin from the centring one (0 or more).
void view_centre_on_cell_delta(int32_t* col, int32_t* row, int32_t* col_correction, int32_t* row_correction);
// The index of the cell at the centre of the window at this origin.
int32_t view_centre_cell(int32_t origin_col, int32_t origin_row);
// Four rows back from *row, not above the map's first row. The first argument is
// not read.
void view_row_back(int32_t unused, int32_t* row);
// An origin that centres from_cell and, when to_cell lies too far off, moves toward
// it by at most the room that centring leaves, so that both show.
void view_origin_for_move(int32_t from_cell, int32_t to_cell, int32_t* col, int32_t* row);
