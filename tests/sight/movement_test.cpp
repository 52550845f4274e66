/*
 * Places a unit at the centre [20][20] of a square window, has path_compute_range spread movement
 * costs out from it, and compares the costs, marks and cell list with worked numbers. The tests
 * share global state: range_window holds costs by window position, range_cell_list holds map cell
 * indices, and map_cells carries the marks. Settings such as ap, ap_step and terrain must
 * therefore be in place before the range is computed, and results must be read before
 * path_clear_range_marks empties the list. The last test checks the whole window on random maps
 * against StepByStep, a plain second calculation fed from the same window.
 */
#include "tests/support/sight_fixture.h"

namespace {

using F = SightFixture;

// Takes window coordinates, not map ones: a larger k lies towards NE and a larger j towards SE.
// 10000 stands for a cell with no price to reach it.
int cost_at(int j, int k) {
    return range_window[j][k].cost;
}

TEST(MovementRange, ReachFollowsActionPointsPerStep) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    u.ap = 12;
    u.ap_step = 4;
    path_compute_range(0);
    // win turns a window position into a map cell index, the form that range_cell_list and the
    // distance function work with.
    int own = f.win(20, 20);
    int farthest = 0;
    for (int n = 0; n < range_cell_count; n++)
        farthest = std::max(farthest, path_measure_distance(own, range_cell_list[n]));
    // 12 points at 4 per step give a reach of 12 / 4 = 3.
    EXPECT_EQ(farthest, 3);
    EXPECT_EQ(cost_at(20, 23), 12); // three edge steps
    EXPECT_TRUE(F::marked(f.win(20, 23), CELL_IN_RANGE));
    EXPECT_FALSE(F::marked(own, CELL_IN_RANGE)); // the unit's own cell is never marked
    // The centre is the source of the spread, yet it ends at the unreachable value rather than 0.
    EXPECT_EQ(cost_at(20, 20), 10000);
    // Attack still possible (4 points) within 8 points.
    EXPECT_TRUE(F::marked(f.win(20, 22), CELL_IN_RANGE_ATTACK));
    // After 12 points of walking nothing is left for the attack, while [20][22] costs 8 and leaves
    // exactly 4.
    EXPECT_FALSE(F::marked(f.win(20, 23), CELL_IN_RANGE_ATTACK));
    path_clear_range_marks();
    EXPECT_EQ(range_cell_count, 0);
    for (int n = 0; n < map_width * map_height; n++)
        ASSERT_EQ(map_cells[n].marks & (CELL_IN_RANGE | CELL_IN_RANGE_ATTACK), 0);
}

TEST(MovementRange, StepCosts) {
    struct Case {
        const char* what;
        int ap_step;
        uint8_t cost_class;
        uint16_t object;
        uint8_t shape;
        bool flying;
        int edge, corner; // cost of an edge and a corner step into such cells
    } cases[] = {
        {"class 0", 4, 0, 0, 1, false, 4, 6},
        {"class 1, 3 per step", 3, 1, 0, 1, false, 4, 6},
        {"class 1 on a bridge", 3, 1, 0x7001, 1, false, 4, 6},
        {"class 1 on a slope", 3, 1, 0, 4, false, 5, 8},
        {"class 1, 4 per step", 4, 1, 0, 1, false, 5, 8},
        {"class 1, 2 per step: f = 0.67 counts as 1", 2, 1, 0, 1, false, 3, 5},
        {"class 1, 1 per step: f = 0.33 counts as 1", 1, 1, 0, 1, false, 2, 3},
        {"class 1, 2 per step on a bridge: 1 x 1.5", 2, 1, 0x7001, 1, false, 3, 5},
        {"class 1, 2 per step on a slope: 1 x 2", 2, 1, 0, 4, false, 4, 6},
        {"class 0, 2 per step: a factor of 0 is not raised", 2, 0, 0, 1, false, 2, 3},
        {"class 2", 4, 2, 0, 1, false, 8, 12},
        {"class 3 on a slope", 2, 3, 0, 4, false, 10, 15},
        {"class 9 counts as class 3", 2, 9, 0, 1, false, 6, 9},
        {"flying over a class 3 slope", 4, 3, 0, 4, true, 5, 8},
    };
    for (const Case& c : cases) {
        F f;
        if (c.flying) unit_types[1].class_bits |= CLASS_FLYING;
        BattleUnit& u = f.unit_at(0, 1);
        // Enough points that no row is limited by reach, so only the price of a step is measured.
        u.ap = 200;
        u.ap_step = static_cast<uint8_t>(c.ap_step);
        for (int j = 19; j <= 21; j++) {
            for (int k = 19; k <= 21; k++) {
                // A step is priced by the cell it enters, so the unit's own cell can keep its
                // terrain.
                if (j == 20 && k == 20) continue;
                MapCell& m = f.wc(j, k);
                m.cost_class = c.cost_class;
                m.object = c.object;
                m.shape = c.shape;
            }
        }
        path_compute_range(0);
        EXPECT_EQ(cost_at(20, 21), c.edge) << c.what;   // NE
        EXPECT_EQ(cost_at(21, 20), c.edge) << c.what;   // SE
        EXPECT_EQ(cost_at(21, 21), c.corner) << c.what; // E
        EXPECT_EQ(cost_at(19, 21), c.corner) << c.what; // N
        path_clear_range_marks();
    }
}

