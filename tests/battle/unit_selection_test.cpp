// A selected unit's marks replace those of the unit selected before it.
#include "battle/unit_selection.h"
#include "tests/support/sight_fixture.h"

namespace {

using F = SightFixture;

TEST(Selection, MarksTheUnitsTargetsAndRangeAfresh) {
    F f;
    BattleUnit& first = f.unit_at(0, 1, 10, 10);
    first.ap = 12;
    f.unit_at(50, 2, 10, 12); // in reach of the first unit only
    BattleUnit& second = f.unit_at(1, 1);
    second.ap = 4;
    second.ap_step = 4;
    f.unit_at(51, 2, 20, 22); // two steps from the second unit

    battle_mark_selection(0);
    const int first_target = F::win(10, 12);
    ASSERT_TRUE(F::marked(first_target, CELL_TARGET_GROUND));
    ASSERT_TRUE(F::marked(F::win(10, 11), CELL_IN_RANGE));

    battle_mark_selection(1);
    EXPECT_FALSE(F::marked(first_target, CELL_TARGET_GROUND)) << "the first unit's targets are cleared";
    EXPECT_FALSE(F::marked(F::win(10, 11), CELL_IN_RANGE)) << "and its range";
    EXPECT_TRUE(F::marked(F::win(20, 22), CELL_TARGET_GROUND));
    EXPECT_TRUE(F::marked(F::win(20, 21), CELL_IN_RANGE)) << "one step for 4 points";
    EXPECT_FALSE(F::marked(F::win(20, 18), CELL_IN_RANGE)) << "no point for a second step";
    ASSERT_GT(range_cell_count, 0);
    for (int n = 0; n < range_cell_count; ++n)
        EXPECT_LE(path_measure_distance(second.cell, range_cell_list[n]), 1) << n;
}

} // namespace
