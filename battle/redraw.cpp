/*
 * Redraws units in a fixed cycle: take the old pictures off the view, load the unit's picture,
 * save the new backgrounds, queue, then draw sorted. Both unit redraws end in the same tail and
 * differ in the picture they load and in whether the redraw is limited to marked units. The arrow
 * procedure draws nothing itself; it only sets slot 0 for a later draw.
 */
#include "battle/redraw.h"

#include "battle/movement.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"

int32_t selection_arrow_hidden = 0;

namespace {

enum { FLYING_LIFT = 120, SELECTION_ARROW_SLOT = 0 };

bool valid_slot(int slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS;
}

// The common tail of every unit redraw: save the backgrounds, mark the unit, queue
// and draw.
void draw_with_picture_loaded(int slot, int32_t origin_col, int32_t origin_row) {
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_units[slot].flags |= UNIT_DRAWN;
    battle_view.render_queue_anim_slots(origin_col, origin_row);
    battle_view.render_queue_units(origin_col, origin_row);
    battle_view.render_draw_sorted();
}

} // namespace

void battle_draw_unit(int slot, int32_t origin_col, int32_t origin_row, int32_t frame) {
    if (!valid_slot(slot)) return;
    // Units come off before animation slots, the reverse of the order in which the tail saves
    // their backgrounds, so overlapping pixels are put back correctly.
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    battle_view.unitgfx_load(slot, frame);
    draw_with_picture_loaded(slot, origin_col, origin_row);
}

void battle_set_unit_screen_pos(int slot) {
    if (!valid_slot(slot)) return;
    const BattleUnit& u = battle_units[slot];
    AnimationSlot& arrow = anim_slots[SELECTION_ARROW_SLOT];
    int32_t margin = battle_view.render_unit_top_margin(slot);
    if (u.class_bits & CLASS_FLYING) margin += FLYING_LIFT;
    arrow.cell = u.cell;
    // One pitch is one view row, so the arrow rises by margin rows: a margin of 30 becomes 150 for
    // a flying unit.
    arrow.offset = u.drawn_offset - margin * static_cast<int32_t>(view_geometry.view_pitch);
    if (selection_arrow_hidden == 0 && (u.flags & UNIT_IN_VIEW))
        arrow.flags |= SLOT_VISIBLE;
    else
        arrow.flags &= static_cast<uint8_t>(~SLOT_VISIBLE);
}

void battle_redraw_moving_unit(int slot, const char* base, int32_t frame, int32_t origin_col,
                               int32_t origin_row) {
    if (!valid_slot(slot)) return;
    // Set only after the slot check, so the early return can't leave it at 1; the marks must exist
    // before the tail draws and go afterwards.
    redraw_moving_only = 1;
    move_mark_nearby_units(slot);
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    if (base)
        battle_view.unitgfx_load_named(slot, base, frame);
    else
        battle_view.unitgfx_load(slot, 0);
    draw_with_picture_loaded(slot, origin_col, origin_row);
    move_clear_nearby_marks();
    redraw_moving_only = 0;
}
