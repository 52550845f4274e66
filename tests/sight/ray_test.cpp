#include "tests/support/sight_fixture.h"

namespace {

// A window of flat cells at one height, filled by hand as a scan would leave it.
struct RayWindow {
    explicit RayWindow(int h = 5, float lift = 0.7f) {
        for (int i = 0; i < WINDOW_SIZE; i++)
            for (int k = 0; k < WINDOW_SIZE; k++) sight_window[i][k] = {static_cast<uint16_t>(h), 1, 1, 1, 0};
        los_eye_lift = lift;
    }
    static SightCell& at(int u, int v) { return sight_window[WINDOW_CENTRE - v][u + WINDOW_CENTRE]; }
    // Ray to the cell at (u, v) relative to the observer (u towards NE, v towards NW).
    static int ray(int u, int v, int lift = 0) {
        return los_test_ray(u + WINDOW_CENTRE, WINDOW_CENTRE - v, lift);
    }
};

TEST(SightRay, OwnCellIsClearAndUntouched) {
    RayWindow w;
    RayWindow::at(0, 0).ground_seen = 7;
    EXPECT_EQ(RayWindow::ray(0, 0), 1);
    EXPECT_EQ(RayWindow::at(0, 0).ground_seen, 7);
}

TEST(SightRay, FlatNeighbourTwoLevelsUpOrDownIsHidden) {
    for (int dh : {2, -2}) {
        for (auto [u, v] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, -1}}) {
            RayWindow w(5);
            RayWindow::at(u, v).height = static_cast<uint16_t>(5 + dh);
            EXPECT_EQ(RayWindow::ray(u, v), 0) << dh << " at " << u << "," << v;
            EXPECT_EQ(RayWindow::at(u, v).ground_seen, 0);
        }
    }
    RayWindow w(5);
    RayWindow::at(1, 0).height = 6; // one level is seen
    EXPECT_EQ(RayWindow::ray(1, 0), 1);
}

TEST(SightRay, LevelGroundIsSeenEverywhere) {
    RayWindow w;
    for (int i = 0; i < WINDOW_SIZE; i++) {
        for (int k = 0; k < WINDOW_SIZE; k++) {
            if (sight_ring_table[i][k] > 20 || (i == WINDOW_CENTRE && k == WINDOW_CENTRE)) continue;
            sight_window[i][k].ground_seen = 0;
            ASSERT_EQ(los_test_ray(k, i, 0), 1) << i << "," << k;
            ASSERT_EQ(sight_window[i][k].ground_seen, 1);
        }
    }
}

TEST(SightRay, CellsOutOfRangeBlock) {
    RayWindow w;
    RayWindow::at(2, 0).shape_code = 0;
    EXPECT_EQ(RayWindow::ray(4, 0), 0);
    EXPECT_EQ(RayWindow::ray(0, 4), 1);
}

TEST(SightRay, WallAcrossTheLine) {
    struct Case {
        uint8_t code;
        float lift;
        int u, v; // target
        int want;
    } cases[] = {
        {0x2E, 0.7f, 3, 0, 0}, // a ground unit's line meets the wall below its top
        {0x2E, 2.7f, 3, 0, 1}, // a flying unit's passes over it, about 2.03 above the ground
        {0x2F, 0.7f, 3, 0, 1}, // the line runs in the panel's plane
        {0x30, 0.7f, 3, 1, 0}, // corner pieces: the line crosses x = 1 at y = 1/3, NW of the centre
        {0x31, 0.7f, 3, 1, 0}, {0x32, 0.7f, 3, 1, 1}, {0x33, 0.7f, 3, 1, 1},
        {0x47, 0.7f, 3, 0, 0}, // crosses: two and three levels high
        {0x47, 2.7f, 3, 0, 1}, {0x48, 2.7f, 3, 0, 0}, {0x2C, 0.7f, 3, 0, 0}, // a post
        {0x2C, 2.7f, 3, 0, 1},
    };
    for (const Case& c : cases) {
        RayWindow w(5, c.lift);
        RayWindow::at(1, 0).shape_code = c.code;
        EXPECT_EQ(RayWindow::ray(c.u, c.v), c.want) << std::hex << int(c.code) << " lift " << c.lift;
    }
}

