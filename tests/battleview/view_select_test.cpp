// Selecting the player's unit on a clicked cell: its marks, the selection arrow over
// it, and nothing at all for a cell without one of the player's units.
#include "battle/movement.h"
#include "battle/sight.h"
#include "battleview/view_select.h"
#include "tests/battleview/render_fixture.h"

#include <gtest/gtest.h>

namespace {

using rtest::RenderWorld;

// A picture whose first row lies 40 rows above the anchor: y origin 87, so the arrow
// stands max(0, 128 - 87) + 2 = 43 rows above the unit's cell.
const int ARROW_ROWS = 43;

struct SelectWorld : RenderWorld {
    SelectWorld() {
        view_redraw_full(0, 0);
        anim_slots[0].cell = 0;
        anim_slots[0].offset = 12345;
    }
    BattleUnit& unit_on(int slot, int col, int row, bool flying = false) {
        BattleUnit& u = place(slot, col, row, rtest::rect(30, -40, 20, 40, 77), flying);
        u.flags |= UNIT_MAY_ACT;
        u.ap = 8, u.ap_step = 4, u.ap_attack = 4, u.weapon_range = 3, u.sight = 5;
        return u;
    }
};

TEST(Selection, AGroundUnitGetsItsMarksAndTheArrow) {
    SelectWorld w;
    BattleUnit& u = w.unit_on(3, 6, 20);
    u.drawn_offset = 5;
    w.unit_on(70, 6, 22); // a target two rows down
    int32_t picked = -1;
    EXPECT_EQ(view_select_ground_unit(&picked, w.index(6, 20)), 3);
    EXPECT_EQ(picked, 3);
    EXPECT_TRUE(w.cell(6, 22).marks & CELL_TARGET_GROUND) << "its target";
    EXPECT_GT(range_cell_count, 0) << "its range";
    EXPECT_EQ(anim_slots[0].cell, w.index(6, 20));
    EXPECT_EQ(anim_slots[0].offset, 5 - ARROW_ROWS * int32_t(view_geometry.view_pitch));
}

TEST(Selection, AnAirUnitsArrowStands120RowsHigher) {
    SelectWorld w;
    w.unit_on(4, 8, 24, true);
    int32_t picked = -1;
    EXPECT_EQ(view_select_ground_unit(&picked, w.index(8, 24)), -1) << "nothing on the ground";
    EXPECT_EQ(view_select_air_unit(&picked, w.index(8, 24)), 4);
    EXPECT_EQ(anim_slots[0].offset, -(ARROW_ROWS + 120) * int32_t(view_geometry.view_pitch));
}

TEST(Selection, AnOtherSideUnitOrNoneChangesNothing) {
    SelectWorld w;
    w.unit_on(60, 6, 20);
    w.unit_on(2, 9, 9);
    path_compute_range(2);
    const int32_t ranged = range_cell_count;
    for (int cell : {w.index(6, 20), w.index(7, 20), -3, 1 << 20}) {
        int32_t picked = 77;
        EXPECT_EQ(view_select_ground_unit(&picked, cell), -1) << cell;
        EXPECT_EQ(picked, 77) << cell;
        EXPECT_EQ(anim_slots[0].offset, 12345) << cell;
        EXPECT_EQ(range_cell_count, ranged) << "the earlier selection's range stays, " << cell;
    }
}

} // namespace
