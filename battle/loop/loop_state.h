// The state of the player's part of a battle turn, kept for the whole battle: the
// selected unit, whether an action runs, how the pass ends and how the view is
// redrawn, the pointer's cached position and the cell under it, the view origin,
// a pending group order, the subject the bottom bar shows, the tutorial step read
// last and the note that the other side spotted a player unit. The battle start
// sets it up; the passes of the player's loop, the running actions and the other
// side's loop read and change it.
#pragma once
#include "gamedata/scripts/scripts.h" // TutorialCommand

#include <cstdint>

enum : uint8_t {
    REDRAW_FULL = 0, // redraw_kind: the whole view; otherwise the OR of the scroll bits
    REDRAW_SCROLL_RIGHT = 1,
    REDRAW_SCROLL_LEFT = 2,
    REDRAW_SCROLL_DOWN = 4,
    REDRAW_SCROLL_UP = 8,
};
enum : uint16_t { POINTER_CACHE_RESET = 4444 }; // forces the cell under the pointer anew
enum : int32_t { CURSOR_ARROW = 0, CURSOR_BUSY = 7, PANEL_SUBJECT_UNIT = 0, PANEL_SUBJECT_CELL = 1 };

extern int32_t selected_unit;        // player slot 0-49 the orders apply to; -1 none
extern int32_t battle_selected_unit; // the copy the panel reads
extern uint8_t busy;                 // an action runs: the input part of a pass is skipped
extern uint8_t go_to_frame_end;      // the pass ends in the frame end
extern uint8_t leave_player_loop;    // the player's part is over (turn end or reaction fire)
extern uint8_t battle_over;
extern int32_t battle_result;     // BATTLE_* (battle/loop/battle_run.h)
extern uint8_t redraw_kind;       // REDRAW_*
extern uint8_t selection_changed; // the frame end refreshes the selection
extern uint8_t event_fired;
extern uint8_t redraw_request;
extern int32_t strip_unit; // the unit last drawn in the unit strip; -1 forces a redraw
extern uint16_t pointer_cache_x, pointer_cache_y;
extern int32_t hover_cell;     // the cell under the pointer, -1 none
extern int32_t pointer_cursor; // the cursor number shown
extern int32_t view_origin_col, view_origin_row;

// A group order: move the selected group toward the target cell (mode 2 with Alt).
extern uint8_t group_order_pending;
extern int32_t group_order_target;
extern int32_t group_order_mode;

// What the bottom bar shows besides the selected unit: PANEL_SUBJECT_UNIT with a
// slot + 1, or PANEL_SUBJECT_CELL with a cell; value 0 nothing.
extern int32_t panel_subject_kind;
extern int32_t panel_subject_value;

// The tutorial step read last.
extern TutorialCommand battle_tutorial_command;

// 1 when a player unit was newly spotted by the other side; the other side's loop
// hands it to the AI and clears it.
extern uint8_t player_spotted;

// Shows a pointer cursor and remembers it.
void loop_show_cursor(int32_t cursor);
// The subject of the bottom bar back to nothing.
void loop_reset_panel_subject();
// The unit strip and the bottom bar drawn anew and put on the screen.
void loop_refresh_panel();