TEST(SightRay, AirLevelOverAWall) {
    RayWindow w;
    RayWindow::at(2, 0).shape_code = 0x2E;
    EXPECT_EQ(RayWindow::ray(3, 0, 0), 0);
    EXPECT_EQ(RayWindow::ray(3, 0, 2), 1);
    EXPECT_EQ(RayWindow::at(3, 0).air_seen, 1);
}

TEST(SightRay, FirstStepGuard) {
    // The observer stands on a slope and looks at the neighbour uphill of it, six levels
    // higher: the line meets the slope's plane just behind the eye, which does not count.
    struct Case {
        uint8_t shape;
        int u, v; // uphill neighbour
    } uphill[] = {
        {2, 1, 1},   {3, 1, 1},   {4, 0, 1},   {5, -1, 1},  {6, -1, 1},  {7, -1, 0},
        {8, -1, -1}, {9, -1, -1}, {10, 0, -1}, {11, 1, -1}, {12, 1, -1}, {13, 1, 0},
    };
    for (const Case& c : uphill) {
        RayWindow w(5);
        RayWindow::at(0, 0).shape_code = c.shape;
        RayWindow::at(c.u, c.v).height = 11;
        EXPECT_EQ(RayWindow::ray(c.u, c.v), 1) << "shape " << int(c.shape);
        // The same slope one step out, in front of the eye, blocks the line up the hill.
        RayWindow w2(5);
        RayWindow::at(c.u, c.v).shape_code = c.shape;
        RayWindow::at(2 * c.u, 2 * c.v).height = 17;
        EXPECT_EQ(RayWindow::ray(2 * c.u, 2 * c.v), 0) << "shape " << int(c.shape) << " ahead";
    }
    // Looking down a corner slope the meeting point lies in front of the eye: it counts.
    for (const Case& c : uphill) {
        if (c.u == 0 || c.v == 0) continue;
        RayWindow w(10);
        RayWindow::at(0, 0).shape_code = c.shape;
        RayWindow::at(-c.u, -c.v).height = 4;
        EXPECT_EQ(RayWindow::ray(-c.u, -c.v), 0) << "shape " << int(c.shape) << " downhill";
    }
    // Walls and posts in the side cell of the first step leave a diagonal line clear.
    for (uint8_t code : {uint8_t(0x2C), uint8_t(0x2E), uint8_t(0x2F)}) {
        for (auto [u, v, su, sv] : {std::tuple{1, 1, 0, 1}, {1, 2, 1, 0}, {-2, -1, 0, -1}}) {
            RayWindow w(5);
            RayWindow::at(su, sv).shape_code = code;
            EXPECT_EQ(RayWindow::ray(u, v), 1) << std::hex << int(code) << " side " << su << "," << sv;
        }
    }
}

TEST(SightRay, EachSlopePlaneTiltsItsOwnWay) {
    // Ground at level 4, the slope at (2, 0) on level 5, the eye 0.3 above the observer's
    // ground; the line runs along y = 0 over the slope's square from x = 1.5 to 2.5. The
    // table's corners give the plane along that line: it rises from (S + W) / 2 at x = 1.5
    // to (N + E) / 2 at x = 2.5 above level 5. Line A ends at a flat target on level 4
    // (0.7 above it): over the slope it runs from -0.55 to -0.45; line B ends on level 5
    // and runs from -0.175 to +0.175. A line meets the plane when their difference
    // changes sign inside the square. A shape tilted the other way (its plane mirrored
    // about level 5) would answer differently on one of the two lines.
    struct Case {
        uint8_t shape;
        float near_edge, far_edge; // the plane at x = 1.5 and x = 2.5, above level 5
        int clear_a, clear_b;
    };
    const Case cases[] = {
        {2, -0.5f, 0.5f, 1, 0}, {3, -0.5f, 0.5f, 1, 0},  {4, 0.5f, 0.5f, 1, 1},   {5, 0.5f, -0.5f, 0, 0},
        {6, 0.5f, -0.5f, 0, 0}, {7, 1.0f, 0.0f, 1, 0},   {8, 0.5f, -0.5f, 0, 0},  {9, 0.5f, -0.5f, 0, 0},
        {10, 0.5f, 0.5f, 1, 1}, {11, -0.5f, 0.5f, 1, 0}, {12, -0.5f, 0.5f, 1, 0}, {13, 0.0f, 1.0f, 1, 1},
    };
    for (const Case& c : cases) {
        for (int target_level : {4, 5}) {
            RayWindow w(4, 0.3f);
            RayWindow::at(2, 0).height = 5;
            RayWindow::at(2, 0).shape_code = c.shape;
            RayWindow::at(4, 0).height = static_cast<uint16_t>(target_level);
            int want = target_level == 4 ? c.clear_a : c.clear_b;
            EXPECT_EQ(RayWindow::ray(4, 0), want)
                << "shape " << int(c.shape) << ", line " << (target_level == 4 ? "A" : "B") << " (plane "
                << c.near_edge << " to " << c.far_edge << ")";
        }
    }
}

