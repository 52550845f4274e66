/*
 * Runs the renderer's steps for full and partial redraws of the war map. A partial redraw takes
 * the units and animation slots off the view, leaves room for the caller's changes, then saves the
 * backgrounds and draws both again. The animation tick puts cell animation frames into that gap
 * and, while a unit acts, limits the redraw through redraw_moving_only.
 */
#include "battleview/view_redraw.h"

#include "battle/movement.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "gamedata/loaders.h"
#include "platform/picture.h"

#include <cstring>

namespace {

enum { BORDER_INDENT = 19 }; // the top border's pieces start this far left of the first slot

// At the map's top row the row above the window is the map's edge: its border
// pieces stand where the low cells would.
void draw_top_border() {
    const InterfacePicture& p = interface_pictures[PIC_CLR_0];
    // The frame is validated before its header is read; without a usable picture the border is
    // left out.
    if (!p.data || p.size <= 0 || !picture_validate_frame(p.data, uint32_t(p.size))) return;
    ByteRunFrame h;
    std::memcpy(&h, p.data, sizeof h);
    int64_t first = int64_t(view_geometry.view_first_slot) - BORDER_INDENT;
    for (uint32_t i = 0; i < view_geometry.view_border_pieces; ++i) {
        // The frame's top rows become bytes through the pitch, summed in 64 bits before narrowing.
        int64_t at = first + int64_t(VIEW_CELL_STEP) * i + int64_t(h.top) * view_geometry.view_pitch;
        render_draw_byte_run_frame(p.data, int32_t(at), false, 0, 0);
    }
}

} // namespace

void view_draw_row_above(int32_t oc, int32_t orow) {
    const ViewGeometry& g = view_geometry;
    if (orow > 0) {
        int32_t first = view_cell_at(oc, orow - 1);
        // One row step up and half a cell left, as neighbouring map rows are staggered.
        int64_t slot = int64_t(g.view_first_slot) - int64_t(VIEW_ROW_STEP) * g.view_pitch - VIEW_HALF_CELL;
        if (first >= 0) render_draw_low_cells_row(first, int32_t(slot));
    } else if (map_width > 0 && map_height > 0 && map_cells[0].height == VIEW_HEIGHT_BASE) {
        draw_top_border();
    }
}

void view_redraw_full(int32_t oc, int32_t orow) {
    int32_t origin = view_cell_at(oc, orow);
    if (origin < 0) return;
    view_draw_row_above(oc, orow);
    render_draw_view_cells(origin, int32_t(view_geometry.view_first_slot));
    view_mark_units_in_view(oc, orow);
    anim_mark_visible_slots(oc, orow);
    // Saved after the cells are drawn but before the units, so a later erase brings back the bare
    // map.
    render_save_units_bg();
    render_save_anim_slots_bg();
    render_queue_anim_slots(oc, orow);
    render_queue_units(oc, orow);
    render_draw_sorted();
}

void view_redraw_begin() {
    render_erase_units();
    render_restore_anim_slots();
}

void view_redraw_end(int32_t oc, int32_t orow) {
    render_save_anim_slots_bg();
    render_save_units_bg();
    render_queue_anim_slots(oc, orow);
    render_queue_units(oc, orow);
    render_draw_sorted();
}

void view_animation_tick(int32_t oc, int32_t orow, int32_t acting_unit, bool full_pending) {
    if (acting_unit >= 0) {
        // The flag and marks hold until the end of the tick; an early return would leave them set.
        redraw_moving_only = 1;
        move_mark_nearby_units(acting_unit);
    }
    anim_advance_cell_anims();
    anim_advance_slots();
    // Animations have advanced even when the drawing is left to the pending full redraw.
    if (!full_pending) {
        if (anim_collect_cell_anims(oc, orow)) {
            view_redraw_begin();
            render_draw_cell_anims();
            view_redraw_end(oc, orow);
        } else if (anim_visible_slot_count > 0) {
            view_redraw_begin();
            view_redraw_end(oc, orow);
        }
    }
    if (acting_unit >= 0) {
        redraw_moving_only = 0;
        move_clear_nearby_marks();
    }
}
