#include "battle/loop/loop_state.h"

#include "battle/state/bar_link.h"
#include "battle/state/view_entries.h"
#include "platform/pointer.h"
#include "platform/screen.h"

int32_t selected_unit = 0;
int32_t battle_selected_unit = 0;
uint8_t busy = 0;
uint8_t go_to_frame_end = 0;
uint8_t leave_player_loop = 0;
uint8_t battle_over = 0;
int32_t battle_result = 0;
uint8_t redraw_kind = REDRAW_FULL;
uint8_t selection_changed = 0;
uint8_t event_fired = 0;
uint8_t redraw_request = 0;
int32_t strip_unit = -1;
uint16_t pointer_cache_x = POINTER_CACHE_RESET;
uint16_t pointer_cache_y = POINTER_CACHE_RESET;
int32_t hover_cell = -1;
int32_t pointer_cursor = CURSOR_ARROW;
int32_t view_origin_col = 0;
int32_t view_origin_row = 0;
uint8_t group_order_pending = 0;
int32_t group_order_target = 0;
int32_t group_order_mode = 0;
int32_t panel_subject_kind = PANEL_SUBJECT_UNIT;
int32_t panel_subject_value = 0;
TutorialCommand battle_tutorial_command{};
uint8_t player_spotted = 0;

namespace {
enum : uint8_t { BAR_ALL_PARTS = 15 };
}

void loop_show_cursor(int32_t cursor) {
    pointer_cursor = cursor;
    pointer_select_cursor(cursor);
}

void loop_reset_panel_subject() {
    panel_subject_kind = PANEL_SUBJECT_UNIT;
    panel_subject_value = 0;
}

void loop_refresh_panel() {
    bar_marks |= BAR_ALL_PARTS;
    const int32_t other =
        panel_subject_kind == PANEL_SUBJECT_UNIT && panel_subject_value > 0 ? panel_subject_value - 1 : -1;
    battle_view.panel_draw_unit_strip(selected_unit, other);
    battle_view.panel_draw_bottom_bar(panel_subject_value, panel_subject_kind, 0, selected_unit);
    bar_redraw_count = page_flipping_on ? 2 : 1;
    battle_view.panel_redraw_marked();
}
