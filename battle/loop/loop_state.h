// The player's loop state that the battle keeps for the whole battle: the selected
// unit, the pass's flags (an action runs, the pass ends in the frame end, the
// player's part or the battle is over), the view origin and what the pointer was
// last seen doing. The battle start sets it up; the loop's parts read and set it.
#pragma once
#include "gamedata/scripts/scripts.h" // TutorialCommand

#include <cstdint>

enum : int32_t {
    BATTLE_RESULT_LOST = 0,
    BATTLE_RESULT_WON = 1,
    BATTLE_RESULT_LEFT = 2,
    BATTLE_RESULT_KEY_UNIT_LOST = 3,
    BATTLE_RESULT_ENTER_AGAIN = 4,
};

// redraw_kind: 0 a full redraw at the frame end, else the OR of the scroll bits.
enum : uint8_t {
    REDRAW_FULL = 0,
    REDRAW_SCROLL_RIGHT = 1, // the origin moved one column right
    REDRAW_SCROLL_LEFT = 2,
    REDRAW_SCROLL_DOWN = 4, // two rows down
    REDRAW_SCROLL_UP = 8,
};

// battle_stage
enum : uint16_t { STAGE_ORDERS = 0, STAGE_CHOOSER = 1, STAGE_DEPLOYMENT = 2 };

// Cursor numbers of the war map.
enum : uint8_t {
    CURSOR_ARROW = 0,
    CURSOR_ATTACK_AIR = 1,
    CURSOR_ATTACK = 2,
    CURSOR_ATTACK_CHOICE = 3, // a ground or an air target
    CURSOR_MOVE = 4,
    CURSOR_CHOICE = 5,
    CURSOR_SELECT = 6,
    CURSOR_BUSY = 7,
    CURSOR_UNIT_INFO = 8,
};

// pointer_cache values that make the next pass compute the cell under the pointer anew.
enum : uint16_t { POINTER_CACHE_RESET = 4444, POINTER_CACHE_SHIFT = 0xFFFF };

enum : int32_t { NO_UNIT = -1 };

extern int32_t selected_unit;        // the player's unit orders apply to, -1 none
extern int32_t battle_selected_unit; // its copy that the panel reads
extern uint8_t busy;                 // an action runs: the pass takes no orders
extern uint8_t go_to_frame_end;
extern uint8_t leave_player_loop;
extern uint8_t battle_over;
extern int32_t battle_result; // BATTLE_RESULT_*
extern uint8_t redraw_kind;   // REDRAW_*
extern uint8_t selection_changed;
extern uint8_t cursor_number; // CURSOR_*
extern uint16_t pointer_cache_x, pointer_cache_y;
extern int32_t view_origin_col, view_origin_row;
extern int32_t strip_unit;        // the unit last drawn in the bar's unit strip, -1 none
extern uint8_t overlay_base_mode; // the overlay mode when no overlay key is held
extern uint8_t alt_held, ctrl_held, shift_held;
// The pointer on the map: the cell drawn highlighted and the cell whose hover mode
// was last computed (-1 none).
extern int32_t highlight_cell;
extern int32_t hover_cell;
extern uint32_t hover_mode;      // HOVER_* (battle/loop/map_pointer.h)
extern uint8_t layer_preference; // 1 air units first, 2 ground units first

// The tutorial step read last.
extern TutorialCommand battle_tutorial_command;
// 1 when a player unit was newly spotted by the other side; the other side's loop
// hands it to the AI and clears it.
extern uint8_t player_spotted;

// Shows a cursor unless it is shown already.
void loop_set_cursor(uint8_t cursor);
// The next pass computes the cell under the pointer and the hover mode anew.
void loop_reset_pointer(uint16_t cache = POINTER_CACHE_RESET);
// The pass ends in the frame end, which redraws the whole view.
void loop_frame_end_full();
// The loop state as the battle start sets it.
void loop_state_reset();
