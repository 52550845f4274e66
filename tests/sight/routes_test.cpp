#include "tests/support/sight_fixture.h"
#include "battle/state/view_entries.h"

#include <vector>

namespace {

using F = SightFixture;

BattleUnit& mover(F& f, int slot = 0) {
    BattleUnit& u = f.unit_at(slot, 1);
    u.ap = 12;
    u.ap_step = 4;
    return u;
}

TEST(PathTrace, AdjacentCell) {
    F f;
    mover(f);
    path_compute_range(0);
    int cells[PATH_MAX_CELLS], costs[PATH_MAX_CELLS];
    ASSERT_EQ(path_trace_to_cell(f.win(20, 21), cells, costs, 0), 1);
    EXPECT_EQ(cells[0], f.win(20, 20));
    EXPECT_EQ(cells[1], f.win(20, 21));
    EXPECT_EQ(costs[0], 0);
    EXPECT_EQ(costs[1], 4);
    // Three steps: every cell on the way is a neighbour of the one before.
    ASSERT_EQ(path_trace_to_cell(f.win(22, 21), cells, costs, 0), 2);
    EXPECT_EQ(path_measure_distance(cells[0], cells[1]), 1);
    EXPECT_EQ(path_measure_distance(cells[1], cells[2]), 1);
    EXPECT_EQ(costs[2], 10);
    // Beyond the range, or outside the window: no path.
    EXPECT_EQ(path_trace_to_cell(f.win(20, 24), cells, costs, 0), 0);
    EXPECT_EQ(path_trace_to_cell(0, cells, costs, 0), 0);
    path_clear_range_marks();
}

TEST(PathTrace, OccupiedTarget) {
    for (uint32_t flags : {0u, uint32_t(UNIT_VISIBLE)}) {
        F f;
        mover(f);
        f.unit_at(50, 2, 20, 21).flags = flags;
        f.wc(20, 21).seen_player = flags ? 1 : 0; // a seen unit stands on a seen cell
        path_compute_range(0);
        int cells[PATH_MAX_CELLS], costs[PATH_MAX_CELLS];
        // A unit the player does not see is found on arrival; a seen one is no target.
        EXPECT_EQ(path_trace_to_cell(f.win(20, 21), cells, costs, 0), flags ? 0 : 1) << flags;
        path_clear_range_marks();
    }
}

TEST(PathTrace, TheWindowsRimIsNeverATarget) {
    F f;
    BattleUnit& u = mover(f);
    u.ap = 200; // 50 steps of 4: the whole window is in reach
    path_compute_range(0);
    ASSERT_LT(range_window[20][40].cost, 10000) << "the rim has costs";
    int cells[PATH_MAX_CELLS], costs[PATH_MAX_CELLS];
    EXPECT_EQ(path_trace_to_cell(f.win(20, 39), cells, costs, 0), 19);
    for (auto [j, k] : {std::pair{20, 40}, {40, 20}, {0, 20}, {20, 0}, {0, 0}, {40, 40}})
        EXPECT_EQ(path_trace_to_cell(f.win(j, k), cells, costs, 0), 0) << j << "," << k;
    path_clear_range_marks();
}

TEST(Routes, TheSearchVisitsTheNorthernNeighboursBeforeTheSouthernOnes) {
    // From (30, 60), an even row, with its W (or E) neighbour walled, the cell two columns
    // that way is three steps away through the NW (NE) neighbour and through the SW (SE)
    // one. The search visits NW before SW and NE before SE, so the northern branch gets
    // there first.
    struct Case {
        int wall_col, target_col;
        int via[2][2]; // the route's second and third cells
    };
    const Case cases[] = {
        {29, 28, {{30, 59}, {29, 59}}}, // NW (30, 59), then its W
        {31, 32, {{31, 59}, {32, 59}}}, // NE (31, 59), then its E
    };
    for (const Case& c : cases) {
        F f;
        f.unit(0, 1, 30, 60);
        f.at(c.wall_col, 60).object = 0xA001;
        int route[8] = {};
        ASSERT_EQ(path_find_route_to_target(0, F::cell(c.target_col, 60), 4, route, 8), 3) << c.target_col;
        EXPECT_EQ(route[0], F::cell(30, 60));
        EXPECT_EQ(route[1], F::cell(c.via[0][0], c.via[0][1])) << c.target_col;
        EXPECT_EQ(route[2], F::cell(c.via[1][0], c.via[1][1])) << c.target_col;
    }
}

TEST(Routes, AFlyingUnitsRouteLengthIsItsDistance) {
    // A wall of border cells between the two units: routes go round it, a flying unit's
    // length in mode 1 is the plain distance.
    for (bool flying : {false, true}) {
        F f;
        f.map(40, 60);
        for (int y = 0; y < 60; y++)
            if (y != 4) f.at(20, y).marks |= CELL_BORDER;
        BattleUnit& a = f.unit(0, 1, 18, 40);
        if (flying) a.class_bits |= CLASS_FLYING;
        f.unit(1, 1, 22, 40);
        int distance = path_measure_distance(F::cell(18, 40), F::cell(22, 40));
        int around = path_find_route_to_target(0, 1, 3, nullptr, 0);
        ASSERT_GT(around, distance) << flying;
        EXPECT_EQ(path_find_route_to_target(0, 1, 1, nullptr, 0), flying ? distance : around) << flying;
    }
}

TEST(Routes, FarthestOnRoute) {
    F f;
    mover(f);
    int own = f.win(20, 20);
    // A target inside the range: the cell before it, never the target itself.
    int near = f.win(20, 22);
    int r = path_find_farthest_on_route(near, 0, -1, 1);
    ASSERT_NE(r, -1);
    EXPECT_EQ(path_measure_distance(own, r), 1);
    EXPECT_EQ(path_measure_distance(r, near), 1);
    EXPECT_TRUE(F::marked(r, CELL_IN_RANGE));
    // Far away: a range cell on a shortest route.
    int far = f.win(20, 32);
    r = path_find_farthest_on_route(far, 0, -1, 1);
    ASSERT_NE(r, -1);
    EXPECT_TRUE(F::marked(r, CELL_IN_RANGE));
    EXPECT_EQ(path_measure_distance(own, r) + path_measure_distance(r, far), 12);
    EXPECT_EQ(path_measure_distance(own, r), 3);
    // Mode 2 wants a cell with an attack left: two steps at most.
    r = path_find_farthest_on_route(far, 0, -1, 2);
    ASSERT_NE(r, -1);
    EXPECT_EQ(path_measure_distance(own, r), 2);
    // An occupied target blocks the search; the enemy AI's route ignores occupants.
    f.unit_at(50, 2, 20, 32);
    EXPECT_EQ(path_find_farthest_on_route(far, 0, -1, 1), -1);
    EXPECT_EQ(path_find_route_to_target(0, 50, 1, nullptr, 0), 12);
    EXPECT_EQ(path_find_route_to_target(0, 50, 2, nullptr, 0), far);
    std::vector<int32_t> route(20, -1);
    EXPECT_EQ(path_find_route_to_target(0, far, 4, route.data(), 20), 12);
    EXPECT_EQ(route[0], own);
    for (int n = 1; n < 12; n++) EXPECT_EQ(path_measure_distance(route[n - 1], route[n]), 1);
    EXPECT_EQ(path_measure_distance(route[11], far), 1);
    // With a slot to reselect the marks come back for that unit.
    BattleUnit& other = f.unit_at(1, 1, 10, 10);
    other.ap = 8;
    other.ap_step = 4;
    path_find_farthest_on_route(far, 0, 1, 1);
    EXPECT_TRUE(F::marked(f.win(10, 11), CELL_IN_RANGE));
    EXPECT_FALSE(F::marked(f.win(20, 21), CELL_IN_RANGE));
    path_clear_range_marks();
}

TEST(Routes, StepsBetweenAdjacentUnits) {
    F f;
    f.unit_at(0, 1);
    f.unit_at(1, 1, 20, 21);
    static RouteCell grid[MAP_CELL_CAPACITY];
    std::memset(grid, 0, sizeof grid);
    EXPECT_EQ(path_count_steps_between(0, 1, grid), 1);
    grid[f.win(20, 21)].value = -1;
    EXPECT_NE(path_count_steps_between(0, 1, grid), 1);
    f.move_unit(1, f.win(20, 30));
    grid[f.win(20, 21)].value = 0;
    EXPECT_EQ(path_count_steps_between(0, 1, grid), 10);
}

TEST(Routes, MovementClasses) {
    struct Case {
        uint16_t object;
        uint8_t class_bits;
        int want;
    } cases[] = {
        {0x9001, 0x00, -1}, {0x9001, 0x02, 4},  {0x9001, 0x08, -1}, {0x9001, 0x0A, 4},
        {0x6000, 0x02, -1}, {0x6000, 0x08, 4},  {0x6000, 0x0A, 4},  {0x7001, 0x00, 4},
        {0xA001, 0x04, 4},  {0xA001, 0x06, -1}, {0xA001, 0x0E, -1},
    };
    for (const Case& c : cases) {
        F f;
        f.map(40, 60);
        for (int n = 0; n < 40 * 60; n++) map_cells[n].object = 0xA001;
        for (int x = 10; x <= 14; x++) f.at(x, 40).object = 0;
        f.at(12, 40).object = c.object;
        BattleUnit& u = f.unit(0, 1, 10, 40);
        u.class_bits = c.class_bits;
        EXPECT_EQ(path_find_route_to_target(0, F::cell(14, 40), 4, nullptr, 0), c.want)
            << std::hex << c.object << " " << int(c.class_bits);
    }
}

TEST(Routes, BorderAndMarginsBlock) {
    F f;
    f.map(40, 60);
    f.unit(0, 1, 10, 40);
    EXPECT_EQ(path_find_route_to_target(0, F::cell(1, 40), 4, nullptr, 0), -1);
    EXPECT_EQ(path_find_route_to_target(0, F::cell(37, 40), 4, nullptr, 0), -1);
    EXPECT_EQ(path_find_route_to_target(0, F::cell(36, 40), 4, nullptr, 0), 26);
    f.at(20, 20).marks |= CELL_BORDER;
    EXPECT_EQ(path_find_route_to_target(0, F::cell(20, 20), 4, nullptr, 0), -1);
}

// Walls everywhere but two corridors from (10, 40) to (30, 40): straight along row 40
// (20 steps, a unit standing in it) and a detour north by `m` steps and back (20 + 2m).
int step_toward_with_detour(int m) {
    F f;
    f.map(40, 60);
    for (int n = 0; n < 40 * 60; n++) map_cells[n].object = 0xA001;
    for (int x = 10; x <= 30; x++) {
        f.at(x, 40).object = 0;
        f.at(x, 40 - 2 * m).object = 0;
    }
    for (int t = 1; t < m; t++) {
        f.at(10, 40 - 2 * t).object = 0;
        f.at(30, 40 - 2 * t).object = 0;
    }
    BattleUnit& u = f.unit(0, 1, 10, 40);
    u.flags |= UNIT_MAY_ACT;
    u.ap = 12;
    u.ap_step = 4;
    f.unit(60, 2, 20, 40);
    int r = path_step_toward_cell(F::cell(30, 40), 0, -1, 1);
    path_clear_range_marks();
    return r;
}

TEST(Routes, StepTowardTakesTheDetourUpToSixteenStepsLonger) {
    const int detour_cell = 36 * 40 + 10;   // (10, 36): the last range cell on the way round
    const int straight_cell = 40 * 40 + 12; // (12, 40): the range cell nearest the target on the blocked way
    struct Case {
        int m, want;
    } cases[] = {{7, detour_cell}, {8, detour_cell}, {9, straight_cell}, {10, straight_cell}};
    for (const Case& c : cases) EXPECT_EQ(step_toward_with_detour(c.m), c.want) << "detour " << 2 * c.m;
}

TEST(Routes, NearbyUnitMarks) {
    F f;
    static int anim_cell;
    battle_view.anim_cell_has_anim = [](int32_t cell) -> int32_t { return cell == anim_cell; };
    BattleUnit& u = f.unit_at(0, 1);
    struct Case {
        int slot, i, k;
        bool flying, in_view;
        uint32_t want;
    } cases[] = {
        {1, 20, 22, false, true, 1u << 18}, // two steps: mark 2
        {2, 20, 23, false, true, 1u << 16}, // three steps: mark 0
        {3, 20, 26, false, true, 1u << 17}, // a cell animation on its cell: mark 1
        {4, 20, 28, false, true, 0},        {5, 26, 26, true, true, 1u << 17}, // flying: mark 1
        {6, 20, 21, false, false, 0},                                          // not in view
    };
    unit_types[3] = unit_types[1];
    unit_types[3].class_bits |= CLASS_FLYING;
    for (const Case& c : cases) {
        BattleUnit& o = f.unit_at(c.slot, c.flying ? 3 : 1, c.i, c.k);
        if (c.in_view) o.flags |= UNIT_IN_VIEW;
    }
    anim_cell = f.win(20, 26);
    move_mark_nearby_units(0);
    EXPECT_EQ(u.flags & UNIT_MOVE_MARKS, 1u << 18);
    for (const Case& c : cases) EXPECT_EQ(battle_units[c.slot].flags & UNIT_MOVE_MARKS, c.want) << c.slot;
    move_clear_nearby_marks();
    for (const BattleUnit& b : battle_units) ASSERT_EQ(b.flags & UNIT_MOVE_MARKS, 0u);
    battle_view = battle_view_defaults();
}

} // namespace

