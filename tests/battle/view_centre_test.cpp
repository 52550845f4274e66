// Centring the war map's view window: the origin for a cell, its bounds, the cell
// at a window's centre and the origin that keeps both cells of a move in sight.
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

namespace {

// A 60 x 80 map seen at 640 x 480: an 11 x 30 window, 400 rows high, so centring
// puts a cell 5 columns and 9 rows from the origin; origins reach (48, 48).
struct Centring : ::testing::Test {
    BattleFixture f;
    void SetUp() override {
        f.map(60, 80);
        view_geometry_compute(&view_geometry, 640, 480, 1577472);
    }
};

TEST_F(Centring, OriginsForCells) {
    struct Case {
        const char* why;
        int col, row;
        int want_col, want_row, col_correction, row_correction;
    };
    const Case cases[] = {
        {"near the first cell both clamp to 0", 3, 5, 0, 0, 2, 4},
        {"inside the map nothing clamps", 30, 41, 25, 32, 0, 0},
        {"an odd row is raised by one (no bound moved it)", 30, 40, 25, 32, 0, 0},
        {"an odd row is raised, never lowered", 30, 42, 25, 34, 0, 0},
        {"near the last cell the upper bounds hold", 58, 79, 48, 48, 5, 22},
        {"the last origin exactly", 53, 57, 48, 48, 0, 0},
    };
    for (const Case& c : cases) {
        int col = c.col, row = c.row, dc = -1, dr = -1;
        view_centre_on_cell_delta(&col, &row, &dc, &dr);
        EXPECT_EQ(col, c.want_col) << c.why;
        EXPECT_EQ(row, c.want_row) << c.why;
        EXPECT_EQ(dc, c.col_correction) << c.why;
        EXPECT_EQ(dr, c.row_correction) << c.why;
        int col2 = c.col, row2 = c.row;
        view_centre_on_cell(&col2, &row2);
        EXPECT_EQ(col2, c.want_col) << c.why;
        EXPECT_EQ(row2, c.want_row) << c.why;
    }
}

TEST_F(Centring, AMapSmallerThanTheWindowKeepsTheOriginAtItsFirstCell) {
    f.map(8, 20); // bounds 8 - 11 - 1 = -4 and 20 - 30 - 2 = -12
    int col = 6, row = 17;
    view_centre_on_cell(&col, &row);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    view_origin_for_move(f.cell(1, 2), f.cell(7, 19), &col, &row);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
}

TEST_F(Centring, TheCentreCellOfAWindowIsTheCellThatCentresIt) {
    EXPECT_EQ(view_centre_cell(25, 32), f.cell(30, 41));
    EXPECT_EQ(view_centre_cell(0, 0), f.cell(5, 9));
}

TEST_F(Centring, RowBack) {
    struct Case {
        int row, want;
    };
    const Case cases[] = {{10, 6}, {4, 0}, {3, 0}, {0, 0}};
    for (const Case& c : cases) {
        int row = c.row;
        view_row_back(12345, &row);
        EXPECT_EQ(row, c.want) << c.row;
    }
}

TEST_F(Centring, OriginsForMoves) {
    struct Case {
        const char* why;
        int from_col, from_row, to_col, to_row;
        int want_col, want_row;
    };
    // Centred on (30, 41) the room is 5 - 3 = 2 columns and 9 - 3 = 6 rows.
    const Case cases[] = {
        {"the same cell: centred on it", 30, 41, 30, 41, 25, 32},
        {"20 rows down shifts by the whole room, 6", 30, 41, 30, 61, 25, 38},
        {"20 rows up the same way", 30, 61, 30, 41, 25, 46},
        {"within the room nothing shifts", 30, 41, 31, 45, 25, 32},
        {"7 rows down shifts by 1, raised to an even row", 30, 41, 30, 48, 25, 34},
        {"10 columns east shifts by the room, 2", 30, 41, 40, 41, 27, 32},
        {"8 columns west the same way", 30, 41, 22, 41, 23, 32},
        // Centred on (30, 75) the row is clamped by 18 > 6: no room, no shift.
        {"a clamped origin has no room", 30, 75, 30, 55, 25, 48},
        // Centred on (3, 11) the column is clamped by 2: 0 room.
        {"a clamped column has no room", 3, 11, 13, 11, 0, 2},
    };
    for (const Case& c : cases) {
        int col = -7, row = -7;
        view_origin_for_move(f.cell(c.from_col, c.from_row), f.cell(c.to_col, c.to_row), &col, &row);
        EXPECT_EQ(col, c.want_col) << c.why;
        EXPECT_EQ(row, c.want_row) << c.why;
    }
}

} // namespace
