// Picking the cell under a screen point: the flat band's runs, the bar's top rows,
// height levels, the walks over the map's first and last rows.
#include "battle/state/view_geometry.h"
#include "battleview/bar_state.h"
#include "battleview/view_pick.h"
#include "tests/support/battle_fixture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A 60 x 80 flat map at the middle height level, seen at 640 x 480 (view 400 rows,
// the bar's top rows from 380); the window's origin at (10, 20). Screen row 0 is the
// first row of the band of window row 2: cell (11 + x div 80, 22).
struct Picking : ::testing::Test {
    BattleFixture f;
    int origin = 0;
    void SetUp() override {
        f.map(60, 80);
        for (int i = 0; i < 60 * 80; ++i) map_cells[i].height = VIEW_HEIGHT_MIDDLE;
        view_geometry_compute(&view_geometry, 640, 480, 1577472);
        std::memset(bar_picture, 0, sizeof bar_picture);
        origin = f.cell(10, 20);
    }
};

// The flat shape's runs: rows 0-22 {NW, w} {cell, 80 - 2w} {NE, w} with w = 39 - 5r/3
// rounded; row 23 the cell alone; rows 24-46 {SW, v} {cell, 80 - 2v} {SE, v} with
// v = 1 + 5(r - 24)/3 rounded (row 24's last two pixels go to the SW neighbour);
// row 47 the two lower neighbours.
TEST(PickRuns, FlatShapeRows) {
    for (int r = 0; r < 48; ++r) {
        const PickRun* runs = pick_shape_runs(1, r);
        ASSERT_NE(runs, nullptr) << r;
        int total = runs[0].width + runs[1].width + runs[2].width;
        if (r < 23) {
            int w = int(std::lround(39.0 - 5.0 * r / 3.0));
            EXPECT_EQ(runs[0].target, PICK_NW) << r;
            EXPECT_EQ(runs[0].width, w) << r;
            EXPECT_EQ(runs[1].target, PICK_CELL) << r;
            EXPECT_EQ(runs[1].width, 80 - 2 * w) << r;
            EXPECT_EQ(runs[2].target, PICK_NE) << r;
            EXPECT_EQ(runs[2].width, w) << r;
        } else if (r == 23) {
            EXPECT_EQ(runs[0].target, PICK_CELL);
            EXPECT_EQ(runs[0].width, 80);
        } else if (r == 24) {
            EXPECT_EQ(runs[0].target, PICK_SW);
            EXPECT_EQ(runs[0].width, 1);
            EXPECT_EQ(runs[1].width, 78);
            EXPECT_EQ(runs[2].target, PICK_SW);
            EXPECT_EQ(runs[2].width, 2);
            EXPECT_EQ(total, 81);
            continue;
        } else if (r < 47) {
            int v = int(std::lround(1.0 + 5.0 * (r - 24) / 3.0));
            EXPECT_EQ(runs[0].target, PICK_SW) << r;
            EXPECT_EQ(runs[0].width, v) << r;
            EXPECT_EQ(runs[1].width, 80 - 2 * v) << r;
            EXPECT_EQ(runs[2].target, PICK_SE) << r;
            EXPECT_EQ(runs[2].width, v) << r;
        } else {
            EXPECT_EQ(runs[0].target, PICK_SW);
            EXPECT_EQ(runs[0].width, 40);
            EXPECT_EQ(runs[1].target, PICK_SE);
            EXPECT_EQ(runs[1].width, 40);
        }
        EXPECT_EQ(total, 80) << r;
    }
    EXPECT_EQ(pick_shape_runs(1, 48), nullptr);
}

// Every slope's rows cover 80 or 81 pixels, and its own run shrinks to nothing at
// the band's last row, as its tile does at the south corner.
TEST(PickRuns, EverySlopeRowCoversTheSlot) {
    for (int s = 1; s <= 13; ++s) {
        int height = pick_shape_heights[s - 1];
        for (int r = 0; r < height; ++r) {
            const PickRun* runs = pick_shape_runs(s, r);
            int total = runs[0].width + runs[1].width + runs[2].width;
            EXPECT_TRUE(total == 80 || total == 81) << s << " row " << r;
        }
        int first, end;
        pick_cell_span(s, 0, &first, &end);
        EXPECT_TRUE(first < 40 && end > 40) << "the north corner is in the first row of shape " << s;
        pick_cell_span(s, height - 1, &first, &end);
        EXPECT_EQ(end - first, 0) << "shape " << s;
        EXPECT_EQ(pick_shape_runs(s, height), nullptr);
    }
}

TEST_F(Picking, FlatBandRowZero) {
    struct Case {
        int x;
        int col, row;
    };
    const Case cases[] = {
        {80 + 0, 12, 21},  // x mod 80 = 0: the north-west neighbour (x, y-1) of (12, 22)
        {80 + 39, 12, 22}, // the cell itself
        {80 + 41, 13, 21}, // the north-east neighbour (x+1, y-1)
    };
    for (const Case& c : cases) EXPECT_EQ(view_screen_to_cell(c.x, 0, origin), f.cell(c.col, c.row)) << c.x;
}

