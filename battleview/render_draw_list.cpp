// The painter's draw list: units, animation slots and the tall objects that stand in
// front of them, sorted by cell and kind and drawn over the terrain.
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"

#include "platform/log.h"

#include <utility>

// Gathers the pictures that must be drawn over the terrain, puts them in depth order and draws
// them. Entries come in through render_append_draw_entry; the occluder search calls it too,
// walking down the map from a starting cell to find the tall objects that overlap what stands
// there. render_draw_sorted has to run after a frame's last entry is queued: it sorts, hands each
// entry to the drawing routine of its kind and empties the list. Objects are placed at their
// cell's recorded address, so the terrain must have been drawn first.
DrawListEntry draw_list[DRAW_LIST_CAPACITY];
uint16_t draw_list_count = 0;

namespace {

enum : uint16_t { TALL_OBJECT = 0x8000, CLASS_OCCLUDES_ABOVE = OBJECT_PASS_A };

struct Pending {
    int32_t col, row;
    uint8_t kind;
};
// The occluder search's work stack: every push goes down the map, and each cell
// enters the draw list once, so a window's worth of cells three times over is room.
enum { OCCLUDER_STACK_CAPACITY = 8192 };
Pending occluder_stack[OCCLUDER_STACK_CAPACITY];

// Set by the first entry refused and cleared by render_reset_frame_marks, so an overfull frame
// logs one message, not one for each lost picture.
bool draw_list_full_logged = false;

bool tall(const MapCell& c) {
    return (c.object & TALL_OBJECT) != 0;
}
uint16_t object_class(const MapCell& c) {
    return c.object & OBJECT_CLASS_MASK;
}

bool unit_flies(uint16_t slot) {
    return slot < BATTLE_UNIT_SLOTS && (battle_units[slot].class_bits & CLASS_FLYING);
}

// True when b must be drawn before a.
bool drawn_before(const DrawListEntry& b, const DrawListEntry& a) {
    // Cells are numbered row by row, so a lower index lies further back. On a map 100 cells wide,
    // column 5 of row 3 (305) is drawn before column 5 of row 4 (405), which may cover it.
    if (b.cell != a.cell) return b.cell < a.cell;
    if (b.kind != a.kind) return b.kind > a.kind;
    // Of two units on one cell only a ground unit moves ahead of a flying one; two of the same
    // sort keep the order in which they were queued.
    if (a.kind == DRAW_UNIT) return unit_flies(a.item) && !unit_flies(b.item);
    return false;
}

const uint8_t* object_frame(const MapCell& c) {
    uint32_t n = c.object & OBJECT_PICTURE_MASK;
    // Picture numbers count from 1, with 0 for none, so a number equal to object_frame_count is
    // the last one allowed.
    if (n == 0 || int64_t(n) > object_frame_count) return nullptr;
    return object_frames[n - 1];
}

void draw_object(int32_t cell, bool above_anchor) {
    if (cell < 0 || cell >= map_width * map_height) return;
    const MapCell& c = map_cells[cell];
    const uint8_t* frame = object_frame(c);
    if (!frame || c.view_offset == 0) return;
    // Shading follows the side whose view is shown, not the owner of anything on the cell.
    uint32_t light = show_enemy_view ? c.seen_enemy : c.seen_player;
    render_draw_masked_frame(frame, int32_t(c.view_offset), above_anchor, light, c.marks);
}

} // namespace

void render_reset_frame_marks() {
    draw_list_full_logged = false;
}

bool render_append_draw_entry(uint8_t kind, uint16_t cell, uint16_t item) {
    if (draw_list_count >= DRAW_LIST_CAPACITY) {
        if (!draw_list_full_logged) log_error("Draw list full: a picture of this frame is left out");
        draw_list_full_logged = true;
        return false;
    }
    draw_list[draw_list_count++] = DrawListEntry{kind, cell, item};
    return true;
}

// Units and slots on the cell are passed over. The occluder search asks here before it appends,
// which keeps it to one object entry per cell.
int32_t render_find_draw_entry(uint16_t cell) {
    for (int32_t i = 0; i < draw_list_count; ++i) {
        const DrawListEntry& e = draw_list[i];
        if (e.cell == cell && (e.kind == DRAW_OBJECT || e.kind == DRAW_OBJECT_ABOVE)) return i;
    }
    return -1;
}

