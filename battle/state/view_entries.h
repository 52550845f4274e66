// What the levels below the battle view call of it: the view's entry points, one
// table that battleview/ fills at start-up. Every entry starts at a default that
// does nothing (or gives the answer noted beside it), so the game data, the rules
// and the loop link, run and are tested without the view; only anim_step_move is
// null until the view fills it, and the battle's move_step_run then takes the step
// without drawing (battle/move_core.h). Each entry is named as
// the view's function that fills it; call it through the table:
// battle_view.unitgfx_load(slot, 0).
#pragma once
#include <cstdint>

struct BattleViewEntries {
    // Loads a unit's picture for its type, facing, cell and form; animate 1 steps a
    // squad's or flying unit's animation frame, 0 shows it at rest. The picture's
    // size, -1 when a library record is missing. Default: nothing, 0.
    int32_t (*unitgfx_load)(int32_t slot, int32_t animate);
    // One picture of an explicit base name with a variant (transformation, attack
    // and destruction frames). Size or -1. Default: nothing, 0.
    int32_t (*unitgfx_load_named)(int32_t slot, const char* base, int32_t variant);
    // 1 when a cell animation stands on the cell. Default: 0, none does.
    int32_t (*anim_cell_has_anim)(int32_t cell);
    // Advances the radar animation of the bottom bar; 0 draws into the bar only.
    // Default: nothing.
    void (*hud_animate_radar)(int32_t to_screen);

    // The redraw steps of the war map, in the order every redraw calls them: erase
    // the units, restore the animation slots (freeing a one-shot slot after its last
    // frame), save the backgrounds of the slots and of the marked units, queue the
    // slots and the units of the view from its origin, draw the queue sorted.
    // Defaults: nothing.
    void (*render_erase_units)();
    void (*render_restore_anim_slots)();
    void (*render_save_anim_slots_bg)();
    void (*render_save_units_bg)();
    void (*render_queue_anim_slots)(int32_t origin_col, int32_t origin_row);
    void (*render_queue_units)(int32_t origin_col, int32_t origin_row);
    void (*render_draw_sorted)();
    // Clears the drawn mark of the animation slots before a rebuild. Default: nothing.
    void (*render_clear_anim_drawn)();
    // Collects the cell animations of the view at the origin and draws them. Default:
    // nothing.
    void (*render_draw_cell_anims)(int32_t origin_col, int32_t origin_row);
    // Redraws one cell with the overlay of the mode (0 plain, 1 highlight). Default:
    // nothing.
    void (*render_highlight_cell)(int32_t cell, int32_t origin_col, int32_t origin_row, int32_t mode);
    // Adds a dirty rectangle in view-buffer pixels. Default: nothing.
    void (*render_add_dirty_rect_args)(int32_t x, int32_t y, int32_t width, int32_t height);
    // Rows the unit's picture reaches above its cell. Default: 0.
    int32_t (*render_unit_top_margin)(int32_t slot);
    // 1 when the view steps every animation slot and frees a one-shot slot after its
    // last frame. Default: 0; nothing would free a slot, so the battle starts none.
    int32_t (*anim_frees_slots)();
    // Sets the in-view mark of every unit whose cell the view window holds (the other
    // side's only when the player sees them). Default: nothing.
    void (*view_mark_units_in_view)(int32_t origin_col, int32_t origin_row);
    // 1 puts the whole view and the bar on the screen, 0 only the dirty rectangles.
    // Default: nothing.
    void (*panel_present_frame)(int32_t full);
    // Marks every part of the bottom bar for one frame (two with page flipping) and
    // puts them on the screen, as after a movie. Default: nothing.
    void (*panel_redraw_whole_bar)();
    // Shows a notice (a text of CR LF separated lines, '~' centring a line) over the
    // whole war-map view and waits for it to be dismissed. Default: nothing shows.
    void (*view_show_notice)(const char* text);
    // One frame of a unit's step from one cell to its neighbour, the next cell of
    // the path (0 for the last step) and the view origin: the new MoveAnimState
    // (battle/move_step.h). Default: null (see above).
    int32_t (*anim_step_move)(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                              int32_t origin_col, int32_t origin_row);
    // The marked parts of the bottom bar onto the screen. Default: nothing.
    void (*panel_redraw_marked)();
    // The bar's left card: unit (or -1) compared with other (or -1). Default: nothing.
    void (*panel_draw_unit_strip)(int32_t unit, int32_t other);
    // The bar's middle and right parts for what lies under the pointer: mode 0 the unit
    // target - 1, mode 1 the object of cell target. Default: nothing.
    void (*panel_draw_bottom_bar)(int32_t target, int32_t mode, int32_t pointer_cell, int32_t selected);
    // Draws the whole view from the origin into the view buffer (the full redraw of
    // the frame end). Default: nothing.
    void (*view_redraw_full)(int32_t origin_col, int32_t origin_row);
};

extern BattleViewEntries battle_view;

// The table with every entry at its default; battle_view = battle_view_defaults()
// unplugs the view.
BattleViewEntries battle_view_defaults();
