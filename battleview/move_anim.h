// The move animation: one frame of a unit's step from one cell to its neighbour on
// the war map. The unit turns toward the new cell one facing step a frame (a unit
// with a turret turns it too), slides from its cell's anchor to the point where it
// crosses into the new cell, enters it (the cell change of battle/move_core.h:
// sight, occupancy, its place in the view), and slides on to the new cell's anchor.
// A step that nothing of shows (a unit not in view or not seen, the Jump setting, a
// cell outside the window) takes one call, two when the unit turns.
//
// The slide is in view-buffer pixels: v = 2 a frame (4 at the Fast setting) along
// the major axis, the minor one following by the ratio of the two, rounded to single
// precision, its product with the offset rounded up. Every frame is drawn into the
// view buffer in the redraw order of the renderer with only the units near the mover
// redrawn; the battle presents it at the end of its frame.
#pragma once
#include <cstdint>

enum { MOVE_ENTRY_SHAPES = 13, MOVE_ENTRY_DIRECTIONS = 8 };

// Per cell shape class 1-13: the x and then the y offsets, from the cell's anchor,
// of the point where a unit crosses into the cell, by the column d = ((facing >> 1)
// + 4) & 7 of its direction of travel (S, SW, W, NW, N, NE, E, SE). y includes the
// shape's slope.
extern const int8_t move_entry_offsets[MOVE_ENTRY_SHAPES][2][MOVE_ENTRY_DIRECTIONS];

// The entry column of a facing, and a shape class as the table counts it (one outside
// 1-13 counts as 2).
int32_t move_entry_column(int32_t facing);
int32_t move_entry_shape(int32_t shape);

// The minor offset of a slide at major offset m: m times the ratio of the two
// components rounded to single precision, the exact product rounded up.
int32_t move_slide_minor(int32_t m, int32_t minor, int32_t major);

// One frame of the step; the new MoveAnimState (battle/move_step.h). The battle sets
// move_anim_state to MOVE_START before the first call of a step and stores every
// result in it.
int32_t anim_step_move(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                       int32_t origin_col, int32_t origin_row);