namespace {

// A flying unit measures from three N steps above its cell, where its picture is; an
// airborne one (taking off or landing) reaches one step further.
TEST(Routes, NearbyUnitMarksAroundAFlyingUnit) {
    for (bool airborne : {false, true}) {
        F f;
        unit_types[3] = unit_types[1];
        unit_types[3].class_bits |= CLASS_FLYING;
        BattleUnit& u = f.unit(0, 3, 30, 60);
        if (airborne) u.flags |= UNIT_AIRBORNE;
        struct Case {
            int slot, col, row;
            bool in_view;
            uint32_t want, want_airborne;
        } cases[] = {
            {1, 30, 54, true, 1u << 17, 1u << 17}, // on the cell three N steps up
            {2, 30, 52, true, 1u << 17, 1u << 17}, // one step from there
            {3, 30, 50, true, 1u << 16, 1u << 17}, // two steps
            {4, 30, 48, true, 0, 1u << 16},        // three steps
            {5, 30, 40, true, 0, 0},
            {6, 30, 62, true, 1u << 16, 1u << 16}, // the flying unit two rows above it
        };
        for (const Case& c : cases) {
            BattleUnit& o = f.unit(c.slot, 1, c.col, c.row);
            if (c.in_view) o.flags |= UNIT_IN_VIEW;
        }
        move_mark_nearby_units(0);
        EXPECT_EQ(u.flags & UNIT_MOVE_MARKS, 1u << 18);
        for (const Case& c : cases)
            EXPECT_EQ(battle_units[c.slot].flags & UNIT_MOVE_MARKS, airborne ? c.want_airborne : c.want)
                << c.slot << " airborne " << airborne;
        move_clear_nearby_marks();
    }
}

} // namespace