TEST(MovementRange, AUnitThatFiresOnlyFromFlatGroundKeepsItsAttackMarksOnFlatCells) {
    for (bool flat_only : {false, true}) {
        F f;
        // The run without this bit is the control: it shows that the slope loses its attack mark
        // through the bit and not through its cost.
        if (flat_only) unit_types[1].combat_flags |= 0x10;
        BattleUnit& u = f.unit_at(0, 1);
        u.ap = 12;
        u.ap_step = 4;
        u.ap_attack = 4;
        // The slope must stay affordable with the attack included, or the missing mark would prove
        // nothing about flat ground.
        f.wc(20, 21).shape = 4; // the NE neighbour a slope, the SE one flat
        path_compute_range(0);
        for (int cell : {f.win(20, 21), f.win(21, 20)}) EXPECT_TRUE(F::marked(cell, CELL_IN_RANGE)) << cell;
        EXPECT_TRUE(F::marked(f.win(21, 20), CELL_IN_RANGE_ATTACK)) << flat_only;
        EXPECT_EQ(F::marked(f.win(20, 21), CELL_IN_RANGE_ATTACK), !flat_only) << flat_only;
        path_clear_range_marks();
    }
}

// A direct corner step costs 6 here. When it is refused, the cell is still reached by two edge
// steps of 4, so the cost of 8 shows the refusal.
TEST(MovementRange, CornerStepPastAnObject) {
    struct Case {
        int j, k; // where the object stands
        uint16_t object;
        int cost_e; // cost of the E neighbour [21][21]
    } cases[] = {
        {21, 20, 0x2001, 8}, // on the E cell's SE flank: the corner step from the W is refused
        {20, 21, 0x2001, 6}, // on its NW side only: allowed
        {21, 20, 0x8801, 8},
        {21, 20, 0xA001, 6}, // walls do not block corner steps
    };
    for (const Case& c : cases) {
        F f;
        BattleUnit& u = f.unit_at(0, 1);
        u.ap = 40;
        u.ap_step = 4;
        f.wc(c.j, c.k).object = c.object;
        path_compute_range(0);
        EXPECT_EQ(cost_at(21, 21), c.cost_e)
            << std::hex << c.object << " at " << std::dec << c.j << "," << c.k;
        path_clear_range_marks();
    }
    // N and S corner steps are never refused.
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    u.ap = 40;
    u.ap_step = 4;
    // Both flanks of the N step carry a blocking object, so neither side can account for a
    // refusal.
    f.wc(20, 21).object = 0x2001;
    f.wc(19, 20).object = 0x2001;
    path_compute_range(0);
    EXPECT_EQ(cost_at(19, 21), 6);
}

TEST(MovementRange, Occupants) {
    struct Case {
        int mover;
        uint32_t blocker_flags;
        bool free;
    } cases[] = {
        {0, 0, true},             // an enemy the player does not see
        {0, UNIT_VISIBLE, false}, // a seen enemy
        {50, 0, false},           // the other side: every occupant blocks
    };
    for (const Case& c : cases) {
        F f;
        BattleUnit& u = f.unit_at(c.mover, 1);
        u.ap = 12;
        u.ap_step = 4;
        // The blocker comes from the other index range than the mover, which makes the two
        // opponents.
        int blocker = c.mover == 0 ? 60 : 1;
        // Assigning the flags replaces whatever unit_at set, so the blocker's visibility is
        // exactly that of the case.
        f.unit_at(blocker, 2, 20, 21).flags = c.blocker_flags;
        path_compute_range(c.mover);
        EXPECT_EQ(F::marked(f.win(20, 21), CELL_IN_RANGE), c.free) << c.mover << " " << c.blocker_flags;
        path_clear_range_marks();
    }
}

