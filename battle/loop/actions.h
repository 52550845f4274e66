// The actions a unit plays over many passes of the battle's loops: a move step by
// step, a portal move, an attack on a unit or on a map cell, the dive of a unit
// that falls on its target, a landing and a take-off, a turn on the spot, a form
// change animation and the special ability that follows it.
//
// Each action is a small state machine kept in the globals below; actions_step
// takes one step of every running action, in the fixed order dive, landing,
// take-off, turn, morph, ability, attack, portal move, move, and only when the
// pacing countdown (slow_countdowns[1]) is 0. Each step sets the countdown again,
// so every action's pace is counted in game ticks:
//   move 3 while starting and turning, then 2 for an infantry squad, else 1;
//   portal move 5; attack 3 in phases 1-3, 8 in phase 8 of an attack on a unit,
//   else 1; landing, take-off and form change 8; turn 3; dive none (a frame a pass).
//
// Every action runs for acting_unit: the player's loop sets it to the selected
// unit as it starts one, the other side's loop to its unit. While an action runs
// the loop is busy. Action points are paid once, when the action ends; no
// subtraction takes them below 0.
#pragma once
#include "battle/movement.h"  // PATH_MAX_CELLS
#include "platform/picture.h" // morph_state, morph_keep_picture

#include <cstdint>

enum : int32_t { ATTACK_KIND_UNIT = 0, ATTACK_KIND_CELL = 1 };
enum : int32_t {
    DIVE_FRAMES = 22,
    VERTICAL_FRAMES = 15,   // of a landing and a take-off
    VERTICAL_ROWS = 8,      // rows a landing or take-off frame moves the unit
    FLYING_LIFT_ROWS = 120, // a flying unit's picture lies this much higher
    PORTAL_FACING = 10,
    PANIC_MORALE = 20, // a unit at this morale or below panics
};

extern int32_t acting_unit;

// The path of the running move: cells from the unit's cell (entry 0) to the
// destination (entry path_steps) and the cumulative cost of each.
extern int32_t path_cells[PATH_MAX_CELLS];
extern int32_t path_costs[PATH_MAX_CELLS];
extern int32_t path_steps;
extern int32_t action_step; // the step the move is on

extern uint32_t portal_move_state; // 0 none, 1-5
extern int32_t portal_frame, portal_frames;

extern int32_t attack_kind;   // ATTACK_KIND_UNIT or ATTACK_KIND_CELL
extern int32_t attack_target; // the target unit's slot, or the target cell

extern int32_t dive_state, landing_state, takeoff_state; // 0 none, 1 start, 2 running
extern int32_t action_frame, action_frame_total;

extern int32_t turn_state; // 0 none, 1 start, 2 turning
extern int32_t turn_target_facing;

extern int32_t morph_direction;   // +1 forward, -1 backward (morph_state: platform/picture.h)
extern uint8_t ability_requested; // the ability follows when the turn and the morph are over

// Every action state at 0, no acting unit.
void actions_reset();

// 1 while a move or a portal move runs.
bool actions_move_running();

// Starts a move of the unit to a cell of its last computed movement range: the
// path is traced into path_cells and path_costs; returns its number of steps (0
// starts nothing). A caller that moves the view does so first.
int32_t action_start_move(int32_t unit, int32_t destination);
// Starts an attack of the unit on a unit slot (ATTACK_KIND_UNIT) or on a map cell
// (ATTACK_KIND_CELL).
void action_start_attack(int32_t unit, int32_t kind, int32_t target);
// Starts a turn on the spot to the facing (bit 0 cleared).
void action_start_turn(int32_t unit, int32_t facing);
// Starts the form change animation forward (+1) or backward (-1); keep_picture 1
// leaves its last frame on the unit.
void action_start_morph(int32_t unit, int32_t direction, int32_t keep_picture);
// The unit's special ability, carried out once no turn and no morph run.
void action_request_ability(int32_t unit);
// The 15-frame landing of a flying unit (its drawn offset 0, the vertical flag
// set) and the 15-frame rise of a unit already changed into its flying type (its
// drawn offset 120 rows, the vertical flag set).
void action_start_landing(int32_t unit);
void action_start_take_off(int32_t unit);

// One step of every running action, when slow_countdowns[1] is 0.
void actions_step();
