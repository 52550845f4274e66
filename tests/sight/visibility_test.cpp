#include "tests/support/sight_fixture.h"

namespace {

using F = SightFixture;

TEST(Visibility, CommitCountsTwoViewers) {
    F f;
    f.unit_at(0, 1);
    f.unit_at(1, 1, 20, 22);
    BattleUnit& enemy = f.unit_at(50, 2, 20, 24);
    enemy.flags &= ~UNIT_VISIBLE;
    int cell = f.win(20, 24);
    EXPECT_EQ(los_scan_window(0, 6, 1, SCAN_SIGHT), 1);
    EXPECT_EQ(los_scan_window(1, 6, 1, SCAN_SIGHT), 1); // not visible until the commit
    EXPECT_EQ(map_cells[cell].seen_player, 0);
    EXPECT_EQ(map_cells[cell].seen_player_pending, 2);
    los_commit_visibility();
    EXPECT_EQ(map_cells[cell].seen_player, 2);
    EXPECT_EQ(map_cells[cell].seen_player_pending, 0);
    EXPECT_TRUE(map_cells[cell].marks & CELL_EXPLORED);
    EXPECT_TRUE(enemy.flags & UNIT_VISIBLE);
    EXPECT_EQ(los_scan_window(0, 6, 1, SCAN_SIGHT), 0); // already seen: no new sighting
    los_scan_window(0, 6, -1, SCAN_SIGHT);
    los_scan_window(0, 6, -1, SCAN_SIGHT);
    los_commit_visibility();
    EXPECT_EQ(map_cells[cell].seen_player, 1);
}

TEST(Visibility, AddedAndRemovedBeforeACommitLeavesTheDiscoveredMark) {
    F f;
    f.unit_at(0, 1);
    int cell = f.win(20, 23);
    los_scan_window(0, 6, 1, SCAN_SIGHT);
    los_scan_window(0, 6, -1, SCAN_SIGHT);
    EXPECT_EQ(map_cells[cell].seen_player_pending, 0);
    los_commit_visibility();
    EXPECT_EQ(map_cells[cell].seen_player, 0);
    EXPECT_TRUE(map_cells[cell].marks & CELL_EXPLORED);
}

TEST(Visibility, FlyingEnemyOverAirOnceSeenIsFlaggedAtEveryCommit) {
    F f;
    unit_types[2].class_bits |= CLASS_FLYING;
    BattleUnit& e = f.unit_at(50, 2, 20, 25);
    f.wc(20, 25).seen_player_units = 1;
    los_commit_visibility();
    EXPECT_TRUE(e.flags & UNIT_VISIBLE);
    e.flags &= ~UNIT_VISIBLE;
    los_commit_visibility();
    EXPECT_TRUE(e.flags & UNIT_VISIBLE);
}

TEST(Visibility, FloodCountsAConnectedGroupBeyondRange) {
    F f;
    f.unit_at(0, 1).sight = 3;
    // A block of 20 rows x 10 columns of objects starting two cells from the unit,
    // edge-connected throughout: 200 cells, nearly all out of range.
    int start = f.win(20, 22);
    int sx = start % map_width, sy = start / map_width;
    for (int y = sy; y < sy + 20; y++)
        for (int x = sx; x < sx + 10; x++) map_cells[y * map_width + x].object = 0x1001;
    los_scan_window(0, 3, 1, SCAN_SIGHT);
    los_commit_visibility();
    for (int y = sy; y < sy + 20; y++) {
        for (int x = sx; x < sx + 10; x++) {
            const MapCell& c = map_cells[y * map_width + x];
            ASSERT_EQ(c.seen_player, 1) << x << "," << y;
            ASSERT_TRUE(c.marks & CELL_EXPLORED);
            ASSERT_FALSE(c.marks & CELL_COMMIT_FLAG);
        }
    }
    EXPECT_EQ(map_cells[sy * map_width + sx + 10].seen_player, 0); // past the block, out of range
    los_scan_window(0, 3, -1, SCAN_SIGHT);
    los_commit_visibility();
    for (int y = sy; y < sy + 20; y++)
        for (int x = sx; x < sx + 10; x++) ASSERT_EQ(map_cells[y * map_width + x].seen_player, 0);
}

TEST(Visibility, FloodStopsAtTheMapsLeftAndRightEdges) {
    F f;
    // Objects down the first and last columns: on odd rows the NW and SW neighbours of
    // column 0 would be, by index, the last cells of other rows.
    for (int y = 0; y < map_height; y++) {
        map_cells[y * map_width].object = 0x1001;
        map_cells[y * map_width + map_width - 1].object = 0x1001;
    }
    flood_cell_count = 0;
    los_flood_reveal(10 * map_width, 1);
    for (int y = 0; y < map_height; y++)
        ASSERT_EQ(map_cells[y * map_width + map_width - 1].seen_player_pending, 0);
    // The first column is one edge-connected group; the last is not reached.
    for (int y = 0; y < map_height; y++) {
        if (y == 10) continue;
        ASSERT_EQ(map_cells[y * map_width].seen_player_pending, 1) << y;
    }
    for (int n = 0; n < flood_cell_count; n++) map_cells[flood_cells[n]].marks &= ~CELL_COMMIT_FLAG;
}

TEST(Visibility, SeeCellAndFireAt) {
    F f;
    for (int n = 0; n < map_width * map_height; n++) map_cells[n].height = 126 + 1;
    f.level(20, 20, 4); // three levels above the ground around it
    f.unit_at(0, 1).sight = 5;
    f.unit_at(50, 2, 20, 27); // ring 7: in range by height, but farther than the sight
    f.unit_at(51, 2, 20, 24);
    EXPECT_EQ(los_can_see_cell(0, f.win(20, 27)), 3);
    EXPECT_EQ(los_can_fire_at(0, 50), 0);
    EXPECT_EQ(los_can_fire_at(0, 51), 1);
    // Behind a cross only the air level is in view: a ground unit is not in contact, a
    // flying one is.
    f.wc(20, 23).object = 0x2001;
    EXPECT_EQ(los_can_see_cell(0, f.win(20, 24)), 1);
    EXPECT_EQ(los_can_fire_at(0, 51), 0);
    battle_units[51].class_bits |= CLASS_FLYING;
    EXPECT_EQ(los_can_fire_at(0, 51), 1);
}

TEST(Visibility, AltModeSeesThroughWallsButCannotHit) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    f.unit_at(50, 2, 20, 23);
    f.wc(20, 21).object = 0xA001;
    EXPECT_EQ(los_can_see_cell(0, f.win(20, 23)), 0);
    u.flags |= UNIT_ALT_MODE;
    EXPECT_EQ(los_can_see_cell(0, f.win(20, 23)), 3);
    EXPECT_EQ(los_can_attack_unit(0, 50), 0);
    los_scan_window(0, u.weapon_range, 1, SCAN_ATTACK);
    EXPECT_EQ(target_cell_count, 0);
}

