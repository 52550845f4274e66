// The rules of one step of a unit between two neighbouring cells, apart from its
// drawing: whether the step may start, how the unit enters the new cell, and the
// whole step without a view. The view's move animation (the battle_view entry
// anim_step_move) calls the first two where its frames need them; move_step_run
// takes the step through the view when it is connected, else headless.
//
// A step is driven by the caller: move_anim_state = MOVE_START, then one call per
// frame with (unit, from cell, to cell, the cell after it or 0 for the last step,
// the view origin), the result stored in move_anim_state, until it is MOVE_DONE.
// move_interrupted then tells whether the move must end (the new cell was taken, or
// an opposing unit came into view on entering it).
#pragma once
#include <cstdint>

// The unit type's movement class (its class bits 0-2): 1 a two-part unit with a
// turret, 2 an infantry squad; bit 2 flying.
enum : uint32_t { MOVE_CLASS_MASK = 7, MOVE_CLASS_TWO_PART = 1, MOVE_CLASS_SQUAD = 2 };

uint32_t move_unit_class(int32_t unit);

// True when the step cannot start: the new cell's layer for the unit (the air level
// for a flying unit, the ground otherwise) is taken. A step that names no unit in
// use, a cell off the map or two cells that are not neighbours is refused the same
// way, so that a wrong path cannot turn a unit to no facing or move it across the map.
bool move_step_blocked(int32_t unit, int32_t from_cell, int32_t to_cell);

// The unit enters to_cell from from_cell: its sight is added around the new cell
// before it is removed around the old one (so nothing it sees flickers out of
// view), its occupant entry moves from the old cell to the new one, and its cell,
// column and row fields name the new cell. Returns the result of adding the sight:
// 1 when an opposing unit came into view.
uint8_t move_step_enter(int32_t unit, int32_t from_cell, int32_t to_cell);

// True once the unit stands on to_cell's layer: the cell change of the step is done.
bool move_step_entered(int32_t unit, int32_t to_cell);
// A step of a unit in use between two neighbouring cells of the map.
bool move_step_valid(int32_t unit, int32_t from_cell, int32_t to_cell);
// The start of a step that may go on: move_interrupted and the slide's frame count
// cleared, the facing of the step and, with a following cell, of the next one, the
// turret's delay.
void move_step_begin(int32_t from_cell, int32_t to_cell, int32_t next_cell);

// The step as the view's animation takes it when nothing of it is shown: the same
// states, facings, cell change and move_interrupted, with no slide and no gradual
// turn: one call, two when the unit must turn first (the first sets its facing
// and returns MOVE_TURN). Nothing is drawn and no sound is played; the unit's
// picture is reloaded at rest through the view's entry (nothing without a view).
uint32_t move_step_headless(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                            int32_t origin_col, int32_t origin_row);

// One call of the step: the view's animation when it is connected, else headless.
uint32_t move_step_run(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                       int32_t origin_col, int32_t origin_row);