TEST(SightRay, AnObserverOnASlopeLooksFromHalfALevelHigher) {
    // Observer on level 5, a flat ridge on level 6 next to it, the target on level 6 four
    // cells out (0.7 above it). From a flat cell the eye is at 5.7 and the line crosses
    // level 6 inside the ridge's square (at x = 1.2); from a slope the eye is at 6.2 and the
    // line passes 6.26 over the ridge's near edge.
    struct Case {
        uint8_t observer_shape;
        int clear;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {4, 1}, {7, 1}, {13, 1}};
    for (const Case& c : cases) {
        RayWindow w(5);
        RayWindow::at(0, 0).shape_code = c.observer_shape;
        RayWindow::at(1, 0).height = 6;
        RayWindow::at(4, 0).height = 6;
        EXPECT_EQ(RayWindow::ray(4, 0), c.clear) << "observer shape " << int(c.observer_shape);
    }
}

TEST(SightRay, WallOfKindOneDoesNotBlock) {
    for (bool kind_1 : {false, true}) {
        SightFixture f;
        f.unit_at(0, 1);
        f.wc(20, 21).object = 0xA001;
        if (kind_1) f.wc(20, 21).cell_flags |= CELL_WALL_KIND_1;
        EXPECT_EQ(los_can_see_cell(0, f.win(20, 23)), kind_1 ? 3 : 0) << kind_1;
    }
}

} // namespace

// The ray test passes over cells the line runs high above; on windows of random
// heights, slopes, posts and panels, seen from random eye heights, every answer and
// every seen field is the one the exact test of every cell gives.
TEST(SightRay, PassingOverHighCellsAnswersAsTheExactTestOfEveryCell) {
    const uint8_t codes[] = {0,  1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,  12,
                             13, 0x2C, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x46, 0x47, 0x48, 0x49};
    const float lifts[] = {0.7f, 2.7f, 3.7f, 5.7f, 0.0f};
    uint32_t seed = 99;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    int clear = 0;
    for (int map = 0; map < 60; ++map) {
        const uint32_t spread = 1 + uint32_t(map % 6); // level ground to steep hills
        const uint32_t rare = 2 + uint32_t(map % 5);   // how often a cell is not flat
        for (int i = 0; i < WINDOW_SIZE; i++) {
            for (int k = 0; k < WINDOW_SIZE; k++) {
                uint8_t code = next(rare) == 0 ? codes[next(sizeof codes)] : 1;
                sight_window[i][k] = {static_cast<uint16_t>(3 + next(spread)), code, 1, 1, 0};
            }
        }
        los_eye_lift = lifts[map % 5];
        for (int i = 0; i < WINDOW_SIZE; i++) {
            for (int k = 0; k < WINDOW_SIZE; k++) {
                for (int lift : {0, 2}) {
                    SightCell before = sight_window[i][k];
                    int32_t fast = los_test_ray(k, i, lift);
                    SightCell fast_cell = sight_window[i][k];
                    sight_window[i][k] = before;
                    int32_t exact = los_test_ray_every_cell(k, i, lift);
                    ASSERT_EQ(fast, exact) << "map " << map << " cell " << i << "," << k << " lift " << lift;
                    ASSERT_EQ(fast_cell.ground_seen, sight_window[i][k].ground_seen)
                        << map << " " << i << "," << k;
                    ASSERT_EQ(fast_cell.air_seen, sight_window[i][k].air_seen) << map << " " << i << "," << k;
                    sight_window[i][k] = before;
                    clear += fast;
                }
            }
        }
    }
    EXPECT_GT(clear, 0) << "some lines were clear";
}