TEST(Visibility, RevealFromCellDiscoversWithoutCounting) {
    F f;
    int cell = f.win(20, 20);
    f.wc(20, 20).object = 0; // no unit involved
    unit_types[2].class_bits |= CLASS_FLYING;
    f.wc(20, 18).object = 0x2001; // hides the ground behind it, not the air
    f.unit_at(50, 2, 20, 17);
    los_reveal_from_cell(cell, 3);
    EXPECT_TRUE(f.wc(20, 22).marks & CELL_EXPLORED);
    EXPECT_EQ(f.wc(20, 22).seen_player, 0);
    EXPECT_EQ(f.wc(20, 23).marks & CELL_EXPLORED, CELL_EXPLORED);
    EXPECT_FALSE(f.wc(20, 25).marks & CELL_EXPLORED);
    EXPECT_EQ(sight_window[20][17].ground_seen, 0);
    EXPECT_EQ(sight_window[20][17].air_seen, 1);
    EXPECT_EQ(f.wc(20, 17).seen_player_units, 2); // the air over it, seen for the first time
    EXPECT_TRUE(f.wc(20, 17).marks & CELL_EXPLORED);
    for (int n = 0; n < map_width * map_height; n++) ASSERT_EQ(map_cells[n].seen_player_pending, 0);
}

} // namespace
