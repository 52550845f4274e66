// The war map's renderer: map cells drawn into the view buffer (work_buffer) with
// their height, fog-of-war or overlay shading, the hover highlight and the cell
// object; the painter's draw list that puts units, animations and tall objects in
// depth order over the terrain; the changed-rectangle table; the window tests.
//
// The view buffer holds a window of view_cols x view_rows cells from the origin
// (origin row always even). Window cell (c, r) has its slot at buffer x = 40 + 80 c
// (40 less on odd rows), y = 48 + 24 r; the screen shows the buffer from x 120,
// y 96 on, so the first column, the first two rows and what lies beyond the
// screen's right and bottom edges are margin for tall pictures. Every address here
// is a byte offset into work_buffer (view_geometry.h); 0 is none. A cell's recorded
// address is its slot raised by its height level and its tile's first row: units
// and objects stand on it.
//
// A picture is drawn only when its whole extent (its first and last rows, its
// widest row) lies inside the view buffer, so no margin needs to be trusted.
#pragma once
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"

#include <cstdint>

enum {
    DRAW_LIST_CAPACITY = 2048,
    DIRTY_RECT_CAPACITY = 100,
    SHADE_TABLE_SIZE = 256,
    AIR_UNIT_RISE = 120, // rows an air unit's anchor lies above its cell's
};

// Draw-list kinds, drawn in this order on one cell: 9, 8, 4, 2.
enum DrawKind : uint8_t {
    DRAW_SLOT = 2,         // an animation slot
    DRAW_UNIT = 4,         // a battle unit
    DRAW_OBJECT = 8,       // a cell object drawn whole
    DRAW_OBJECT_ABOVE = 9, // a cell object drawn only above its anchor row
};

struct DrawListEntry {
    uint8_t kind;  // DrawKind
    uint16_t cell; // the map cell the entry stands on: the sort key
    uint16_t item; // unit slot, animation slot, or the cell itself for objects
};
extern DrawListEntry draw_list[DRAW_LIST_CAPACITY];
extern uint16_t draw_list_count;

// Screen rectangles changed this frame, already clipped; the presenter copies them
// to the screen and empties the table.
struct DirtyRect {
    uint16_t x, y, w, h;
};
extern DirtyRect dirty_rects[DIRTY_RECT_CAPACITY];
extern uint16_t dirty_rect_count;

// The shading tables of the map's palette: explored but not seen now, never
// explored, explored outside the mission area, target marks, movement range with
// an attack still possible, movement range only.
extern uint8_t shade_dark[SHADE_TABLE_SIZE];
extern uint8_t shade_unexplored[SHADE_TABLE_SIZE];
extern uint8_t shade_darker[SHADE_TABLE_SIZE];
extern uint8_t shade_red[SHADE_TABLE_SIZE];
extern uint8_t shade_blue[SHADE_TABLE_SIZE];
extern uint8_t shade_dark_blue[SHADE_TABLE_SIZE];

// While render_highlight_cell redraws a cell: the tile goes to highlight_target
// instead of its computed address, and with highlight_mode set the shape's
// highlight overlay is laid over it. Both 0 otherwise.
extern uint8_t highlight_mode;
extern uint32_t highlight_target;

// Pixel height of each shape class 1-13: the rectangle of a redrawn cell.
extern const uint8_t shape_heights[MAP_SHAPE_COUNT];

// ---- cells ----

// One cell at its slot address: the tile raised by its height level, shaded by
// sight or overlay, the recorded address for the cell and its occupants (whose
// drawn marks are cleared), the hover highlight, the object.
void render_draw_cell(int32_t cell, int32_t slot_address);
// The whole window from its first cell: view_rows rows of view_cols cells.
void render_draw_view_cells(int32_t first_cell, int32_t slot_address);
// Two rows of view_cols cells, the second 24 rows lower and 40 pixels left.
void render_draw_view_row_pair(int32_t first_cell, int32_t slot_address);
// view_rows cells down one map column.
void render_draw_cell_column(int32_t first_cell, int32_t slot_address);
// The cells of the row above the window that lie at the lowest level: their
// tiles reach down into the window.
void render_draw_low_cells_row(int32_t first_cell, int32_t slot_address);
// Redraws a cell in place, with (mode 1) or without (mode 0) the hover highlight,
// and has the units in front of it saved and drawn again.
void render_highlight_cell(int32_t cell, int32_t origin_col, int32_t origin_row, int32_t mode);