TEST(MovementRange, ManyPointsStayInsideTheWindow) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    u.ap = 255;
    u.ap_step = 1;
    path_compute_range(0);
    // The outermost rows and columns stay out of the range: indices 1 to 39 give 39 x 39 cells,
    // less the unit's own. The farthest is 39 - 20 = 19 steps away, although the points would pay
    // for many more.
    EXPECT_EQ(range_cell_count, 39 * 39 - 1);
    int own = f.win(20, 20);
    for (int n = 0; n < range_cell_count; n++) ASSERT_LE(path_measure_distance(own, range_cell_list[n]), 19);
    path_clear_range_marks();
}

TEST(MovementRange, NoRangeWithoutTheTurn) {
    for (uint32_t flags : {UNIT_ALT_MODE | UNIT_MAY_ACT, 0u, UNIT_REACTION_SHOOTER | UNIT_MAY_ACT}) {
        F f;
        BattleUnit& u = f.unit_at(0, 1);
        // Only the permission to act is taken from the existing flags before the case's flags are
        // added; the first and last cases give it back and must still yield no range.
        u.flags = (u.flags & ~UNIT_MAY_ACT) | flags;
        path_compute_range(0);
        EXPECT_EQ(range_cell_count, 0) << flags;
    }
    F f;
    // Reach is ap / ap_step, which has no value for a step of 0; the expected result is an empty
    // range.
    f.unit_at(0, 1).ap_step = 0;
    path_compute_range(0);
    EXPECT_EQ(range_cell_count, 0);
}

TEST(MovementRange, PlayableMargins) {
    F f;
    // The unit stands close to the low edges with points for 40 / 2 = 20 steps, so the margins and
    // not the points limit the range there.
    BattleUnit& u = f.unit(0, 1, 3, 10);
    u.flags |= UNIT_MAY_ACT;
    u.ap = 40;
    u.ap_step = 2;
    path_compute_range(0);
    for (int n = 0; n < range_cell_count; n++) {
        int x = range_cell_list[n] % map_width, y = range_cell_list[n] / map_width;
        ASSERT_GE(y, 8);
        // The first playable column depends on the row: 2 in odd rows, 1 in even ones.
        ASSERT_GE(x, (y & 1) ? 2 : 1);
    }
    path_clear_range_marks();
}

TEST(MovementRange, MoveThroughUnitsStopsOnFreeCells) {
    F f;
    unit_types[1].ability = 4;
    BattleUnit& u = f.unit_at(0, 1);
    // Exactly three steps at 5 points each, so the target is affordable only straight through the
    // object and the other unit.
    u.ap = 15;
    u.ap_step = 4;
    f.wc(20, 21).object = 0x2001;
    f.unit_at(1, 2, 20, 22);
    path_compute_range(0);
    EXPECT_FALSE(F::marked(f.win(20, 21), CELL_IN_RANGE));
    EXPECT_FALSE(F::marked(f.win(20, 22), CELL_IN_RANGE));
    EXPECT_TRUE(F::marked(f.win(20, 23), CELL_IN_RANGE));
    EXPECT_EQ(cost_at(20, 23), 15); // s + 1 per step
    int cells[PATH_MAX_CELLS], costs[PATH_MAX_CELLS];
    // The return value counts steps and leaves out the start, which is stored in cells[0]. The two
    // cells passed over do not appear in the path.
    EXPECT_EQ(path_trace_to_cell(f.win(20, 23), cells, costs, 0), 1); // straight to the target
    EXPECT_EQ(cells[0], f.win(20, 20));
    EXPECT_EQ(cells[1], f.win(20, 23));
    path_clear_range_marks();
}

} // namespace

