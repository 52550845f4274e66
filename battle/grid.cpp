/*
 * Turns cell numbers into columns and rows and answers neighbour, direction, distance and entry
 * questions from them. The geometry goes through battle_cell_row and battle_cell_col, so map_width
 * must be set first. The neighbour functions also read map_cells; nothing here writes the map.
 */
#include "battle/grid.h"

#include "battle/state/records.h"

#include <cstdlib>

int battle_cell_row(int cell) {
    if (map_width <= 0) return 0;
    return static_cast<int>(static_cast<uint32_t>(cell) / static_cast<uint32_t>(map_width));
}

int battle_cell_col(int cell) {
    return cell - battle_cell_row(cell) * map_width;
}

static int even_row(int cell) {
    return (battle_cell_row(cell) & 1) == 0 ? 1 : 0;
}

static int object_class_at(int cell) {
    // Reading past the table would take a class from memory that is no cell.
    if (cell < 0 || cell >= MAP_CELL_CAPACITY) return OBJECT_CLASS_MASK;
    return map_cells[cell].object & OBJECT_CLASS_MASK;
}

// With map_width 100, cell 205 is on even row 2, so this neighbour is 205 + 99 + 1 = 305; from 305
// on odd row 3 it is 404.
int battle_get_neighbour_sw(int cell, int* out) {
    *out = cell + map_width - 1 + even_row(cell);
    return object_class_at(*out);
}

int battle_get_neighbour_nw(int cell, int* out) {
    *out = cell - map_width - 1 + even_row(cell);
    return object_class_at(*out);
}

int battle_get_neighbour_se(int cell, int* out) {
    *out = cell + map_width + even_row(cell);
    return object_class_at(*out);
}

int battle_get_neighbour_ne(int cell, int* out) {
    *out = cell - map_width + even_row(cell);
    return object_class_at(*out);
}

// Compares columns and rows, not indexes: with map_width 100, cells 99 and 100 differ by 1 but lie
// at opposite map edges, so the answer is -1.
int move_get_direction(int from, int to) {
    int e = even_row(from);
    int dx = battle_cell_col(to) - battle_cell_col(from);
    int dy = battle_cell_row(to) - battle_cell_row(from);
    struct Offset {
        int dx, dy, facing;
    };
    const Offset table[8] = {
        {0, -2, FACING_N}, {e, -1, FACING_NE},    {1, 0, FACING_E},  {e, 1, FACING_SE},
        {0, 2, FACING_S},  {e - 1, 1, FACING_SW}, {-1, 0, FACING_W}, {e - 1, -1, FACING_NW},
    };
    for (const Offset& o : table)
        if (o.dx == dx && o.dy == dy) return o.facing;
    return -1;
}

int move_step_facing(int current, int goal) {
    if (current == goal) return current;
    int step;
    if (goal > current)
        step = goal - current <= 8 ? 1 : -1;
    else
        step = current - goal <= 8 ? -1 : 1;
    // A gap above 8 is shorter across 0: from 2 to 14 the steps are 1, 0, 15, 14, the mask turning
    // -1 into 15.
    return (current + step) & 15;
}

int path_measure_distance(int a, int b) {
    int xa = battle_cell_col(a), ya = battle_cell_row(a);
    int xb = battle_cell_col(b), yb = battle_cell_row(b);
    if ((ya & 1) == (yb & 1)) return std::abs(yb - ya) / 2 + std::abs(xb - xa);
    if ((ya & 1) == 0) { // the first cell must be the one on the odd row
        int t = xa;
        xa = xb;
        xb = t;
        t = ya;
        ya = yb;
        yb = t;
    }
    int h = std::abs(yb - ya) / 2;
    // From (5, 3) both (4, 2) and (5, 2) give 1: columns to the right need the extra 1 because odd
    // rows lie half a cell further left.
    return xa > xb ? h + (xa - xb) : h + (xb - xa) + 1;
}

int move_can_enter_cell(int class_bits, int object_class) {
    if (object_class == OBJECT_NONE) return 1;
    if (class_bits & CLASS_FLYING) return 1;
    switch (class_bits & (CLASS_PASS_A | CLASS_PASS_B)) {
    // The restriction counts only for this pass bit alone; a class with both pass bits ignores it.
    case CLASS_PASS_A: return object_class == OBJECT_PASS_A && !(class_bits & CLASS_RESTRICT_A);
    case CLASS_PASS_B: return object_class == OBJECT_PASS_B;
    case CLASS_PASS_A | CLASS_PASS_B: return object_class == OBJECT_PASS_A || object_class == OBJECT_PASS_B;
    default: return 0;
    }
}
