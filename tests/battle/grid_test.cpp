#include "battle/grid.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

namespace {
int C(int col, int row) {
    return BattleFixture::cell(col, row);
}
} // namespace

TEST(Grid, EdgeNeighboursFollowTheStagger) {
    BattleFixture f;
    f.map(20, 40);
    f.object(6, 9, 0xA003);  // a wall NE of (5, 10)
    f.object(5, 12, 0x9001); // class 0x9000 SE of (5, 11)
    struct Case {
        int col, row;
        int (*fn)(int, int*);
        int want_col, want_row, want_class;
    } cases[] = {
        {5, 10, battle_get_neighbour_ne, 6, 9, 0xA000},  {5, 10, battle_get_neighbour_nw, 5, 9, 0},
        {5, 10, battle_get_neighbour_se, 6, 11, 0},      {5, 10, battle_get_neighbour_sw, 5, 11, 0},
        {5, 11, battle_get_neighbour_ne, 5, 10, 0},      {5, 11, battle_get_neighbour_nw, 4, 10, 0},
        {5, 11, battle_get_neighbour_se, 5, 12, 0x9000}, {5, 11, battle_get_neighbour_sw, 4, 12, 0},
    };
    for (const Case& c : cases) {
        int out = -1;
        int cls = c.fn(C(c.col, c.row), &out);
        EXPECT_EQ(out, C(c.want_col, c.want_row)) << c.col << "," << c.row;
        EXPECT_EQ(cls, c.want_class) << c.col << "," << c.row;
    }
}

TEST(Grid, NeighboursAtTheTableEdgesAreNeverRead) {
    BattleFixture f;
    f.map(20, 40);
    int out = 0;
    // Row 0: the NE and NW neighbours lie before the table.
    EXPECT_EQ(battle_get_neighbour_ne(C(3, 0), &out), 0xF800);
    EXPECT_EQ(out, C(3, 0) - 20 + 1);
    EXPECT_EQ(battle_get_neighbour_nw(C(0, 0), &out), 0xF800);
    EXPECT_EQ(out, -20);
    // The last cell of the table: its south neighbours lie beyond it.
    f.map(140, 110);
    int last = MAP_CELL_CAPACITY - 1;
    EXPECT_EQ(battle_get_neighbour_se(last, &out), 0xF800);
    EXPECT_EQ(battle_get_neighbour_sw(last, &out), 0xF800);
    // A map edge inside the table is not checked: the index wraps to the next row.
    EXPECT_EQ(battle_get_neighbour_se(C(139, 10), &out), 0);
    EXPECT_EQ(out, C(0, 12));
}

TEST(Grid, DirectionToEachNeighbour) {
    BattleFixture f;
    for (int row : {10, 11}) {
        int e = row % 2 == 0 ? 1 : 0;
        int from = C(5, row);
        struct Case {
            int col, row, facing;
        } cases[] = {
            {5, row - 2, 0}, {5 + e, row - 1, 2},  {6, row, 4},  {5 + e, row + 1, 6},
            {5, row + 2, 8}, {4 + e, row + 1, 10}, {4, row, 12}, {4 + e, row - 1, 14},
        };
        for (const Case& c : cases) EXPECT_EQ(move_get_direction(from, C(c.col, c.row)), c.facing) << row;
        EXPECT_EQ(move_get_direction(from, C(8, row)), -1);
        EXPECT_EQ(move_get_direction(from, from), -1);
    }
    // The neighbour operations and the directions agree.
    int out;
    battle_get_neighbour_sw(C(1, 21), &out);
    EXPECT_EQ(move_get_direction(C(1, 21), out), FACING_SW);
    // At the map's left edge the SW neighbour of an odd row wraps to the last cell
    // of the same row: no neighbour, so no direction.
    battle_get_neighbour_sw(C(0, 21), &out);
    EXPECT_EQ(out, C(19, 21));
    EXPECT_EQ(move_get_direction(C(0, 21), out), -1);
}

TEST(Grid, TurningTakesTheShorterWay) {
    struct Case {
        int current, goal, want;
    } cases[] = {
        {0, 8, 1},  {8, 0, 7},   {15, 0, 0}, {0, 15, 15}, {3, 3, 3},
        {2, 12, 1}, {12, 2, 13}, {4, 11, 5}, {11, 4, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(move_step_facing(c.current, c.goal), c.want) << c.current << "->" << c.goal;
    // Repeated steps reach the goal.
    int facing = 14, steps = 0;
    while (facing != 2 && steps < 16) facing = move_step_facing(facing, 2), ++steps;
    EXPECT_EQ(steps, 4);
}

TEST(Grid, StepDistances) {
    BattleFixture f;
    f.map(20, 40);
    struct Case {
        int xa, ya, xb, yb, want;
    } cases[] = {
        {5, 10, 5, 10, 0},  {5, 10, 5, 8, 1},   {5, 10, 5, 11, 1}, {5, 10, 4, 11, 2},   {5, 10, 6, 11, 1},
        {5, 11, 5, 10, 1},  {5, 11, 4, 10, 1},  {5, 11, 6, 10, 2}, {5, 10, 5, 14, 2},   {5, 10, 7, 10, 2},
        {0, 0, 19, 39, 38}, {19, 0, 0, 39, 39}, {0, 1, 0, 0, 1},   {19, 38, 19, 39, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_measure_distance(C(c.xa, c.ya), C(c.xb, c.yb)), c.want)
            << c.xa << "," << c.ya << " to " << c.xb << "," << c.yb;
        EXPECT_EQ(path_measure_distance(C(c.xb, c.yb), C(c.xa, c.ya)), c.want) << "reversed";
    }
    // Every neighbour is one step away, every cell two steps away in a straight line two.
    for (int row : {10, 11}) {
        int from = C(5, row), n1, n2;
        for (auto fn : {battle_get_neighbour_ne, battle_get_neighbour_nw, battle_get_neighbour_se,
                        battle_get_neighbour_sw}) {
            fn(from, &n1);
            fn(n1, &n2);
            EXPECT_EQ(path_measure_distance(from, n1), 1);
            EXPECT_EQ(path_measure_distance(from, n2), 2);
        }
    }
}

TEST(Grid, PuttingUnitsOnCellsWithObjects) {
    struct Case {
        int bits, object_class, want;
    } cases[] = {
        {0x00, 0x0000, 1}, {0x00, 0x9000, 0}, {0x00, 0x7000, 0}, {0x02, 0x9000, 1}, {0x82, 0x9000, 0},
        {0x02, 0x6000, 0}, {0x08, 0x6000, 1}, {0x08, 0x7000, 0}, {0x08, 0x9000, 0}, {0x0A, 0x9000, 1},
        {0x0A, 0x6000, 1}, {0x0A, 0xA000, 0}, {0x8A, 0x9000, 1}, {0x04, 0xF000, 1}, {0x04, 0x7000, 1},
        {0x34, 0x8800, 1}, {0x30, 0x0000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(move_can_enter_cell(c.bits, c.object_class), c.want)
            << std::hex << c.bits << " on " << c.object_class;
}
