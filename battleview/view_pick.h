// Picking: the map cell under a point of the war-map screen.
//
// Each cell owns a band of screen rows above the slot of its row pair: as high as
// its shape's tile (pick_shape_heights), starting where the tile's top row lies
// (pick_shape_y_adjust: -18 for the shapes whose north corner is raised) and moved
// by its height level. Bands of the cells of one column, two map rows apart, are
// stacked one under the other. Each row of a band is three runs that cover its 80
// pixels from left to right: the pixels of the cell's own tile and, left and right
// of them, those of its edge neighbours (above the west or east corner the
// north-west or north-east one, below it the south-west or south-east one).
#pragma once
#include <array>
#include <cstdint>

enum {
    PICK_SHAPES = 13,
    PICK_BAND_ROWS_MAX = 66,
    PICK_RUNS_PER_ROW = 3,
    PICK_CELL_WIDTH = 80,
};

// What a run of a band row picks. A picked cell lies on an even row, so its
// north-west neighbour is (x, y-1), north-east (x+1, y-1), south-west (x, y+1),
// south-east (x+1, y+1).
enum PickTarget : uint8_t { PICK_CELL = 0, PICK_NW = 1, PICK_NE = 2, PICK_SW = 3, PICK_SE = 4 };

struct PickRun {
    uint8_t target; // PickTarget
    uint8_t width;  // pixels
};

// By shape class 1-13 (index shape - 1).
extern const std::array<uint8_t, PICK_SHAPES> pick_shape_heights;
extern const std::array<int8_t, PICK_SHAPES> pick_shape_y_adjust;

// The three runs of row `row` of the band of shape class `shape` (1-13; any other
// shape counts as 2), null for a row outside the band. The flat shape's rows are
// fixed; those of the slopes follow the outline of their tiles.
const PickRun* pick_shape_runs(int32_t shape, int32_t row);

// The columns [*first, *end) of band row `row` that the cell's own tile covers:
// the opaque pixels of the tile's row `row` (tiles start at their band's top).
void pick_cell_span(int32_t shape, int32_t row, int32_t* first, int32_t* end);

// The index of the map cell under screen point (x, y) of a view whose window starts
// at origin_cell; 0 for none: below the view, on the bottom bar where its picture
// is drawn, or off the map. Only the first cell's height level is used; the walk
// over the cells above or below it stacks them by their shapes' bands and stops at
// the map's first and last rows.
int32_t view_screen_to_cell(int32_t x, int32_t y, int32_t origin_cell);
