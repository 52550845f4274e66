// STAND-IN (running actions): the state of the actions that the player's orders
// start, and the starts of a move and an attack, until the running actions are
// built; actions_standin.cpp holds them and runs nothing.
#pragma once
#include "battle/movement.h"
#include "platform/picture.h" // morph_state, morph_keep_picture

#include <cstdint>

enum : int32_t { ATTACK_KIND_UNIT = 0, ATTACK_KIND_CELL = 1 };

extern int32_t acting_unit; // the unit the running actions act on
extern int32_t path_cells[PATH_MAX_CELLS];
extern int32_t path_costs[PATH_MAX_CELLS];
extern int32_t path_steps;
extern int32_t action_step;
extern uint32_t portal_move_state;
extern int32_t attack_kind;   // ATTACK_KIND_*
extern int32_t attack_target; // a unit slot or a cell
extern uint32_t turn_state;
extern int32_t turn_target_facing;
extern int32_t morph_direction; // +1 forward, -1 backward
extern uint8_t ability_requested;
extern uint32_t landing_state;
extern uint32_t takeoff_state;

// A move of the unit to the cell along its traced path: 1 when it started (a path
// of at least one step), else 0.
int32_t action_start_move(int32_t unit, int32_t cell);
// An attack of the unit on a unit slot (ATTACK_KIND_UNIT) or a cell.
void action_start_attack(int32_t unit, int32_t kind, int32_t target);
