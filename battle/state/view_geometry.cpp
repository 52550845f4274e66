/*
 * Derives the buffer layout of the war map from the screen size, and holds the view's display
 * switches. The order matters: columns give the pitch, and nearly every later offset is a row
 * count times that pitch.
 */
#include "battle/state/view_geometry.h"

ViewGeometry view_geometry;

uint8_t view_overlay_mode = 0;
uint8_t show_enemy_view = 0;
uint8_t show_all_units = 0;
uint8_t show_enemy_ap_bars = 0;
uint8_t status_boxes_shown = 0;
uint32_t redraw_moving_only = 0;
int32_t selected_group = -1;

void view_geometry_compute(ViewGeometry* g, uint32_t width, uint32_t height, uint32_t buffer_size) {
    const uint32_t step = VIEW_CELL_STEP;
    g->view_width = width;
    // The height must be at least 80, because below that the unsigned result wraps to a huge
    // value.
    g->view_height = height - VIEW_BAR_HEIGHT + VIEW_BAR_OVERLAP;
    g->view_cell_step = step;
    // Rounds up to whole cells and adds three: 640 gives 8 + 3 = 11, 1024 gives 13 + 3 = 16.
    g->view_cols = (width + step - 1) / step + 3;
    g->view_rows = (g->view_height / 48) * 2 + 14;
    uint32_t p = g->view_cols * step + VIEW_HALF_CELL;
    g->view_pitch = p;
    g->view_half_row_steps[0] = g->view_half_row_steps[1] = VIEW_ROW_STEP * p;
    g->view_row_pair_step = 2 * VIEW_ROW_STEP * p;
    for (int i = 0; i < VIEW_HEIGHT_LEVELS; ++i) g->view_height_offsets[i] = (36 - 18 * i) * int32_t(p);
    for (int i = 0; i < VIEW_ROW_OFFSETS; ++i) g->view_row_offsets[i] = (i - 127) * int32_t(p);
    g->view_first_slot = 48 * p + VIEW_HALF_CELL;
    g->view_visible_origin = VIEW_MARGIN_Y * p + VIEW_MARGIN_X;
    g->view_right_column_address = 49 * p - step;
    // With 30 view rows the pairs start at pixel rows 624, 672 and 720.
    for (uint32_t k = 0; k < 3; ++k)
        g->view_bottom_pair_addresses[k] = (g->view_rows / 2 - 2 + k) * 48 * p + 40;
    g->view_scroll_length = ((g->view_rows + 1) * 48 / 2) * p;
    g->view_scroll_length_short = ((g->view_rows - 1) * 48 / 2) * p;
    g->view_scroll_anchors[0] = g->view_scroll_length;
    g->view_scroll_anchors[1] = g->view_scroll_length - step;
    g->view_scroll_anchors[2] = 48 * p;
    g->view_scroll_anchors[3] = 48 * p + step;
    g->view_scroll_anchors[4] = g->view_scroll_length_short;
    g->view_scroll_anchors[5] = g->view_scroll_length_short - step;
    g->view_buffer_end = buffer_size;
    if (width == 640) g->view_border_pieces = 9;
    if (width == 800) g->view_border_pieces = 11;
    if (width == 1024) g->view_border_pieces = 14;
    // The width test keeps the unsigned subtraction from wrapping on a narrow screen; a width of
    // 800 gives 80.
    g->panel_x = width > VIEW_BAR_WIDTH ? (width - VIEW_BAR_WIDTH) / 2 : 0;
    g->panel_y = height > VIEW_BAR_HEIGHT ? height - VIEW_BAR_HEIGHT : 0;
}
