// Map cells into the view buffer: one cell, the window, its row pairs and columns,
// the low row above the window, and a cell redrawn in place with its highlight.
#include "battleview/render_core.h"
#include "battleview/render_pictures.h"

#include "gamedata/loaders.h"
#include "platform/buffers.h"
#include "platform/lzw.h"

#include <cstring>

// Draws map cells into the view buffer, and as a side effect tells the rest of the renderer where
// each cell lies. The window, row-pair, column and low-row calls turn a first cell and a slot
// address into single render_draw_cell calls, which paint tile, optional overlay and object in
// that order. Each drawn cell records its address in view_offset and in its units. highlight_mode
// and highlight_target are shared state that redirects render_draw_cell to one fixed address, so
// they must be zero whenever more than one cell is drawn.
uint8_t highlight_mode = 0;
uint32_t highlight_target = 0;

// Indexed by shape - 1 and used for the height of a highlighted cell's dirty rectangle: shape 7
// takes 30, plus 4 for the margins.
const uint8_t shape_heights[MAP_SHAPE_COUNT] = {48, 66, 64, 66, 48, 48, 30, 30, 30, 30, 48, 48, 66};

namespace {

// Object classes from the first to the last value, both included, get no overlay: 0x2000 is
// skipped, 0x4000 is allowed.
enum : uint16_t { HIGHLIGHT_SKIP_FIRST = 0x1000, HIGHLIGHT_SKIP_LAST = 0x3000 };
enum : uint32_t { HIGHLIGHT_LIGHT = 1 }; // unshaded in the fog-only mode

const uint8_t* tile_of(const MapCell& c) {
    return int32_t(c.tile) < tile_frame_count ? tile_frames[c.tile] : nullptr;
}

// The shape's overlay, unpacked into the scratch area; null when it is missing or
// does not unpack to a sound frame.
const uint8_t* unpack_highlight(uint8_t shape) {
    if (shape < 1 || shape > SHAPE_HIGHLIGHT_COUNT) return nullptr;
    const uint8_t* packed = shape_highlights[shape - 1];
    if (!packed) return nullptr;
    int32_t n = lzw_unpack(packed, shape_highlight_sizes[shape - 1], scratch_buffer, SCRATCH_BUFFER_SIZE);
    uint32_t used;
    // Rows that run past the unpacked bytes would be drawn from beyond them.
    if (n <= 0 || !map_check_masked_frame(scratch_buffer, uint32_t(n), &used)) return nullptr;
    return scratch_buffer;
}

// Fresh terrain has replaced the pixels around the units, so their saved backgrounds are dropped;
// putting one back would paint old terrain. An air unit's address lies AIR_UNIT_RISE rows higher
// than the cell's.
void place_occupants(const MapCell& c, int64_t address) {
    if (unit_ref_ok(c.ground_unit)) {
        BattleUnit& u = battle_units[c.ground_unit - 1];
        u.cell_address = uint32_t(address);
        u.bg_saved = 0;
    }
    if (unit_ref_ok(c.air_unit)) {
        BattleUnit& u = battle_units[c.air_unit - 1];
        u.cell_address = uint32_t(address - int64_t(AIR_UNIT_RISE) * view_geometry.view_pitch);
        u.bg_saved = 0;
    }
}

bool highlight_allowed(const MapCell& c) {
    uint16_t cls = c.object & OBJECT_CLASS_MASK;
    bool explored = (c.marks & CELL_EXPLORED) && !(c.marks & CELL_BORDER);
    return explored && (cls < HIGHLIGHT_SKIP_FIRST || cls > HIGHLIGHT_SKIP_LAST);
}

void clear_highlight() {
    highlight_mode = 0;
    highlight_target = 0;
}

// One row of cols cells from (col, row) on.
void draw_row(int32_t col, int32_t row, int32_t cols, int64_t slot, bool lowest_only) {
    if (row < 0 || row >= map_height) return;
    for (int32_t c = 0; c < cols; ++c) {
        int32_t cell = view_cell_at(col + c, row);
        // A column off the map is skipped but keeps its place, so the remaining cells still land
        // in their own slots.
        if (cell < 0) continue;
        if (lowest_only && map_cells[cell].height != VIEW_HEIGHT_BASE) continue;
        render_draw_cell(cell, int32_t(slot + int64_t(VIEW_CELL_STEP) * c));
    }
}

// Row 3 lies three row steps down and half a cell left. The parity is that of r, not of the map
// row, so it matches the neighbour arithmetic elsewhere when the first cell is in an even map row.
int64_t row_slot(int64_t slot, int32_t r) {
    int64_t down = int64_t(VIEW_ROW_STEP) * view_geometry.view_pitch * r;
    return slot + down - ((r & 1) ? VIEW_HALF_CELL : 0);
}

// Writes the outputs only on success; the width test also prevents a division by zero.
bool split_cell(int32_t cell, int32_t* col, int32_t* row) {
    if (map_width <= 0 || cell < 0 || cell >= map_width * map_height) return false;
    *col = cell % map_width;
    *row = cell / map_width;
    return true;
}

} // namespace

bool unit_ref_ok(uint8_t ref) {
    return ref >= 1 && ref <= BATTLE_UNIT_SLOTS;
}

// Both coordinates are checked because row * map_width + col would otherwise turn column -1 into
// the last cell of the row above.
int32_t view_cell_at(int32_t col, int32_t row) {
    if (col < 0 || row < 0 || col >= map_width || row >= map_height) return -1;
    return row * map_width + col;
}

