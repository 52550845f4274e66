// Movement: the range a unit can reach this turn (costs over a 41 x 41 window around
// it), the path back to it from a chosen cell, whole-map routes for the player's
// orders and the enemy AI, and the redraw marks of a running move or attack.
#pragma once
#include "battle/window.h"

#include <cstdint>

enum { RANGE_COST_NONE = 10000 };

// One cell of the movement window, indexed [j][k]: k - 20 steps NE and j - 20 steps SE
// from the unit's cell.
struct RangeCell {
    uint16_t cost;         // cheapest cost found; 10000 = no way
    uint8_t entry_dir;     // facing from the cell back to the neighbour it was entered from
    uint16_t step_cost;    // cost of one step into the cell; 10000 = cannot be entered
    int32_t cell;          // map cell index; 0 outside the reachable square or playable area
    uint16_t object_class; // 0 for flying units and units that move through objects
};

extern RangeCell range_window[WINDOW_SIZE][WINDOW_SIZE];
extern int32_t range_cell_list[WINDOW_CELLS];
extern int32_t range_cost_list[WINDOW_CELLS];
extern int32_t range_cell_count;

void path_clear_range_marks();
void path_compute_range(int32_t slot);
int32_t path_relax_cell(int32_t k, int32_t j);

#pragma pack(push, 1)
struct RouteCell {
    int16_t value;  // -1 blocked, 0 free and not reached, n >= 1 reached in wave n (start 1)
    int32_t parent; // cell it was reached from
};
#pragma pack(pop)
static_assert(sizeof(RouteCell) == 6);

struct RoutePos {
    uint16_t col, row;
};

// A path traced in the window has at most one entry per window cell.
enum { PATH_MAX_CELLS = WINDOW_CELLS };

// The route grid and queue of the route helpers: every map cell has room in both.
extern RouteCell route_grid[MAP_CELL_CAPACITY];
extern RoutePos route_queue[MAP_CELL_CAPACITY];

// Path from the unit to `target` in the last computed range: cells and costs (room for
// PATH_MAX_CELLS each), the unit's cell first with cost 0. Returns the steps, 0 for none.
int32_t path_trace_to_cell(int32_t target, int32_t* cells, int32_t* costs, int32_t slot);
int32_t path_flood_route(int32_t start_col, int32_t start_row, int32_t target_col, int32_t target_row,
                         RouteCell* grid, RoutePos* queue, int32_t queue_length);
void path_reset_route_grid(RouteCell* grid);
// mode 1 reachable, 2 attack still possible after the move. -1 for none.
int32_t path_find_farthest_on_route(int32_t target, int32_t slot, int32_t reselect, int32_t mode);
int32_t path_step_toward_cell(int32_t target, int32_t slot, int32_t reselect, int32_t mode);
int32_t path_count_steps_between(int32_t a, int32_t b, RouteCell* grid);
// mode 1 steps, 2 the target's cell, 3 (and 4, b a cell) steps with the route's cells
// written to out (at most out_room of them). -1 when there is no route.
int32_t path_find_route_to_target(int32_t a, int32_t b, int32_t mode, int32_t* out, int32_t out_room);
// Between hold and release (they nest) the caller changes no cell's object or border
// mark (the occupants may change: free-passage routes do not read them):
// path_find_route_to_target then answers the routes from one start out of one flood
// over the map, carried on as far as each question needs, with the same answers.
void path_routes_hold_map();
void path_routes_release_map();
struct PathRoutesHeld {
    PathRoutesHeld() { path_routes_hold_map(); }
    ~PathRoutesHeld() { path_routes_release_map(); }
    PathRoutesHeld(const PathRoutesHeld&) = delete;
    PathRoutesHeld& operator=(const PathRoutesHeld&) = delete;
};

void move_mark_nearby_units(int32_t slot);
void move_clear_nearby_marks();