namespace {

// An open grid of the map's size: 0 everywhere, a few blocked cells.
std::vector<RouteCell> open_grid() {
    std::vector<RouteCell> g(size_t(map_width) * map_height, RouteCell{0, -1});
    for (int n = 0; n < map_width * map_height; n += 7) g[size_t(n)].value = -1;
    g[size_t(5 * map_width + 5)].value = 0;
    return g;
}

} // namespace

// The queue is a ring: a queue shorter than the map whose front always fits gives the
// same waves and parents as one with room for every cell; one too short for the front
// drops cells but never writes past its end.
TEST(Routes, AFloodThroughAShortRingQueueMatchesALongOne) {
    F f;
    map_width = 24;
    map_height = 40;
    std::vector<RouteCell> full = open_grid(), ring = open_grid(), tiny = open_grid();
    std::vector<RoutePos> long_queue(size_t(map_width) * map_height);
    const int target_col = 20, target_row = 36;
    ASSERT_EQ(path_flood_route(5, 5, target_col, target_row, full.data(), long_queue.data(),
                               int32_t(long_queue.size())),
              1);
    std::vector<RoutePos> short_queue(100);
    ASSERT_EQ(path_flood_route(5, 5, target_col, target_row, ring.data(), short_queue.data(), 100), 1);
    for (size_t n = 0; n < full.size(); ++n) {
        // Copies: the packed record's members are not aligned for a reference.
        const int16_t ring_value = ring[n].value, full_value = full[n].value;
        const int32_t ring_parent = ring[n].parent, full_parent = full[n].parent;
        ASSERT_EQ(ring_value, full_value) << n;
        ASSERT_EQ(ring_parent, full_parent) << n;
    }
    std::vector<RoutePos> guarded(8 + 4, RoutePos{0xEEEE, 0xEEEE});
    path_flood_route(5, 5, target_col, target_row, tiny.data(), guarded.data(), 8);
    for (size_t n = 8; n < guarded.size(); ++n)
        EXPECT_EQ(guarded[n].col, 0xEEEE) << "past the queue at " << n;
}

