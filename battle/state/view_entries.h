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
    // One frame of a unit's step from one cell to its neighbour, the next cell of
    // the path (0 for the last step) and the view origin: the new MoveAnimState
    // (battle/move_step.h). Default: null (see above).
    int32_t (*anim_step_move)(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                              int32_t origin_col, int32_t origin_row);
};

extern BattleViewEntries battle_view;

// The table with every entry at its default; battle_view = battle_view_defaults()
// unplugs the view.
BattleViewEntries battle_view_defaults();