void render_draw_cell(int32_t cell, int32_t slot_address) {
    if (cell < 0 || cell >= map_width * map_height) return;
    MapCell& c = map_cells[cell];
    int32_t level = int32_t(c.height) - VIEW_HEIGHT_BASE;
    const uint8_t* tile = tile_of(c);
    // A level or tile outside its table has no place to be drawn at.
    if (level < 0 || level >= VIEW_HEIGHT_LEVELS || !tile) return;
    uint32_t light = show_enemy_view ? c.seen_enemy : c.seen_player;
    uint8_t marks = c.marks;
    MaskedRunFrame h;
    std::memcpy(&h, tile, sizeof h);
    int64_t address = int64_t(slot_address) + view_geometry.view_height_offsets[level] +
                      int64_t(h.y_offset) * view_geometry.view_pitch;
    // In a highlight redraw the cell's recorded address replaces the computed one, so
    // slot_address, height and tile offset no longer count.
    if (highlight_target != 0) address = view_address(highlight_target);
    draw_masked_first_row(tile, address, h.rows, render_select_shading(light, marks));
    // Animation slots, cell animations and highlighting find the cell through this value, so it
    // has to follow every draw at a new place.
    c.view_offset = uint32_t(address);
    place_occupants(c, address);
    if (highlight_mode != 0 && highlight_allowed(c)) {
        const uint8_t* overlay = unpack_highlight(c.shape);
        if (overlay) render_draw_masked_frame(overlay, int32_t(address), false, HIGHLIGHT_LIGHT, marks);
    }
    render_draw_object(cell);
}

void render_draw_view_cells(int32_t first_cell, int32_t slot_address) {
    clear_highlight();
    int32_t col, row;
    if (!split_cell(first_cell, &col, &row)) return;
    // Rows run from top to bottom, so that where tiles overlap the lower row covers the upper.
    for (int32_t r = 0; r < int32_t(view_geometry.view_rows); ++r)
        draw_row(col, row + r, int32_t(view_geometry.view_cols), row_slot(slot_address, r), false);
}

void render_draw_view_row_pair(int32_t first_cell, int32_t slot_address) {
    clear_highlight();
    int32_t col, row;
    if (!split_cell(first_cell, &col, &row)) return;
    for (int32_t r = 0; r < 2; ++r)
        draw_row(col, row + r, int32_t(view_geometry.view_cols), row_slot(slot_address, r), false);
}

void render_draw_cell_column(int32_t first_cell, int32_t slot_address) {
    clear_highlight();
    int32_t col, row;
    if (!split_cell(first_cell, &col, &row)) return;
    for (int32_t r = 0; r < int32_t(view_geometry.view_rows); ++r)
        draw_row(col, row + r, 1, row_slot(slot_address, r), false);
}

// Draws just the cells at the base height and leaves the places of higher ones untouched.
void render_draw_low_cells_row(int32_t first_cell, int32_t slot_address) {
    clear_highlight();
    int32_t col, row;
    if (!split_cell(first_cell, &col, &row)) return;
    draw_row(col, row, int32_t(view_geometry.view_cols), slot_address, true);
}

// Redraws the cell where it already lies; mode 0 redraws it without the overlay. A cell whose
// recorded address is outside the view is ignored.
void render_highlight_cell(int32_t cell, int32_t origin_col, int32_t origin_row, int32_t mode) {
    int32_t col, row;
    if (!split_cell(cell, &col, &row)) return;
    const MapCell& c = map_cells[cell];
    int64_t address = view_address(c.view_offset);
    if (!view_extent_inside(address, 1, 1)) return;
    highlight_mode = uint8_t(mode);
    highlight_target = c.view_offset;
    render_draw_cell(cell, 0);
    // Cleared at once, or the next cell drawn would land on this one's address.
    clear_highlight();
    uint32_t pitch = view_geometry.view_pitch;
    int32_t x = int32_t(address % pitch), y = int32_t(address / pitch);
    uint8_t shape = c.shape >= 1 && c.shape <= MAP_SHAPE_COUNT ? c.shape : 1;
    // Two pixels are added on each side: shape 1, 48 high, gives a rectangle 52 high starting two
    // rows above the cell.
    render_add_dirty_rect(x - 2, y - 2, VIEW_CELL_STEP + 4, shape_heights[shape - 1] + 4);
    // The units standing in front of the cell are saved and drawn again over it.
    int32_t left = (row & 1) ? col - 1 : col;
    // For cell (5, 4) these are (5, 4), (5, 6), (5, 5), (6, 5), (5, 7) and (6, 7).
    const int32_t front[6][2] = {{col, row},          {col, row + 2},  {left, row + 1},
                                 {left + 1, row + 1}, {left, row + 3}, {left + 1, row + 3}};
    for (const auto& f : front) {
        int32_t n = view_cell_at(f[0], f[1]);
        if (n < 0) continue;
        uint8_t ref = map_cells[n].ground_unit;
        if (unit_ref_ok(ref)) {
            // The saved pixels may still show the cell's former look, so both saves are dropped
            // and have to be taken again.
            battle_units[ref - 1].bg_saved = 0;
            battle_units[ref - 1].status_saved = 0;
        }
        render_queue_occluders(DRAW_OBJECT, n, origin_col, origin_row);
    }
}
