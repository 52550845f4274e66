// The player's side of a battle turn: passes of one loop, each reading at most one
// key, taking one step of the running action and handling the pointer and the bar,
// until a pass changes the view or the battle; that pass ends in the frame end and
// the turn cycle's pass refresh follows.
#pragma once
#include "gamedata/scripts/mission.h"

#include <cstdint>

// Key codes of the war map (a prefixed key is its second byte x 256 + the prefix).
enum : int32_t {
    KEY_CODE_TAB = 0x09,
    KEY_CODE_ENTER = 0x0D,
    KEY_CODE_ENTER_PAD = 0x0DE0,
    KEY_CODE_ESC = 0x1B,
    KEY_CODE_SPACE = 0x20,
    KEY_CODE_F1 = 0x3B00,
    KEY_CODE_F2 = 0x3C00,
    KEY_CODE_F3 = 0x3D00,
    KEY_CODE_UP = 0x4800,
    KEY_CODE_PGUP = 0x4900,
    KEY_CODE_LEFT = 0x4B00,
    KEY_CODE_RIGHT = 0x4D00,
    KEY_CODE_DOWN = 0x5000,
    KEY_CODE_PGDN = 0x5100,
    KEY_PREFIX_GREY = 0xE0,
};

// What the turn cycle asks of the next pass: a full redraw at once (a turn start),
// or the drawing of a view that an event moved.
struct PassRequests {
    int32_t* redraw_request; // cleared by the pass that takes it
    const int32_t* event_fired;
};

// A leave answered yes while an action ran: the battle ends at the top of the
// first pass with no action running.
extern uint8_t leave_pending;

// Hands for headless runs at the war map, null in the game: asked once a pass in
// the deployment and the orders stage while nothing runs, with the key of the pass.
// They may act as a click does (put a unit on a start square, press the start
// button, select a unit and start its move or attack) and return the key the pass
// goes on with (Enter ends the turn, 0 none). While an action runs or waits for
// its first step they are not asked, and a pass that is not busy goes on with no key.
extern int32_t (*player_hands)(int32_t key);

// The loop's own state at the battle start.
void player_loop_reset();
// The key of this pass (0 none): a prefixed key joined with its byte, a-z given as
// A-Z; the rest of the queue is emptied.
int32_t player_read_key();
// One pass; true when it ends in the frame end (the view or the battle changed,
// the player's part or the battle is over).
bool player_pass(const MissionRecord* mission, const PassRequests& requests);
// Passes until one ends, each yielding to the host once, then the frame end. A
// request to end the program, or a headless run without a script, leaves the battle.
void player_loop_run(const MissionRecord* mission, const PassRequests& requests);

// The scrolling of a pass: the view origin moved by the pointer at an edge and the
// arrow keys, within its limits (largest column map_width - view_cols - 1, largest
// row map_height - view_rows - 2). True when it moved: redraw_kind holds the bits.
bool player_scroll(int32_t key);
