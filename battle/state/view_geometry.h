// The war map's view as the battle sets it up: the geometry of the view buffer for
// the screen mode, and the display switches the battle keeps for the view.
//
// The view buffer is work_buffer. Every address field here, like every view-buffer
// address the battle records hold (MapCell.view_offset, the BattleUnit address
// fields, an animation slot's drawn address), is a byte offset from the start of
// work_buffer, so the saved records stay 32-bit; 0 means none.
#pragma once
#include <cstdint>

enum {
    VIEW_CELL_STEP = 80, // width of a cell slot
    VIEW_ROW_STEP = 24,  // pixel rows from one map row to the next
    VIEW_HALF_CELL = 40, // odd rows lie this far left
    VIEW_LEVEL_ROWS = 18,
    VIEW_HEIGHT_LEVELS = 5, // height levels 0x7E..0x82
    VIEW_HEIGHT_BASE = 0x7E,
    VIEW_HEIGHT_MIDDLE = 0x80,
    VIEW_BAR_HEIGHT = 100,
    VIEW_BAR_OVERLAP = 20, // the bottom bar covers this much of the view
    VIEW_BAR_WIDTH = 640,
    VIEW_MARGIN_X = 120, // the screen shows the buffer from this column ...
    VIEW_MARGIN_Y = 96,  // ... and this row on
    VIEW_ROW_OFFSETS = 256,
};

struct ViewGeometry {
    uint32_t view_width;                             // screen width
    uint32_t view_height;                            // screen height - 80
    uint32_t view_cell_step;                         // 80
    uint32_t view_cols;                              // ceil(view_width / 80) + 3
    uint32_t view_rows;                              // (view_height div 48) x 2 + 14
    uint32_t view_pitch;                             // bytes per buffer row: view_cols x 80 + 40
    uint32_t view_half_row_steps[2];                 // 24 x view_pitch each
    uint32_t view_row_pair_step;                     // 48 x view_pitch
    int32_t view_height_offsets[VIEW_HEIGHT_LEVELS]; // +36, +18, 0, -18, -36 rows
    int32_t view_row_offsets[VIEW_ROW_OFFSETS];      // (i - 127) rows: a unit picture's y origin
    uint32_t view_first_slot;                        // 48 x pitch + 40: the window's first cell
    uint32_t view_visible_origin;                    // 96 x pitch + 120: the screen's top-left pixel
    uint32_t view_right_column_address;              // 49 x pitch - 80
    uint32_t view_bottom_pair_addresses[3];          // the last three row pairs of the window
    uint32_t view_scroll_length;                     // (view_rows + 1) x 24 rows
    uint32_t view_scroll_length_short;               // (view_rows - 1) x 24 rows
    uint32_t view_scroll_anchors[6];
    uint32_t view_buffer_end;    // the view buffer's size
    uint32_t view_border_pieces; // CLR_0.ICO pieces along the top border at origin row 0
    uint32_t panel_x;            // the bottom bar's left edge on the screen
    uint32_t panel_y;            // its top row
};
extern ViewGeometry view_geometry;

// The geometry of a war-map screen of width x height pixels over a view buffer of
// buffer_size bytes. view_border_pieces is 9, 11 or 14 for widths 640, 800, 1024
// and keeps the value it had for any other width.
void view_geometry_compute(ViewGeometry* g, uint32_t width, uint32_t height, uint32_t buffer_size);

// Display switches the battle sets and the view reads.
extern uint8_t view_overlay_mode;   // 0 fog only, 1 targets, 2 movement range, other: unshaded
extern uint8_t show_enemy_view;     // shade by the other side's sight
extern uint8_t show_all_units;      // draw the other side's units whether seen or not
extern uint8_t show_enemy_ap_bars;  // their status boxes show their action points
extern uint8_t status_boxes_shown;  // the 28 x 15 status box over every unit
extern uint32_t redraw_moving_only; // only units with a near mark are erased, saved and drawn
extern int32_t selected_group;      // the group framed in the status boxes, -1 none