namespace {

// The relaxation fall by fall, as the rules give it, over a copy of the priced window:
// the passes over the lists from the last entry to the first, the directions in table
// order with their pull bits, the W and E corner refusals, and every fall queueing the
// other neighbours inside 1..39 but the centre.
struct StepByStep {
    // One neighbour as seen from the cell being priced. bit is the flag for pulling a cost from
    // it, and back_bit is the flag by which that neighbour refers back to this cell. facing points
    // to the neighbour the cell was entered from, clockwise from N = 0 in steps of 2, so entry
    // from the NE stores 2.
    struct Dir {
        uint8_t bit;
        int dj, dk;
        bool corner;
        uint8_t facing, back_bit;
    };
    // The order decides ties: a later direction with an equal cost does not replace an earlier
    // one, so reordering the rows can change entry directions.
    static constexpr Dir DIRS[8] = {
        {0x80, -1, -1, true, 12, 0x08}, {0x08, +1, +1, true, 4, 0x80},  {0x02, -1, +1, true, 0, 0x20},
        {0x20, +1, -1, true, 8, 0x02},  {0x40, 0, -1, false, 10, 0x04}, {0x04, 0, +1, false, 2, 0x40},
        {0x10, +1, 0, false, 6, 0x01},  {0x01, -1, 0, false, 14, 0x10},
    };
    int cost[WINDOW_SIZE][WINDOW_SIZE];
    // Stays 0 for cells without a price, which is also the value for N, so it means something only
    // together with the cost.
    uint8_t entry[WINDOW_SIZE][WINDOW_SIZE] = {};
    // For each cell, the directions whose neighbour may have become cheaper since the cell was
    // last priced.
    uint8_t pulls[WINDOW_SIZE][WINDOW_SIZE];
    // Keeps a cell from entering the next list twice.
    uint8_t queued[WINDOW_SIZE][WINDOW_SIZE];
    std::vector<std::pair<int, int>> lists[2]; // (j, k)
    int next = 1;

    static bool blocks_corner(uint16_t cls) { return cls == 0x8800 || (cls >= 0x1000 && cls <= 0x3000); }

    // Lowers the cost of one cell from its flagged neighbours. One visit can lower it several
    // times, and each fall alerts the neighbours at once, so later cells in the same pass already
    // work with the new cost.
    void relax(int j, int k) {
        int cur = cost[j][k], e = range_window[j][k].step_cost;
        // The corner price is derived from the whole-number edge price: 5 gives 7.5 + 0.5 = 8.
        int d = static_cast<int>(static_cast<float>(e) * 1.5f + 0.5f);
        for (const Dir& dir : DIRS) {
            if (!(pulls[j][k] & dir.bit)) continue;
            int nj = j + dir.dj, nk = k + dir.dk;
            // Cells of the outermost ring are priced when the reach is 20 or more, and some of
            // their neighbours lie outside the arrays.
            if (nj < 0 || nj >= WINDOW_SIZE || nk < 0 || nk >= WINDOW_SIZE) continue;
            int candidate = cost[nj][nk] + (dir.corner ? d : e);
            // Only the flank with the larger j is looked at, here and for the opposite corner
            // below. For the step from [20][20] to [21][21] that is [21][20]. Costs do not exceed
            // 10000, so this candidate always loses the comparison.
            if (dir.bit == 0x80 && k >= 1 && blocks_corner(range_window[j][k - 1].object_class))
                candidate = 10000;
            if (dir.bit == 0x08 && j + 1 < WINDOW_SIZE && blocks_corner(range_window[j + 1][k].object_class))
                candidate = 10000;
            if (candidate >= cur) continue;
            cur = cost[j][k] = candidate;
            entry[j][k] = dir.facing;
            for (const Dir& other : DIRS) {
                // The neighbour that supplied the cost cannot gain from a path that leads back to
                // it.
                if (&other == &dir) continue;
                int oj = j + other.dj, ok = k + other.dk;
                if (oj < 1 || oj > 39 || ok < 1 || ok > 39 || (oj == 20 && ok == 20)) continue;
                // The flag is set even if the cell is already queued, since its next visit must
                // also look in this direction.
                pulls[oj][ok] |= other.back_bit;
                if (!queued[oj][ok]) {
                    queued[oj][ok] = 1;
                    lists[next].push_back({oj, ok});
                }
            }
        }
        // Cleared after every visit, so a repeat visit tries only directions flagged since then.
        pulls[j][k] = 0;
    }

