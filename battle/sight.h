// Line of sight and fog of war: the window scan that adds and removes a unit's sight,
// marks and lists attackable cells and answers sight questions; the ray test behind
// it; the commit of the player's view, the reveal from a cell, the queries; and the
// target lists built on the scan's marks.
#pragma once
#include "battle/window.h"

#include <cstdint>

enum ScanMode : int32_t {
    SCAN_SIGHT = 1,           // add (+1) or remove (-1) a unit's sight; 1 = something new came into view
    SCAN_ATTACK = 2,          // mark and list the cells the unit can attack now
    SCAN_AI_TARGETS = 3,      // like SCAN_ATTACK, only cells with a player's unit the other side may target
    SCAN_REACH = 4,           // mark and list every cell within the range, no sight test
    SCAN_REACH_IN_SIGHT = 5,  // mark and list the cells within the range in line of sight
    SCAN_SEE_CELL = 6,        // 3 ground of los_target_cell seen, 1 only its air level, 0 not seen
    SCAN_HIT_UNIT = 7,        // 1 when the unit can hit los_target_unit from where it stands
    SCAN_SIGHT_FROM_CELL = 8, // who is a cell: mark what an eye above it sees, no viewer counted
};

// One cell of the sight window: window row i, column k; (20, 20) is the observer.
struct SightCell {
    uint16_t height;      // height level when in range, else 0
    uint8_t shape_code;   // shape 1-13 or a blocking-object code; 0 outside the map or range
    uint16_t ground_seen; // 1 = in range, after the sight test 1 = the ground is seen
    int32_t cell;         // map cell index; 0 outside the map or range
    uint16_t air_seen;    // 1 = the air level is seen although the ground is not
};

enum { TARGET_CELLS_ROOM = 1764, AIR_TARGET_CELLS_ROOM = WINDOW_CELLS };

extern const uint8_t sight_ring_table[WINDOW_SIZE][WINDOW_SIZE];
// Entry n: the number of window cells within n rings of the centre (entry 0 the centre
// alone), 1 up to 1313 for the whole window.
enum { SIGHT_RING_COUNTS = 21 };
extern const uint16_t sight_ring_cell_counts[SIGHT_RING_COUNTS];
extern SightCell sight_window[WINDOW_SIZE][WINDOW_SIZE];

extern float los_eye_lift;      // the observer's eye above its cell's height level
extern int32_t los_target_cell; // asked about by SCAN_SEE_CELL
extern int32_t los_target_unit; // slot asked about by SCAN_HIT_UNIT
extern int32_t target_cells[TARGET_CELLS_ROOM];
extern int32_t target_cell_count;
extern int32_t air_target_cells[AIR_TARGET_CELLS_ROOM];
extern int32_t air_target_cell_count;
extern int32_t flood_cells[MAP_CELL_CAPACITY]; // cells carrying the flood mark in one sight commit
extern int32_t flood_cell_count;

// who: unit slot 0-99 (a cell index for SCAN_SIGHT_FROM_CELL); range in rings;
// delta +1 / -1 / 0 for the sight modes. See ScanMode for the results.
uint8_t los_scan_window(int32_t who, int32_t range, int32_t delta, int32_t mode);

// Is the point above window cell (i, k) seen from the observer of the running scan?
// lift 0 the ground point, 2 the air level. 1 clear, 0 blocked; writes the cell's seen fields.
int32_t los_test_ray(int32_t k, int32_t i, int32_t lift);
// The same answer with the exact test run on every cell of the walk, where los_test_ray
// passes over the cells the line runs high above; tests compare the two.
int32_t los_test_ray_every_cell(int32_t k, int32_t i, int32_t lift);
// The running scan's rays to every cell in range of the square lo..hi, row by row from
// the centre outwards: the ground first, then the air level where the ground is hidden
// and something could be seen there. The answers of los_test_ray, with what each cell
// can stop worked out once for the square.
void los_test_rays(int32_t lo, int32_t hi);

void los_commit_visibility();
void los_flood_reveal(int32_t cell, int32_t delta);
void los_clear_target_marks();
int32_t los_can_see_cell(int32_t unit, int32_t cell);
int32_t los_can_attack_unit(int32_t unit, int32_t target);
int32_t los_can_fire_at(int32_t unit, int32_t target);
void los_reveal_from_cell(int32_t cell, int32_t range);

// The units within `range` rings of `unit` (kinds 1-6), their slots written to out (room
// for 99, or nullptr); afterwards the marks of display_unit are rebuilt. Returns the count.
int32_t combat_list_targets(int32_t unit, int32_t range, int32_t kind, uint8_t* out, int32_t display_unit);
// The same, as if the unit stood on `cell`.
int32_t combat_list_targets_from(int32_t unit, int32_t cell, int32_t range, int32_t kind, uint8_t* out,
                                 int32_t display_unit);
