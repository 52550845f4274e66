/*
 * Checks the ring table and the window scan that decide which cells a unit can see, reach or
 * attack. A typical case puts a unit at window cell (20, 20), alters the ground, objects or flags
 * around it, calls los_scan_window with a range, a delta and a scan mode, and then reads the
 * results. These results lie in shared globals: the sight_window entries, the target cell lists,
 * and the marks and counters of the map cells. A delta of 1 adds sight and -1 takes it back, while
 * target marks last until los_clear_target_marks, so the order of scans and clears matters when
 * one fixture serves several scans.
 */
#include "tests/support/sight_fixture.h"

#include <vector>

namespace {

using F = SightFixture;

// Reads what the latest scan left in sight_window, so it has to be asked before another scan
// refills the window. A cell index of 0 is taken as out of range.
bool in_range(int i, int k) {
    return sight_window[i][k].cell != 0;
}

TEST(SightRings, CellsWithinEachRingCount) {
    // The counts are cumulative, the observer's own cell included: 9 is the 3 x 3 block, and the
    // 12 cells of ring 2 bring it to 21, a 5 x 5 block without its corners.
    const int want[20] = {9,   21,  37,  69,  97,  129, 177, 221,  277,  349,
                          413, 489, 569, 657, 749, 845, 957, 1073, 1193, 1313};
    for (int r = 1; r <= 20; r++) {
        int n = 0;
        for (int i = 0; i < WINDOW_SIZE; i++)
            for (int k = 0; k < WINDOW_SIZE; k++) n += sight_ring_table[i][k] <= r;
        EXPECT_EQ(n, want[r - 1]) << "ring " << r;
    }
    // Symmetric under both mirrors and the exchange of row and column.
    for (int i = 0; i < WINDOW_SIZE; i++) {
        for (int k = 0; k < WINDOW_SIZE; k++) {
            EXPECT_EQ(sight_ring_table[i][k], sight_ring_table[40 - i][k]);
            EXPECT_EQ(sight_ring_table[i][k], sight_ring_table[i][40 - k]);
            EXPECT_EQ(sight_ring_table[i][k], sight_ring_table[k][i]);
        }
    }
    EXPECT_EQ(sight_ring_table[20][20], 1);
    // The values here match the distance from the centre rounded to the nearest ring. (0, 16) is
    // 20 rows and 4 columns away, about 20.4, and gets ring 20; (0, 15) is about 20.6 away and
    // gets 99, which no range up to 20 can include.
    EXPECT_EQ(sight_ring_table[0][20], 20);
    EXPECT_EQ(sight_ring_table[0][16], 20);
    EXPECT_EQ(sight_ring_table[0][15], 99);
    EXPECT_EQ(sight_ring_table[17][16], 5); // a = 3, b = 4
    EXPECT_EQ(sight_ring_table[5][12], 17); // a = 15, b = 8
}

TEST(SightScan, ObjectClassesGiveTheirBlockingCodes) {
    struct Case {
        uint16_t object;
        bool wall_kind_1;
        uint8_t code; // the ray test's code for a cell of shape 4
    };
    // Objects that do not block leave the cell its shape code 4. The leading hex digit alone does
    // not settle it: 0x8008 gives 4 but 0x8809 gives 0x47, and 0x900A gives 0x2C but 0x980B gives
    // 4. The wall kind flag turns 0xA00C, 0xB00D and 0xF011 back into plain shape 4, yet changes
    // nothing for 0x900A or 0x2002.
    const Case cases[] = {
        {0x0000, false, 4},    {0x0800, false, 4},    {0x1001, false, 0x46}, {0x2002, false, 0x47},
        {0x3003, false, 0x48}, {0x4004, false, 4},    {0x5005, false, 4},    {0x6006, false, 4},
        {0x7007, false, 4},    {0x8008, false, 4},    {0x8809, false, 0x47}, {0x900A, false, 0x2C},
        {0x980B, false, 4},    {0xA00C, false, 0x2E}, {0xB00D, false, 0x2F}, {0xC00E, false, 0x30},
        {0xD00F, false, 0x31}, {0xE010, false, 0x32}, {0xF011, false, 0x33}, {0xA00C, true, 4},
        {0xB00D, true, 4},     {0xF011, true, 4},     {0x900A, true, 0x2C},  {0x2002, true, 0x47},
    };
    for (const Case& c : cases) {
        F f;
        f.unit_at(0, 1);
        MapCell& m = f.wc(20, 22);
        m.object = c.object;
        m.shape = 4;
        if (c.wall_kind_1) m.cell_flags |= CELL_WALL_KIND_1;
        f.wc(20, 20).object = c.object; // the observer's own cell keeps its shape
        los_scan_window(0, 3, 0, SCAN_REACH);
        EXPECT_EQ(sight_window[20][22].shape_code, c.code)
            << std::hex << c.object << " kind 1 " << c.wall_kind_1;
        EXPECT_EQ(sight_window[20][20].shape_code, 1) << std::hex << c.object;
        los_clear_target_marks();
    }
}

// On the fixture's open ground nothing hides a cell, so the listed cells must number the same as
// the cumulative ring counts of the table.
TEST(SightScan, ReachListsExactlyTheRingsOfTheRange) {
    F f;
    f.unit_at(0, 1);
    const int want[] = {9,   21,  37,  69,  97,  129, 177, 221,  277,  349,
                        413, 489, 569, 657, 749, 845, 957, 1073, 1193, 1313};
    for (int r = 1; r <= 20; r++) {
        los_clear_target_marks();
        los_scan_window(0, r, 1, SCAN_REACH);
        EXPECT_EQ(target_cell_count, want[r - 1]) << "range " << r;
    }
    los_clear_target_marks();
    // Clearing has to take the ground mark off the whole map, not just off the cells of the last,
    // widest scan.
    for (int n = 0; n < map_width * map_height; n++) ASSERT_EQ(map_cells[n].marks & CELL_TARGET_GROUND, 0);
}

TEST(SightScan, SightZeroSeesNothing) {
    F f;
    f.unit_at(0, 1).sight = 0;
    // A unit of the other side on the very next cell: even this one must not count as a sighting,
    // and the observer's own cell gets no count either.
    f.unit_at(50, 1, 20, 21);
    EXPECT_EQ(los_scan_window(0, 0, 1, SCAN_SIGHT), 0);
    for (int n = 0; n < map_width * map_height; n++) {
        ASSERT_EQ(map_cells[n].seen_player_pending, 0);
        ASSERT_EQ(map_cells[n].marks, 0);
    }
}

TEST(SightScan, HeightAdvantageAddsRings) {
    struct Case {
        bool flying;
        // The raised cell gives two more rings and flying another two: 5 + 2 = 7 on the ground and
        // 5 + 2 + 2 = 9 in the air.
        int last_ring; // the farthest ring of lower cells that is in range
    } cases[] = {{false, 7}, {true, 9}};
    for (const Case& c : cases) {
        F f;
        if (c.flying) unit_types[1].class_bits |= CLASS_FLYING;
        f.level(20, 20, 2);
        f.unit_at(0, 1).sight = 5;
        los_scan_window(0, 5, 1, SCAN_SIGHT);
        // Along window row 20 the ring equals the distance.
        EXPECT_TRUE(in_range(20, 20 + c.last_ring)) << c.flying;
        EXPECT_FALSE(in_range(20, 20 + c.last_ring + 1)) << c.flying;
        EXPECT_TRUE(in_range(20 - c.last_ring, 20)) << c.flying;
        EXPECT_FALSE(in_range(20 - c.last_ring - 1, 20)) << c.flying;
        los_scan_window(0, 5, -1, SCAN_SIGHT);
    }
}

TEST(SightScan, WeaponRangeOneGetsNoHeightAdvantage) {
    F f;
    unit_types[1].class_bits |= CLASS_FLYING; // eye two levels above the ground
    f.unit_at(0, 1).weapon_range = 1;
    los_scan_window(0, 1, 1, SCAN_ATTACK);
    // Nine cells are ring 1 alone: the unit's own cell and its eight neighbours. Had the height
    // counted, 1 + 2 would have reached ring 3 and listed 37.
    EXPECT_EQ(target_cell_count, 9);
    for (int n = 0; n < target_cell_count; n++) {
        int c = target_cells[n];
        EXPECT_LE(path_measure_distance(c, f.win(20, 20)), 1);
    }
    // Range 2 gets the two levels: ring 4.
    los_clear_target_marks();
    los_scan_window(0, 2, 1, SCAN_ATTACK);
    EXPECT_TRUE(F::marked(f.win(20, 24), CELL_TARGET_GROUND));
    EXPECT_FALSE(F::marked(f.win(20, 25), CELL_TARGET_GROUND));
}

// The dead zone is rings 1 and 2, which make 21 cells. The corners of the 5 x 5 block belong to
// ring 3, so they are judged apart from the rest.
TEST(SightScan, ShellsMissTheCellsAroundTheUnit) {
    for (int range : {3, 4}) {
        F f;
        unit_types[1].combat_flags |= 0x02;
        f.unit_at(0, 1).weapon_range = static_cast<uint8_t>(range);
        // A wall next to the unit does not matter: shells fly over it.
        f.wc(20, 23).object = 0xA001;
        los_scan_window(0, range, 1, SCAN_ATTACK);
        int dead = 0;
        for (int i = 18; i <= 22; i++) {
            for (int k = 18; k <= 22; k++) {
                bool corner = (i == 18 || i == 22) && (k == 18 || k == 22);
                if (!corner) {
                    dead += !F::marked(f.win(i, k), CELL_TARGET_GROUND);
                    continue;
                }
                // At range 3 a corner is a lone cell among cells out of reach.
                EXPECT_EQ(F::marked(f.win(i, k), CELL_TARGET_GROUND), range == 4)
                    << range << ": " << i << "," << k;
            }
        }
        EXPECT_EQ(dead, 21);
        EXPECT_EQ(F::marked(f.win(20, 24), CELL_TARGET_GROUND), range == 4);
        los_target_unit = 50;
        f.unit_at(50, 2, 20, 23);
        EXPECT_EQ(los_can_attack_unit(0, 50), 1);
        // One diagonal step from the unit is ring 1, inside the dead zone, so the same target can
        // no longer be attacked.
        f.move_unit(50, f.win(21, 21));
        EXPECT_EQ(los_can_attack_unit(0, 50), 0);
    }
}

// Each refusal is set up alone, and NONE runs the same scene without one to prove that the attack
// would otherwise be possible. The scan's cell list and los_can_attack_unit must agree in every
// case.
TEST(SightScan, AttackGateRefuses) {
    enum Refusal { SLOPE_FLAT_ONLY, FEW_AP, ALT_MODE, MAY_NOT_ACT, NONE };
    for (Refusal r : {SLOPE_FLAT_ONLY, FEW_AP, ALT_MODE, MAY_NOT_ACT, NONE}) {
        F f;
        BattleUnit& u = f.unit_at(0, 1);
        f.unit_at(50, 2, 20, 22);
        switch (r) {
        case SLOPE_FLAT_ONLY:
            unit_types[1].combat_flags |= 0x10;
            f.wc(20, 20).shape = 4;
            break;
        // One point short of the attack's cost, the nearest value that must still refuse.
        case FEW_AP: u.ap = static_cast<uint8_t>(u.ap_attack - 1); break;
        case ALT_MODE: u.flags |= UNIT_ALT_MODE; break;
        case MAY_NOT_ACT: u.flags &= ~UNIT_MAY_ACT; break;
        case NONE: break;
        }
        los_scan_window(0, u.weapon_range, 1, SCAN_ATTACK);
        EXPECT_EQ(target_cell_count > 0, r == NONE) << r;
        EXPECT_EQ(los_can_attack_unit(0, 50), r == NONE ? 1 : 0) << r;
        los_clear_target_marks();
    }
}

TEST(SightScan, AbilityFifteenHitsOnlyTheUnitUnderIt) {
    F f;
    unit_types[1].ability = 15;
    unit_types[1].class_bits |= CLASS_FLYING;
    f.unit_at(0, 1);
    // Given no position, it lands on the same window cell as unit 0; one is in the air and the
    // other on the ground.
    f.unit_at(50, 2);         // on the ground under it
    f.unit_at(51, 2, 20, 21); // next to it
    los_scan_window(0, 4, 1, SCAN_ATTACK);
    ASSERT_EQ(target_cell_count, 1);
    EXPECT_EQ(target_cells[0], f.win(20, 20));
    EXPECT_EQ(los_can_attack_unit(0, 50), 1);
    EXPECT_EQ(los_can_attack_unit(0, 51), 0);
    // The special reach does not bypass the action point check.
    battle_units[0].ap = 0;
    EXPECT_EQ(los_can_attack_unit(0, 50), 0);
}

TEST(SightScan, AddingAndRemovingSightRestoresEveryCounter) {
    F f;
    // Uneven ground, walls, a group of objects that floods, a flying enemy.
    for (int n = 0; n < map_width * map_height; n++) {
        // 7919 leaves remainder 2 when divided by 13, so the product is a multiple of 13 just when
        // n is: cells 0, 13, 26 and so on are raised by two.
        map_cells[n].height = static_cast<uint8_t>(126 + (n * 7919 % 13 == 0 ? 2 : 0));
        if (n % 23 == 0) map_cells[n].object = 0xB001;
    }
    for (int i = 10; i <= 14; i++)
        for (int k = 24; k <= 30; k++) f.wc(i, k).object = 0x2001;
    unit_types[2].class_bits |= CLASS_FLYING;
    f.unit_at(0, 1).sight = 12;
    f.unit_at(50, 1, 24, 20).sight = 9;
    f.unit_at(51, 2, 12, 20); // flies over hidden or seen ground
    // Taken after the units are placed and before any scan, so that a difference later can only
    // come from the scans.
    std::vector<MapCell> before(map_cells, map_cells + map_width * map_height);

    los_scan_window(0, 12, 1, SCAN_SIGHT);
    los_scan_window(50, 9, 1, SCAN_SIGHT);
    // Sight is removed in the reverse order of adding, with the same ranges. No commit comes
    // between, so the counts stay pending and seen_player must not move at all.
    los_scan_window(50, 9, -1, SCAN_SIGHT);
    los_scan_window(0, 12, -1, SCAN_SIGHT);
    int air_only = 0;
    for (int n = 0; n < map_width * map_height; n++) {
        const MapCell& a = before[n];
        const MapCell& b = map_cells[n];
        ASSERT_EQ(b.seen_player_pending, a.seen_player_pending) << n;
        ASSERT_EQ(b.seen_enemy, a.seen_enemy) << n;
        ASSERT_EQ(b.seen_player, a.seen_player) << n;
        // The explored-before bit is masked out because removing sight does not take it back.
        ASSERT_EQ(b.marks & ~CELL_EXPLORED_BEFORE, a.marks) << n;
        // An air level seen once stays known.
        ASSERT_TRUE(b.seen_player_units == 0 || b.seen_player_units == 1) << n;
        air_only += b.seen_player_units;
    }
    // Guards against an empty test: some cell must really have had its air level seen without the
    // ground.
    EXPECT_GT(air_only, 0);
}

// The scan returns the number of new sightings. Slot 0 looks at slot 60 and slot 50 at slot 1,
// because each side has its own flag for a unit it already knows.
TEST(SightScan, NewSightings) {
    struct Case {
        const char* what;
        int observer;
        uint32_t target_flags;
        bool see_place;
        int delta;
        int want;
    } cases[] = {
        {"unseen enemy", 0, 0, false, 1, 1},
        {"seen enemy", 0, UNIT_VISIBLE, false, 1, 0},
        {"seen enemy awaited by an event", 0, UNIT_VISIBLE | UNIT_SEE_UNIT_EVENT, false, 1, 1},
        {"SeePlace cell", 0, UNIT_VISIBLE, true, 1, 1},
        {"removal", 0, 0, true, -1, 0},
        {"player's unit unknown to the other side", 50, 0, false, 1, 1},
        {"player's unit known to the other side", 50, UNIT_IN_ENEMY_SIGHT, false, 1, 0},
    };
    for (const Case& c : cases) {
        F f;
        f.unit_at(c.observer, 1);
        int target = c.observer == 0 ? 60 : 1;
        // The assignment replaces whatever flags the fixture gave the unit, so the target has
        // exactly those of the case.
        f.unit_at(target, 2, 20, 23).flags = c.target_flags;
        // In the SeePlace case the enemy is already visible, so the 1 comes from the cell itself.
        // The removal case has both an unseen enemy and such a cell, and still must return 0.
        if (c.see_place) f.wc(20, 23).cell_flags |= CELL_SEE_PLACE;
        EXPECT_EQ(los_scan_window(c.observer, 6, c.delta, SCAN_SIGHT), c.want) << c.what;
    }
}

TEST(SightScan, LoneSeenCellStaysHidden) {
    F f;
    for (int n = 0; n < map_width * map_height; n++) map_cells[n].height = 126 + 6;
    f.unit_at(0, 1);
    // Cell (20, 25) is in line, but its four edge neighbours lie in deep pits out of view.
    for (auto [i, k] : {std::pair{20, 24}, {20, 26}, {19, 25}, {21, 25}}) f.level(i, k, 1);
    los_scan_window(0, 6, 1, SCAN_SIGHT);
    // The pit cell is hidden by its depth, but (20, 25) has a clear line and is dropped only for
    // having no seen edge neighbour. (20, 23), on the open side of the pits, is counted as usual.
    EXPECT_EQ(sight_window[20][24].ground_seen, 0);
    EXPECT_EQ(sight_window[20][25].ground_seen, 0);
    EXPECT_EQ(f.wc(20, 25).seen_player_pending, 0);
    EXPECT_EQ(f.wc(20, 23).seen_player_pending, 1);
    // Takes back the counts of the first scan before the same window is scanned in another mode.
    los_scan_window(0, 6, -1, SCAN_SIGHT);
    // The reach scans keep lone cells.
    los_scan_window(0, 6, 1, SCAN_REACH_IN_SIGHT);
    EXPECT_TRUE(F::marked(f.win(20, 25), CELL_TARGET_GROUND));
    EXPECT_FALSE(F::marked(f.win(20, 24), CELL_TARGET_GROUND));
}

TEST(SightScan, AirTargetListNeverOverflows) {
    F f;
    unit_types[1].class_bits |= CLASS_FLYING;
    f.unit_at(0, 1).weapon_range = 20;
    // Walls on every other cell hide most of the ground from the flying unit's eye; the
    // air over every cell has been seen before, so the air level is tested everywhere.
    for (int n = 0; n < map_width * map_height; n++) map_cells[n].seen_player_units = 1;
    for (int i = 0; i < 41; i++)
        for (int k = 0; k < 41; k++)
            if (!(i == 20 && k == 20) && (i + k) % 2 == 0) f.wc(i, k).object = 0xA001;
    los_scan_window(0, 20, 1, SCAN_ATTACK);
    EXPECT_GT(air_target_cell_count, 100);
    for (int pass = 0; pass < 5; pass++)
        los_scan_window(0, 20, 1, SCAN_ATTACK); // the air list is not emptied
    // The repeated scans keep appending to a list that already held over 100 cells. The count must
    // stop exactly at the list's room, neither running past it nor starting again from zero.
    EXPECT_EQ(air_target_cell_count, AIR_TARGET_CELLS_ROOM);
}

} // namespace
