// The steps of a tutorial battle: each shows a text and waits for one thing (a
// listed key or mouse button, a click on a cell, a unit brought to a cell, an object
// destroyed, a cell seen). While a step waits the player's loop lets through only
// what it expects in the places named here; everything else works as in any battle.
#pragma once
#include "gamedata/scripts/scripts.h" // TUTORIAL_* kinds

#include <cstdint>

// The next step read when none waits (orders stage, no move running). True when
// the pass ends in the frame end (a text shown or the view moved).
bool tutorial_read_step();
// The per-pass tests after the reading: F1 shows the text again, the waiting
// object, sight and key steps are met; a key a waiting WaitForInput does not list
// is dropped (*key := 0), Esc excepted. True when the pass ends.
bool tutorial_pass_tests(int32_t* key);
// A latched right click without Shift: false when the waiting step drops it.
bool tutorial_right_click_passes();
// A latched left click above the bar at (x, y): false when the waiting step drops it.
bool tutorial_left_click_passes(int32_t x, int32_t y);
// Forgets which off-map squares were logged (a new battle).
void tutorial_steps_reset();