    // Runs the whole calculation from prices and object classes in range_window, so
    // path_compute_range must have filled the window first. reach limits only the starting cells;
    // falls can queue cells beyond it.
    explicit StepByStep(int reach) {
        for (int j = 0; j < WINDOW_SIZE; j++)
            for (int k = 0; k < WINDOW_SIZE; k++) cost[j][k] = 10000;
        cost[20][20] = 0;
        // On its first visit a cell tries all eight directions.
        std::memset(pulls, 0xFF, sizeof pulls);
        // Rings are listed from the outside in, and because lists are read backwards the first
        // pass works outwards from the centre.
        for (int r = std::min(reach, 20); r >= 1; r--) {
            for (int k = 20 - r; k <= 20 + r; k++) {
                lists[0].push_back({20 - r, k});
                lists[0].push_back({20 + r, k});
            }
            // The two rows above already hold the ring's corners, so the columns leave them out.
            // For r = 1 only t = 20 remains, giving 6 + 2 = 8 cells.
            for (int t = 21 - r; t <= 19 + r; t++) {
                lists[0].push_back({t, 20 - r});
                lists[0].push_back({t, 20 + r});
            }
        }
        int cur = 0;
        while (true) {
            std::memset(queued, 0, sizeof queued);
            next = 1 - cur;
            lists[next].clear();
            for (int n = int(lists[cur].size()) - 1; n >= 0; n--)
                relax(lists[cur][n].first, lists[cur][n].second);
            // A pass without a fall leaves nothing to queue. Costs only go down, so this point is
            // reached.
            if (lists[next].empty()) break;
            cur = next;
        }
        // The centre needed 0 as the source; now it takes the value the computed range leaves
        // there.
        cost[20][20] = 10000;
    }
};

} // namespace

// On maps of random terrain, objects (corner-blocking ones among them) and occupants,
// for walkers and fliers of random reach, every cost and entry direction is the one the
// relaxation fall by fall gives.
TEST(MovementRange, CostsAndEntryDirectionsAreThoseOfTheRelaxationFallByFall) {
    const uint16_t objects[] = {0x1001, 0x2001, 0x3001, 0x8801, 0x6001, 0x7001, 0x9001, 0xA001, 0x4001};
    // The fixed seed makes every run build the same maps, so a failing map number can be
    // reproduced.
    uint32_t seed = 7;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int map = 0; map < 40; ++map) {
        F f;
        // From one cell in 3 to one in 9 carries an object, depending on the map.
        const uint32_t object_rarity = 3 + uint32_t(map % 7);
        for (int n = 0; n < map_width * map_height; n++) {
            MapCell& c = map_cells[n];
            c.cost_class = static_cast<uint8_t>(next(4));
            c.shape = next(5) == 0 ? static_cast<uint8_t>(2 + next(12)) : 1;
            if (next(object_rarity) == 0) c.object = objects[next(sizeof objects / sizeof objects[0])];
        }
        unit_types[1].class_bits = static_cast<uint8_t>(map % 4 == 3 ? CLASS_FLYING | 1 : 1 + (map % 3));
        BattleUnit& u = f.unit_at(0, 1);
        // The random fill may have put an object under the unit.
        f.wc(20, 20).object = 0;
        u.ap = static_cast<uint8_t>(10 + next(90));
        // With 10 to 99 points and a step of 1 to 6, the reach is at least 10 / 6 = 1.
        u.ap_step = static_cast<uint8_t>(1 + next(6));
        for (int n = 0; n < 6; n++) {
            int i = 1 + int(next(39)), k = 1 + int(next(39));
            if (i == 20 && k == 20) continue;
            f.unit_at(60 + n, 2, i, k).flags = next(2) ? uint32_t(UNIT_VISIBLE) : 0u;
        }
        path_compute_range(0);
        // Guards against a comparison of two windows in which nothing was reached.
        ASSERT_GT(range_cell_count, 0) << "map " << map;
        // Must come before path_clear_range_marks, while the window still holds this map's step
        // prices.
        StepByStep ref(u.ap / u.ap_step);
        for (int j = 0; j < WINDOW_SIZE; j++) {
            for (int k = 0; k < WINDOW_SIZE; k++) {
                ASSERT_EQ(range_window[j][k].cost, ref.cost[j][k])
                    << "map " << map << " at " << j << "," << k;
                ASSERT_EQ(range_window[j][k].entry_dir, ref.entry[j][k])
                    << "map " << map << " at " << j << "," << k;
            }
        }
        path_clear_range_marks();
    }
}
