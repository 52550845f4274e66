/*
 * Holds the globals through which the parts of the player's loop talk to each other, with a few
 * helpers that change those that belong together. Most are requests that one part sets and a later
 * part of the pass acts on, such as go_to_frame_end with redraw_kind.
 */
#include "battle/loop/loop_state.h"

#include "platform/pointer.h"

int32_t selected_unit = NO_UNIT;
int32_t battle_selected_unit = NO_UNIT;
uint8_t busy = 0;
uint8_t go_to_frame_end = 0;
uint8_t leave_player_loop = 0;
uint8_t battle_over = 0;
int32_t battle_result = BATTLE_RESULT_LOST;
uint8_t redraw_kind = REDRAW_FULL;
uint8_t selection_changed = 0;
uint8_t cursor_number = CURSOR_ARROW;
uint16_t pointer_cache_x = POINTER_CACHE_RESET, pointer_cache_y = POINTER_CACHE_RESET;
int32_t view_origin_col = 0, view_origin_row = 0;
int32_t strip_unit = NO_UNIT;
uint8_t overlay_base_mode = 0;
uint8_t alt_held = 0, ctrl_held = 0, shift_held = 0;
int32_t highlight_cell = -1;
int32_t hover_cell = -1;
uint32_t hover_mode = 0;
uint8_t layer_preference = 2;
TutorialCommand battle_tutorial_command{};
uint8_t player_spotted = 0;

void loop_set_cursor(uint8_t cursor) {
    if (cursor == cursor_number) return;
    cursor_number = cursor;
    pointer_select_cursor(cursor);
}

// Clearing hover_cell matters as much as the cache: pointer_update skips the hover mode while the
// cell is unchanged.
void loop_reset_pointer(uint16_t cache) {
    pointer_cache_x = pointer_cache_y = cache;
    hover_cell = -1;
}

void loop_frame_end_full() {
    redraw_kind = REDRAW_FULL;
    go_to_frame_end = 1;
}

// battle_tutorial_command and player_spotted are not touched here; hover_cell is reset through
// loop_reset_pointer.
void loop_state_reset() {
    selected_unit = battle_selected_unit = NO_UNIT;
    busy = go_to_frame_end = leave_player_loop = battle_over = 0;
    battle_result = BATTLE_RESULT_LOST;
    redraw_kind = REDRAW_FULL;
    selection_changed = 0;
    cursor_number = CURSOR_ARROW;
    loop_reset_pointer();
    view_origin_col = view_origin_row = 0;
    strip_unit = NO_UNIT;
    overlay_base_mode = 0;
    alt_held = ctrl_held = shift_held = 0;
    highlight_cell = -1;
    hover_mode = 0;
    layer_preference = 2;
}
