// The geometry of a shot on the war map: where a cell and a unit are aimed at,
// which way the attacker turns, where its muzzle is, and how the projectile flies.
//
// Screen vectors are in view-buffer pixels: dx to the right, dy positive when the
// target stands higher on the screen than the attacker. A cell's aim point is its
// view-buffer position (MapCell.view_offset, split by the pitch into row and
// column) plus 40 in x and half its shape's centre height in y; a flying unit's is
// 120 rows higher. Facings count clockwise from screen up in sixteenths.
#pragma once
#include <cstdint>

enum {
    CELL_SHAPES = 13,
    FACINGS = 16,
    FLYING_AIM_LIFT = 120,
    AIM_CELL_X = 40,  // from the cell's position to its middle
    ANIM_CELL_Y = 18, // a slot's offset counts from this row below the cell's position
    FLIGHT_STEP_PIXELS = 10,
};

struct ScreenPoint {
    int32_t x, y;
};

// By cell shape 1-13.
extern const int32_t shape_centre_heights[CELL_SHAPES];
// By cell shape 1-13 and facing: where the muzzle lies from the attacker's aim point.
// Flying units use the row of shape 1.
extern const ScreenPoint muzzle_offsets[CELL_SHAPES][FACINGS];

// Half the centre height of a shape (toward zero), 0 for a shape outside 1-13.
int32_t attack_half_centre_height(int shape);
// A cell's view-buffer position (column and row of its offset), and its aim point.
ScreenPoint attack_cell_position(int cell);
ScreenPoint attack_cell_aim_point(int cell);
// The screen vector between two units from their map positions (for an attacker
// out of view): columns, rows, height levels and the cells' centre heights.
void attack_map_vector(int attacker, int target_cell, int32_t* dx, int32_t* dy);
// The facing toward a screen vector in single precision, the boundaries at the
// tangents of 11.25 and 33.75 degrees; a zero vector keeps `current`.
int attack_wanted_facing(int32_t dx, int32_t dy, int current);
// Moves a start point back along the line toward the target into the box
// [x0, x1] x [y0, y1] (coordinates truncated toward zero).
ScreenPoint attack_clip_start(ScreenPoint start, ScreenPoint target, int32_t x0, int32_t x1, int32_t y0,
                              int32_t y1);
