// Battle units over the terrain of the view buffer. Before anything moves, every
// drawn unit puts back the background it covered (its picture, its status box, a
// flying unit's dotted height line); after the frame's changes the backgrounds
// under the new places are saved and the pictures drawn again through the draw
// list. A unit's drawn mark (bg_saved) says its saved background is valid; its
// status mark (status_saved) the same for the status box.
//
// The background save: a 16-bit row count, then per row the 16-bit x skip, the
// 16-bit dword count and those dwords of the view, at most 4800 bytes; a picture
// whose save would be larger is not drawn. Addresses are offsets into work_buffer:
// picture_address where the save was taken, drawn_address/drawn_rows the place as
// it was last erased.
#pragma once
#include <cstdint>

enum {
    UNIT_BACKGROUND_SIZE = 4800,
    STATUS_BOX_WIDTH = 28,
    STATUS_BOX_HEIGHT = 15,
    STATUS_BOX_RISE = 8, // rows the box lies above the picture's first row
    STATUS_BOX_INDENT = 26,
    HEIGHT_LINE_ROWS = 120, // the dotted line of a flying unit: one pixel every 4 rows
    HEIGHT_LINE_PIXELS = 30,
    HEIGHT_LINE_COLOUR = 0xE7,
};

// Sets or clears the in-view bit of every unit in use: other-side units only when
// shown, seen or spotted; units in the window's edge band lose their drawn mark.
void view_mark_units_in_view(int32_t origin_col, int32_t origin_row);
// Puts back every drawn unit's background (a flying unit without one loses only its
// height line).
void render_erase_units();
// Saves the background under every unit in view that needs it anew.
void render_save_units_bg();
// Queues every unit in view with the tall objects in front of it.
void render_queue_units(int32_t origin_col, int32_t origin_row);
// Draws one unit (called from the draw list): height line, picture with shadows,
// status box.
void render_draw_unit(int32_t slot);
// Rows above the unit's cell where the selection arrow goes.
int32_t render_unit_top_margin(int32_t slot);
void render_erase_unit(int32_t slot);
void render_save_unit_bg(int32_t slot);
// Queues the cell's occluders and marks the rectangle a redraw of its area covers.
void render_redraw_cell_area(int32_t cell, int32_t origin_col, int32_t origin_row);
void view_clear_cell_unit_mark(int32_t cell);
void render_mark_cell_units(int32_t cell);
// colour_remap_table := the dark shade applied twice: shadows and status boxes.
void render_build_dark_remap();

// The steps inside them, for callers that handle one unit.
void render_erase_unit_sprite(int32_t slot);
void render_erase_height_line(int32_t slot);
void render_save_unit_area(int32_t slot);
void render_draw_unit_status(int32_t slot);
void render_draw_height_line(int32_t slot);