TEST_F(Picking, BandsStackDownTheColumn) {
    struct Case {
        const char* why;
        int x, y;
        int col, row;
    };
    const Case cases[] = {
        {"the widest row of the first band", 5, 23, 11, 22},
        {"the second band, three rows pairs down", 40, 3 * 48 + 10, 11, 28},
        {"a lower corner: the south-east neighbour", 79, 46, 12, 23},
        {"a lower corner: the south-west neighbour", 0, 46, 11, 23},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view_screen_to_cell(c.x, c.y, origin), f.cell(c.col, c.row)) << c.why;
}

TEST_F(Picking, HeightLevelsMoveTheFirstBand) {
    struct Case {
        const char* why;
        uint8_t level;
        int y;
        int col, row;
    };
    // Cell (11, 22) under x = 40; its level moves its band 18 rows per level.
    const Case cases[] = {
        {"two levels up, its band ends 36 rows higher", VIEW_HEIGHT_MIDDLE + 2, 5, 11, 22},
        {"two levels up, below its band the next cell", VIEW_HEIGHT_MIDDLE + 2, 13, 11, 24},
        {"two levels down, the cell above it comes first", VIEW_HEIGHT_MIDDLE - 2, 10, 11, 20},
        {"two levels down, the cell itself further down", VIEW_HEIGHT_MIDDLE - 2, 40, 11, 22},
    };
    for (const Case& c : cases) {
        f.at(11, 22).height = c.level;
        EXPECT_EQ(view_screen_to_cell(40, c.y, origin), f.cell(c.col, c.row)) << c.why;
    }
}

TEST_F(Picking, TheBarsTopRowsHideTheMapWhereTheyAreDrawn) {
    const int y = 400 - 20; // the bar's first row
    bar_picture[120] = 7;   // drawn at bar column 120 of its first row
    EXPECT_EQ(view_screen_to_cell(120, y, origin), 0);
    // 380 = 7 bands of 48 and 44 rows: row 44 of the band of (12, 36), whose lower
    // neighbours own 34 pixels on each side (v = 1 + 5 x 20 / 3 rounded).
    EXPECT_EQ(view_screen_to_cell(121, y, origin), f.cell(12, 36)) << "transparent: the map under it";
    EXPECT_EQ(view_screen_to_cell(80 + 33, y, origin), f.cell(12, 37)) << "its south-west neighbour";
    EXPECT_EQ(view_screen_to_cell(120, y - 1, origin), f.cell(12, 36)) << "above the bar";
    EXPECT_EQ(view_screen_to_cell(100, 400, origin), 0) << "below the view";
    EXPECT_EQ(view_screen_to_cell(-1, 10, origin), 0);
}

TEST_F(Picking, TheWideScreensBarLeavesItsSidesToTheMap) {
    view_geometry_compute(&view_geometry, 1024, 768, 1577472); // bar from x 192 to 832
    std::memset(bar_picture, 7, sizeof bar_picture);
    const int y = 688 - 20;
    EXPECT_NE(view_screen_to_cell(191, y, origin), 0);
    EXPECT_EQ(view_screen_to_cell(192, y, origin), 0);
    EXPECT_EQ(view_screen_to_cell(831, y, origin), 0);
    EXPECT_NE(view_screen_to_cell(832, y, origin), 0);
}

// At origin row 0 the first cell is on row 2; at the lowest level its band starts
// 36 rows below the screen's top, so the walk goes up to row 0, whose 30-row band
// still starts below the point: the walk stops at the map's first row.
TEST_F(Picking, TheWalkUpStopsAtTheMapsFirstRow) {
    origin = 0;
    f.at(1, 2).height = VIEW_HEIGHT_BASE;
    f.at(1, 0).shape = 7;
    for (int y : {0, 2, 5, 10, 20}) {
        int cell = view_screen_to_cell(40, y, origin);
        EXPECT_GE(cell, 0) << y;
        EXPECT_LT(cell, 60 * 80) << y;
    }
    EXPECT_EQ(view_screen_to_cell(40, 10, origin), f.cell(1, 0));
}

TEST_F(Picking, TheWalkDownStopsAtTheMapsLastRow) {
    f.map(60, 30); // the window's lower rows lie past the map
    for (int i = 0; i < 60 * 30; ++i) map_cells[i].height = VIEW_HEIGHT_MIDDLE;
    origin = f.cell(10, 20);
    EXPECT_EQ(view_screen_to_cell(40, 48 * 3 + 10, origin), f.cell(11, 28));
    EXPECT_EQ(view_screen_to_cell(40, 48 * 4 + 10, origin), 0) << "past the last row";
}

} // namespace