// ---- pictures ----

// The shading of a picture on a cell of the given light (sight counter) and marks:
// null for none, else the table to map every pixel through.
const uint8_t* render_select_shading(uint32_t light, uint8_t marks);
// A masked-run frame with its first row at address + y offset x pitch: whole, or
// (above_anchor) only its rows above the anchor row; shaded by light and marks.
void render_draw_masked_frame(const uint8_t* frame, int32_t address, bool above_anchor, uint32_t light,
                              uint8_t marks);
// A run-length frame (ByteRunFrame) with its first row at address: shaded by light
// and marks when shade is set, else plain.
void render_draw_byte_run_frame(const uint8_t* frame, int32_t address, bool shade, uint32_t light,
                                uint8_t marks);

// Pictures of the map's stores are shaded once per table and kept; a new map's
// set-up forgets the copies (view_load_shade_tables does).
void render_forget_shaded_copies();

// ---- the draw list ----

// Queues the tall objects that must be drawn again in front of something on the
// cell: the cell's own and, transitively, those of the cells in front of it.
// Kind 8 draws them whole; kind 9 (objects of class 0x9000 only) above their anchor.
void render_queue_occluders(uint8_t kind, int32_t cell, int32_t origin_col, int32_t origin_row);
// The same by column and row; cells outside the map or the window are skipped.
void render_queue_occluders_at(uint8_t kind, int32_t col, int32_t row, int32_t origin_col,
                               int32_t origin_row);
// Kind 8 for view_rows cells down a column, or for two rows of view_cols cells.
void render_queue_column_occluders(int32_t first_cell, int32_t origin_col, int32_t origin_row);
void render_queue_rows_occluders(int32_t first_cell, int32_t origin_col, int32_t origin_row);
// Appends an entry; false (logged once a frame) when the list is full.
bool render_append_draw_entry(uint8_t kind, uint16_t cell, uint16_t item);
// The index of the object entry (kind 8 or 9) of the cell, -1 when there is none.
int32_t render_find_draw_entry(uint16_t cell);
// Sorts the draw list by cell, then 9, 8, 4, 2, a flying unit after the other unit
// of its cell, draws every entry and empties the list.
void render_draw_sorted();
void render_sort_draw_list();
void render_draw_object(int32_t cell);
void render_draw_object_clipped(int32_t cell);

// ---- changed rectangles ----

// A rectangle of the view buffer as a screen rectangle, clipped to the view; false
// when nothing of it is visible (nothing is stored). A full table becomes one
// rectangle of the whole view.
bool render_add_dirty_rect(int32_t x, int32_t y, int32_t w, int32_t h);
bool render_add_dirty_rect_args(int32_t x, int32_t y, int32_t w, int32_t h);

// ---- window tests ----

int32_t view_cell_in_window(int32_t col, int32_t row, int32_t origin_col, int32_t origin_row);
// The inner window in which a selected unit needs no re-centring; the height level
// of the origin cell widens or narrows it.
int32_t view_cell_in_inner_window(int32_t col, int32_t row, int32_t origin_col, int32_t origin_row);

// ---- helpers shared by the renderer's parts ----

// An address of the view buffer as a signed offset (a stored negative wraps).
inline int64_t view_address(uint32_t stored) {
    return int64_t(int32_t(stored));
}
// True when the bytes [first, first + (rows - 1) x pitch + widest) lie inside the
// view buffer, first above 0.
bool view_extent_inside(int64_t first, uint32_t rows, uint32_t widest);
// The buffer's usable size: the geometry's end, never past work_buffer.
uint32_t view_buffer_limit();
// A unit reference of a cell (slot + 1) that names a slot.
bool unit_ref_ok(uint8_t ref);
// The cell index of (col, row), -1 outside the map.
int32_t view_cell_at(int32_t col, int32_t row);
// Starts a frame's log marks afresh (the draw list's full mark).
void render_reset_frame_marks();
// Faults of the data that are logged once, not in every frame: true the first time.
enum RenderFault { FAULT_UNIT_SAVE, FAULT_SLOT_SAVE, RENDER_FAULTS };
bool render_fault_first(RenderFault fault);
// Logs them again from now on (a new battle).
void render_reset_fault_log();