void render_queue_occluders_at(uint8_t kind, int32_t col, int32_t row, int32_t origin_col,
                               int32_t origin_row) {
    int32_t cell = view_cell_at(col, row);
    if (cell < 0 || !tall(map_cells[cell])) return;
    // Only the one class can be drawn in part; any other tall object asked for with kind 9 is
    // drawn whole.
    if (kind != DRAW_OBJECT && object_class(map_cells[cell]) != CLASS_OCCLUDES_ABOVE) kind = DRAW_OBJECT;
    if (!view_cell_in_window(col, row, origin_col, origin_row)) return;
    int32_t depth = 0;
    occluder_stack[depth++] = Pending{col, row, kind};
    while (depth > 0) {
        Pending p = occluder_stack[--depth];
        int32_t at = view_cell_at(p.col, p.row);
        int32_t found = render_find_draw_entry(uint16_t(at));
        if (found >= 0) {
            // Kind 8 covers all that 9 does, so an entry already as small has nothing to gain. An
            // entry can only change from 9 to 8, so its neighbours are pushed at most twice and
            // the search ends.
            if (draw_list[found].kind <= p.kind) continue;
            // A nearer reach draws the object whole: the entry takes the smaller
            // kind, and its neighbours are reached again with it.
            draw_list[found].kind = p.kind;
        } else if (!render_append_draw_entry(p.kind, uint16_t(at), uint16_t(at))) {
            // Without its entry the cell would be reached again and again.
            continue;
        }
        // Odd rows lie 40 pixels further left, so the second touching cell below depends on the
        // row. With the origin at 0, cell (5, 4) at x 440 touches (5, 5) at 400 and (6, 5) at 480;
        // from an odd row it is the column to the left.
        int32_t other = ((p.row + 1) & 1) ? p.col + 1 : p.col - 1;
        const int32_t front[3][2] = {{p.col, p.row + 1}, {p.col, p.row + 2}, {other, p.row + 1}};
        for (const auto& f : front) {
            int32_t n = view_cell_at(f[0], f[1]);
            if (n < 0 || !tall(map_cells[n])) continue;
            if (!view_cell_in_window(f[0], f[1], origin_col, origin_row)) continue;
            bool above = object_class(map_cells[n]) == CLASS_OCCLUDES_ABOVE;
            // A part drawn above its anchor does not bring in another such part, so a chain of
            // these objects stops after one step. A whole object does bring it in, and objects of
            // other classes are always followed.
            if (above && p.kind == DRAW_OBJECT_ABOVE) continue;
            if (depth >= OCCLUDER_STACK_CAPACITY) continue;
            occluder_stack[depth++] =
                Pending{f[0], f[1], above ? uint8_t(DRAW_OBJECT_ABOVE) : uint8_t(DRAW_OBJECT)};
        }
    }
}

void render_queue_occluders(uint8_t kind, int32_t cell, int32_t origin_col, int32_t origin_row) {
    if (map_width <= 0 || cell < 0 || cell >= map_width * map_height) return;
    render_queue_occluders_at(kind, cell % map_width, cell / map_width, origin_col, origin_row);
}

void render_queue_column_occluders(int32_t first_cell, int32_t origin_col, int32_t origin_row) {
    if (map_width <= 0 || first_cell < 0) return;
    int32_t col = first_cell % map_width, row = first_cell / map_width;
    // Rows past the map's lower edge need no test here: view_cell_at gives -1 for them and the
    // call returns.
    for (int32_t r = 0; r < int32_t(view_geometry.view_rows); ++r)
        render_queue_occluders_at(DRAW_OBJECT, col, row + r, origin_col, origin_row);
}

void render_queue_rows_occluders(int32_t first_cell, int32_t origin_col, int32_t origin_row) {
    if (map_width <= 0 || first_cell < 0) return;
    int32_t col = first_cell % map_width, row = first_cell / map_width;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < int32_t(view_geometry.view_cols); ++c)
            render_queue_occluders_at(DRAW_OBJECT, col + c, row + r, origin_col, origin_row);
}

void render_draw_object(int32_t cell) {
    draw_object(cell, false);
}

void render_draw_object_clipped(int32_t cell) {
    draw_object(cell, true);
}

void render_sort_draw_list() {
    int32_t n = draw_list_count;
    // A plain bubble sort: the list is short, and equal entries keep their order.
    for (int32_t pass = 0; pass + 1 < n; ++pass)
        for (int32_t j = 0; j + 1 < n - pass; ++j)
            if (drawn_before(draw_list[j + 1], draw_list[j])) std::swap(draw_list[j], draw_list[j + 1]);
}

void render_draw_sorted() {
    render_sort_draw_list();
    int32_t n = draw_list_count;
    for (int32_t i = 0; i < n; ++i) {
        const DrawListEntry& e = draw_list[i];
        switch (e.kind) {
        case DRAW_UNIT: render_draw_unit(e.item); break;
        case DRAW_OBJECT_ABOVE: render_draw_object_clipped(e.item); break;
        case DRAW_OBJECT: render_draw_object(e.item); break;
        case DRAW_SLOT: render_draw_anim_slot(e.item); break;
        default: break;
        }
    }
    draw_list_count = 0;
    render_reset_frame_marks();
}