namespace {

// A 40 x 60 map of mixed objects (open ground, the passable classes, walls) and a few
// border cells, the same every time.
void mixed_terrain(F& f) {
    f.map(40, 60);
    uint32_t s = 7;
    const uint16_t objects[] = {0, 0, 0, 0, 0x6000, 0x7001, 0x9001, 0xA001, 0xA001};
    for (int n = 0; n < 40 * 60; n++) {
        s = s * 1103515245u + 12345u;
        map_cells[n].object = objects[(s >> 16) % std::size(objects)];
        if ((s >> 8) % 97 == 0) map_cells[n].marks |= CELL_BORDER;
    }
}

struct RouteAnswer {
    int steps;
    std::vector<int32_t> cells;
    bool operator==(const RouteAnswer&) const = default;
};

RouteAnswer route(int slot, int target) {
    RouteAnswer a;
    a.cells.assign(60, -7);
    a.steps = path_find_route_to_target(slot, target, 4, a.cells.data(), int32_t(a.cells.size()));
    return a;
}

} // namespace

TEST(Routes, RoutesWhileTheMapIsHeldAreTheRoutesOfSingleSearches) {
    F f;
    mixed_terrain(f);
    // Units of four crossing classes, two of them from one cell (routes ignore the
    // occupants), one from the cell beside it.
    const uint8_t classes[] = {0x00, 0x02, 0x08, 0x0A};
    const int cols[] = {12, 13, 25, 12};
    const int rows[] = {30, 30, 44, 31};
    for (int s = 0; s < 4; s++) {
        f.at(cols[s], rows[s]).object = 0;
        f.unit(s, 1, cols[s], rows[s]).class_bits = classes[s];
    }
    BattleUnit& beside = battle_units[1];
    beside.col = 12;
    beside.cell = static_cast<uint16_t>(F::cell(12, 30));
    std::vector<RouteAnswer> single;
    for (int s = 0; s < 4; s++)
        for (int t = 0; t < 40 * 60; t++) single.push_back(route(s, t));
    int reached = 0;
    for (const RouteAnswer& a : single) reached += a.steps > 0;
    ASSERT_GT(reached, 1000); // the terrain leaves long routes to compare

    const PathRoutesHeld held;
    size_t i = 0;
    for (int s = 0; s < 4; s++)
        for (int t = 0; t < 40 * 60; t++, i++) {
            // Another search's fill of the shared grid between two questions.
            if (t == 1000) path_find_farthest_on_route(F::cell(20, 20), s, -1, 1);
            ASSERT_EQ(route(s, t), single[i]) << "unit " << s << " to " << t;
        }
    path_clear_range_marks();
}

TEST(Routes, ARouteAfterTheMapIsReleasedSeesTheMapAsItIsThen) {
    F f;
    f.map(40, 60);
    f.unit(0, 1, 10, 40);
    {
        const PathRoutesHeld held;
        EXPECT_EQ(path_find_route_to_target(0, F::cell(20, 40), 4, nullptr, 0), 10);
    }
    for (int y = 0; y < 60; y++) f.at(15, y).object = 0xA001;
    const PathRoutesHeld held;
    EXPECT_EQ(path_find_route_to_target(0, F::cell(20, 40), 4, nullptr, 0), -1);
}
