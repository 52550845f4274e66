#include "tests/support/sight_fixture.h"

#include <vector>

namespace {

using F = SightFixture;

std::vector<int> listed(int unit, int range, int kind, int display) {
    uint8_t out[99];
    int n = combat_list_targets(unit, range, kind, out, display);
    EXPECT_EQ(combat_list_targets(unit, range, kind, nullptr, display), n) << "kind " << kind;
    return std::vector<int>(out, out + n);
}

TEST(TargetLists, Kinds) {
    F f;
    BattleUnit& me = f.unit_at(0, 1);
    me.ap = 12;
    me.ap_step = 4;
    f.unit_at(1, 1, 20, 22);  // the player's, same type
    f.unit_at(2, 2, 22, 20);  // the player's, another type
    f.unit_at(50, 2, 18, 20); // the other side, in sight
    f.unit_at(51, 2, 20, 16); // the other side, behind a wall
    f.wc(20, 18).object = 0xA001;
    f.unit_at(52, 2, 20, 30); // out of reach
    unit_types[3] = unit_types[2];
    unit_types[3].class_bits |= CLASS_FLYING;
    f.unit_at(53, 3, 16, 20);     // flying, only its air level in sight
    f.wc(17, 20).object = 0x2001; // a cross in front of it
    struct Case {
        int kind;
        std::vector<int> want;
    } cases[] = {
        {1, {50, 51, 53}}, {2, {1, 2, 50, 51, 53}}, {3, {2}}, {4, {50}}, {5, {1, 2, 50}}, {6, {2}}, {7, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(0, 5, c.kind, 0), c.want) << "kind " << c.kind;
        // The display unit's marks are rebuilt whatever the listing did.
        EXPECT_TRUE(F::marked(f.win(20, 21), CELL_IN_RANGE)) << c.kind;
        EXPECT_TRUE(F::marked(f.win(20, 23), CELL_TARGET_GROUND)) << c.kind;
        EXPECT_FALSE(F::marked(f.win(20, 30), CELL_TARGET_GROUND)) << c.kind;
    }
    // A unit of the other side lists the player's units.
    f.unit_at(60, 1, 20, 24);
    EXPECT_EQ(listed(60, 2, 1, 0), (std::vector<int>{1}));
    // Range 0 on flat ground reaches nothing.
    EXPECT_TRUE(listed(0, 0, 2, 0).empty());
}

TEST(TargetLists, FromAnotherCell) {
    F f;
    BattleUnit& me = f.unit_at(0, 1);
    f.unit_at(50, 2, 20, 30);
    int home = me.cell;
    EXPECT_TRUE(listed(0, 3, 1, 0).empty());
    uint8_t out[99];
    EXPECT_EQ(combat_list_targets_from(0, f.win(20, 28), 3, 1, out, 0), 1);
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(me.cell, home);
    EXPECT_EQ(me.col, home % map_width);
    EXPECT_EQ(me.row, home / map_width);
    EXPECT_EQ(map_cells[home].ground_unit, 1);
}

} // namespace
