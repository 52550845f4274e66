/*
 * Hands the battle view's functions to the levels below, so that they can redraw, load unit
 * pictures and refresh the panels without calling the view by name. battleview_connect stores
 * function addresses in battle_view and passes one table of transformation services to the sprite
 * code. Most entries are the view's own functions; small adapters stand in where the table wants
 * another signature. The transformation services work as a pair around a frame: the begin step
 * narrows the redraw to nearby units, and the end step draws them and lifts that limit.
 */
#include "battleview/connect.h"

#include "battle/movement.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battleview/bar_bottom.h"
#include "battleview/bar_card.h"
#include "battleview/bar_present.h"
#include "battleview/hud_panels.h"
#include "battleview/move_anim.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/unit_sprites.h"
#include "battleview/view_notice.h"
#include "battleview/view_redraw.h"
#include "platform/picture.h"

namespace {

// The slot range is tested first, so a bad unit number gives false instead of reading outside
// battle_units.
bool morph_unit_in_view(int32_t unit) {
    return unit >= 0 && unit < BATTLE_UNIT_SLOTS && (battle_units[unit].flags & UNIT_IN_VIEW);
}
// A unit outside the slots has 0 frames; the type record is looked up only after the range test.
int32_t morph_frame_count(int32_t unit) {
    return unit >= 0 && unit < BATTLE_UNIT_SLOTS ? battle_unit_type(battle_units[unit]).morph_frames : 0;
}
// Answers an empty string rather than null for a unit outside the slots, so the result can be read
// as text either way.
const char* morph_base_name(int32_t unit) {
    return unit >= 0 && unit < BATTLE_UNIT_SLOTS ? battle_unit_type(battle_units[unit]).morph_anim : "";
}
// The transformation redraws only the units around the changing one.
void morph_begin_redraw(int32_t unit) {
    // Stays at 1 until morph_end_redraw clears it, so each begin needs its end.
    redraw_moving_only = 1;
    move_mark_nearby_units(unit);
    view_redraw_begin();
}
int32_t morph_load_own(int32_t unit) {
    return unitgfx_load(unit, 0);
}
// Backgrounds are saved before anything is queued or drawn; saved later, they would already hold
// the new sprites.
void morph_end_redraw(int32_t unit, int32_t origin_col, int32_t origin_row) {
    render_save_anim_slots_bg();
    render_save_units_bg();
    if (unit >= 0 && unit < BATTLE_UNIT_SLOTS) battle_units[unit].flags |= UNIT_DRAWN;
    render_queue_anim_slots(origin_col, origin_row);
    render_queue_units(origin_col, origin_row);
    render_draw_sorted();
    // Undoes the marks and the flag set by morph_begin_redraw, after the drawing that depends on
    // them.
    move_clear_nearby_marks();
    redraw_moving_only = 0;
}

// Filled by position, so the order must follow the fields of MorphServices. It has static storage,
// so the address handed over at start-up stays valid.
const MorphServices morph_services = {morph_unit_in_view, morph_frame_count, morph_base_name,
                                      morph_begin_redraw, morph_load_own,    unitgfx_load_named,
                                      morph_end_redraw};

// The table's form of two entries whose view functions answer more than it asks.
void add_dirty_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    render_add_dirty_rect_args(x, y, width, height);
}
// The view's redraw steps every animation slot and frees a one-shot slot after its
// last frame (render_restore_anim_slots).
int32_t slots_are_freed() {
    return 1;
}

// The collecting step decides whether there is anything to draw; the drawing is skipped when it
// answers zero.
void draw_cell_anims(int32_t origin_col, int32_t origin_row) {
    if (anim_collect_cell_anims(origin_col, origin_row)) render_draw_cell_anims();
}

} // namespace

void battleview_connect() {
    battle_view.unitgfx_load = unitgfx_load;
    battle_view.unitgfx_load_named = unitgfx_load_named;
    battle_view.anim_cell_has_anim = anim_cell_has_anim;
    battle_view.hud_animate_radar = hud_animate_radar;
    battle_view.anim_step_move = anim_step_move;
    battle_view.render_erase_units = render_erase_units;
    battle_view.render_restore_anim_slots = render_restore_anim_slots;
    battle_view.render_save_anim_slots_bg = render_save_anim_slots_bg;
    battle_view.render_save_units_bg = render_save_units_bg;
    battle_view.render_queue_anim_slots = render_queue_anim_slots;
    battle_view.render_queue_units = render_queue_units;
    battle_view.render_draw_sorted = render_draw_sorted;
    battle_view.render_clear_anim_drawn = render_clear_anim_drawn;
    battle_view.render_draw_cell_anims = draw_cell_anims;
    battle_view.render_highlight_cell = render_highlight_cell;
    battle_view.render_add_dirty_rect_args = add_dirty_rect;
    battle_view.render_unit_top_margin = render_unit_top_margin;
    battle_view.anim_frees_slots = slots_are_freed;
    battle_view.view_mark_units_in_view = view_mark_units_in_view;
    battle_view.view_show_notice = view_show_notice;
    battle_view.panel_present_frame = panel_present_frame;
    battle_view.panel_redraw_marked = panel_redraw_marked;
    battle_view.panel_redraw_whole_bar = panel_redraw_whole_bar;
    battle_view.panel_draw_unit_strip = panel_draw_unit_strip;
    battle_view.panel_draw_bottom_bar = panel_draw_bottom_bar;
    battle_view.view_redraw_full = view_redraw_full;
    sprite_set_morph_services(&morph_services);
}
