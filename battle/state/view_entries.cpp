/*
 * Fills the view's call table with do-nothing stubs, so callers can go through it without testing
 * for null, with one exception. Entries of the same signature share a stub. The start-up table
 * comes from the same function that unplugs the view, so both states are identical.
 */
#include "battle/state/view_entries.h"

namespace {
int32_t no_unitgfx_load(int32_t, int32_t) {
    return 0;
}
int32_t no_unitgfx_load_named(int32_t, const char*, int32_t) {
    return 0;
}
int32_t no_cell_anim(int32_t) {
    return 0;
}
void no_radar(int32_t) {}
void no_step() {}
void no_origin_step(int32_t, int32_t) {}
void no_highlight(int32_t, int32_t, int32_t, int32_t) {}
void no_dirty_rect(int32_t, int32_t, int32_t, int32_t) {}
int32_t no_margin(int32_t) {
    return 0;
}
int32_t no_slot_stepping() {
    return 0;
}
void no_present(int32_t) {}
void no_notice(const char*) {}
void no_strip(int32_t, int32_t) {}
void no_bottom_bar(int32_t, int32_t, int32_t, int32_t) {}
} // namespace

BattleViewEntries battle_view_defaults() {
    // Zeroed first, so an entry added to the struct but not set below is null, and calling it
    // would crash.
    BattleViewEntries e{};
    e.unitgfx_load = no_unitgfx_load;
    e.unitgfx_load_named = no_unitgfx_load_named;
    e.anim_cell_has_anim = no_cell_anim;
    e.hud_animate_radar = no_radar;
    // Callers must test this entry before calling it.
    e.anim_step_move = nullptr;
    e.render_erase_units = no_step;
    e.render_restore_anim_slots = no_step;
    e.render_save_anim_slots_bg = no_step;
    e.render_save_units_bg = no_step;
    e.render_queue_anim_slots = no_origin_step;
    e.render_queue_units = no_origin_step;
    e.render_draw_sorted = no_step;
    e.render_clear_anim_drawn = no_step;
    e.render_draw_cell_anims = no_origin_step;
    e.render_highlight_cell = no_highlight;
    e.render_add_dirty_rect_args = no_dirty_rect;
    e.render_unit_top_margin = no_margin;
    e.anim_frees_slots = no_slot_stepping;
    e.view_mark_units_in_view = no_origin_step;
    e.panel_present_frame = no_present;
    e.panel_redraw_whole_bar = no_step;
    e.view_show_notice = no_notice;
    e.panel_redraw_marked = no_step;
    e.panel_draw_unit_strip = no_strip;
    e.panel_draw_bottom_bar = no_bottom_bar;
    e.view_redraw_full = no_origin_step;
    return e;
}

// Set during static initialisation, so a static initialiser in another source file can't count on
// the entries being filled.
BattleViewEntries battle_view = battle_view_defaults();
