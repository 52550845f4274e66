// The territory click map: the hit test, the state drawing, the border boxes and
// the checks a map must pass before the routines walk it.
#include "campaign/territory_map.h"
#include "gamedata/scripts/level.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes click maps byte by byte with a builder of its own, so that the routines are tested
// against the layout and not against their own code. Several tests pass a map through
// territory_map_check first, since the hit test, bounds, drawing and copy routines take a bare
// pointer and no size. Destination buffers start with a fill value that shows which pixels were
// left alone. The damaged maps are used twice: handed to the check directly, and packed into a
// game directory for territory_map_load, which fills the shared territory_map.
struct RunSpec {
    // Stored in one byte, so 1 to 255 columns; a wider row needs several runs.
    int length;
    int high; // territory, | 0x80 for a border run
};
using Row = std::vector<RunSpec>;

// An independent writer of the layout: H, W, row offsets, then the rows' runs.
std::vector<uint8_t> build_map(int width, const std::vector<Row>& rows) {
    std::vector<uint8_t> m;
    auto put16 = [&](int v) {
        m.push_back(uint8_t(v & 0xFF));
        m.push_back(uint8_t((v >> 8) & 0xFF));
    };
    put16(int(rows.size()));
    put16(width);
    // Offsets count from the start of the map: the first row follows the 4 header bytes and one
    // 2-byte offset per row, and each run takes 2 bytes. With 2 rows the first starts at 8.
    int at = 4 + 2 * int(rows.size());
    for (const Row& r : rows) {
        put16(at);
        at += 2 * int(r.size());
    }
    for (const Row& r : rows)
        for (const RunSpec& s : r) put16(s.length | (s.high << 8));
    return m;
}

// A map of the level pictures' size: every row two plain runs of territory t.
std::vector<uint8_t> full_size_map(int t) {
    // A single run cannot hold 379 columns, so each row is 200 + 179. The damaged maps below count
    // on these fixed 4 bytes a row.
    return build_map(CLK_MAP_WIDTH, std::vector<Row>(CLK_MAP_HEIGHT, Row{{200, t}, {179, t}}));
}

// Two rows of 4 columns, with their runs at 8 and 12. Row 0 is 2 columns of territory 1 and 2
// columns of its border (0x81); row 1 is 4 columns of no territory.
const uint8_t SMALL_MAP[] = {0x02, 0x00, 0x04, 0x00, 0x08, 0x00, 0x0C,
                             0x00, 0x02, 0x01, 0x02, 0x81, 0x04, 0x00};

TEST(TerritoryMap, PointsOfTheSmallMapGiveTheirRunsTerritory) {
    ASSERT_EQ(territory_map_check(SMALL_MAP, sizeof SMALL_MAP, 4, 2), nullptr);
    struct Case {
        int x, y, want;
        const char* why;
    };
    const Case cases[] = {
        {3, 0, 1, "the last column lies on 1's border run"},
        {0, 0, 1, "an inner run of 1"},
        {0, 1, 0, "the last row has no territory"},
        {4, 0, 0, "x = W is outside"},
        {-1, 0, 0, "left of the map"},
        {0, 2, 0, "y = H is outside"},
        {0, -1, 0, "above the map"},
    };
    for (const Case& c : cases) EXPECT_EQ(territory_at_point(c.x, c.y, SMALL_MAP), c.want) << c.why;
}

TEST(TerritoryMap, BoxesOfTheSmallMapAreKeptInsideTheMap) {
    int32_t cx = -7, cy = -7;
    territory_bounds(1, SMALL_MAP, &cx, &cy);
    // One border run starting at (2, 0): x = 1 + 2 / 2, y = -1 + 2 / 2.
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 0);
    uint8_t dst[8] = {};
    TerritoryBox a{9, 9, 9, 9}, b{9, 9, 9, 9};
    territory_pair_bounds(1, 1, SMALL_MAP, dst, &a, &b);
    // Unclamped the box would start at row -1; inside the map it is (1, 0) and 2 x 1.
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 1);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Only the border run, columns 2 and 3 of row 0, is painted; the inner run keeps its zeros.
    const uint8_t painted[8] = {0, 0, 123, 123, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(dst, painted, sizeof dst), 0);
}

// A border run of 3 at column 10 of row 20, in a 16 x 21 map.
std::vector<uint8_t> one_border_map() {
    std::vector<Row> rows(20, Row{{16, 0}});
    rows.push_back(Row{{10, 4}, {3, 0x84}, {3, 0}});
    return build_map(16, rows);
}

TEST(TerritoryMap, OneBorderRunGivesItsStartAsTheCentreAndEqualBoxesForOneTerritory) {
    std::vector<uint8_t> m = one_border_map();
    ASSERT_EQ(territory_map_check(m.data(), uint32_t(m.size()), 16, 21), nullptr);
    int32_t cx = 0, cy = 0;
    // The centre is the box's corner plus half its size: 9 + 2 / 2 and 19 + 2 / 2. The run's
    // length of 3 plays no part.
    territory_bounds(4, m.data(), &cx, &cy);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 20);
    std::vector<uint8_t> dst(16 * 21, 7);
    TerritoryBox a{}, b{};
    territory_pair_bounds(4, 4, m.data(), dst.data(), &a, &b);
    // x = 10 - 1 and width 0 + 2; y = 19 and height 2, inside the 21 rows.
    EXPECT_EQ(a.x, 9);
    EXPECT_EQ(a.y, 19);
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 2);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(dst[20 * 16 + x], x >= 10 && x < 13 ? 123 : 7) << "column " << x;
    EXPECT_EQ(dst[19 * 16 + 10], 7);
}

TEST(TerritoryMap, ATerritoryWithoutBorderRunsGivesZeros) {
    std::vector<uint8_t> m = one_border_map();
    int32_t cx = 5, cy = 5;
    territory_bounds(3, m.data(), &cx, &cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    std::vector<uint8_t> dst(16 * 21, 7);
    TerritoryBox a{1, 1, 1, 1}, b{1, 1, 1, 1};
    // Neither 3 nor 2 occurs in the map. The boxes start at 1 to prove that zeros are written, and
    // the border of 4 must stay unpainted.
    territory_pair_bounds(3, 2, m.data(), dst.data(), &a, &b);
    const TerritoryBox zero{0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&a, &zero, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &zero, sizeof b), 0);
    EXPECT_EQ(std::vector<uint8_t>(16 * 21, 7), dst);
}

// Two rows of 379: held 5, its border, visible 6, seen-only 7, none.
struct StateMap {
    // Columns 0-99 are 5, 100-102 its border, 103-202 are 6, 203-302 are 7 and 303-378 no
    // territory.
    std::vector<uint8_t> map =
        build_map(CLK_MAP_WIDTH, std::vector<Row>(2, Row{{100, 5}, {3, 0x85}, {100, 6}, {100, 7}, {76, 0}}));
    uint8_t flags[CLK_TERRITORY_LIMIT] = {};
    std::vector<uint8_t> src = std::vector<uint8_t>(CLK_MAP_WIDTH * 2, 1);
    std::vector<uint8_t> dst = std::vector<uint8_t>(CLK_MAP_WIDTH * 2, 9);
    StateMap() {
        flags[5] = TERRITORY_VISIBLE | TERRITORY_HELD | TERRITORY_DISCOVERED;
        flags[6] = TERRITORY_VISIBLE | TERRITORY_DISCOVERED;
        flags[7] = TERRITORY_DISCOVERED;
    }
};

bool hatched_pixel(int x, int row) {
    // The pattern shifts by one column per row. Column 103 of row 0 gives 103 - 0 - 379 = -276, a
    // multiple of 4, so it is hatched; adding 4 brings negative remainders into 0 to 3.
    return ((x - row - CLK_MAP_WIDTH) % 4 + 4) % 4 == 0;
}

TEST(TerritoryMap, HatchingByStateAndSelection) {
    struct Case {
        int selected;
        int held_look;  // -1 plain copy, else the hatch colour of territory 5
        int other_look; // the hatch colour of visible, unheld 6
    };
    // With nothing selected the held 5 is copied plain and 6 is hatched in 123; selecting 5 gives
    // it the 123 and moves 6 to 120.
    const Case cases[] = {{0, -1, 123}, {5, 123, 120}};
    for (const Case& c : cases) {
        StateMap s;
        ASSERT_EQ(territory_map_check(s.map.data(), uint32_t(s.map.size()), CLK_MAP_WIDTH, 2), nullptr);
        territory_draw_hatched(s.flags, s.src.data(), s.map.data(), s.dst.data(), c.selected);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < CLK_MAP_WIDTH; ++x) {
                int want = 9; // border, seen only and no territory keep the destination
                if (x < 100)
                    want = c.held_look >= 0 && hatched_pixel(x, row) ? c.held_look : 1;
                else if (x >= 103 && x < 203)
                    want = hatched_pixel(x, row) ? c.other_look : 1;
                ASSERT_EQ(s.dst[row * CLK_MAP_WIDTH + x], want)
                    << "selected " << c.selected << ", column " << x << ", row " << row;
            }
    }
}

TEST(TerritoryMap, HatchingLinesRunDiagonallyAtTheLevelWidth) {
    StateMap s;
    territory_draw_hatched(s.flags, s.src.data(), s.map.data(), s.dst.data(), 0);
    // Territory 6 covers columns 103-202: row 0 hatches 103, 107, ...; row 1 104, 108, ...
    for (int x : {103, 107, 199}) EXPECT_EQ(s.dst[x], 123) << x;
    for (int x : {104, 105, 106}) EXPECT_EQ(s.dst[x], 1) << x;
    for (int x : {104, 108, 200}) EXPECT_EQ(s.dst[CLK_MAP_WIDTH + x], 123) << x;
    EXPECT_EQ(s.dst[CLK_MAP_WIDTH + 103], 1);
}

TEST(TerritoryMap, CopyHeldTakesOnlyInnerRunsOfVisibleHeldTerritories) {
    StateMap s;
    s.flags[6] |= TERRITORY_HELD;
    s.flags[7] |= TERRITORY_HELD; // held but no longer visible
    // A changing source shows a copy taken from the wrong place: column 0 is 0 in row 0 and 379 %
    // 200 = 179 in row 1.
    for (size_t i = 0; i < s.src.size(); ++i) s.src[i] = uint8_t(i % 200);
    territory_copy_held(s.flags, s.src.data(), s.map.data(), s.dst.data());
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < CLK_MAP_WIDTH; ++x) {
            size_t at = size_t(row * CLK_MAP_WIDTH + x);
            bool copied = x < 100 || (x >= 103 && x < 203);
            ASSERT_EQ(s.dst[at], copied ? s.src[at] : 9) << "column " << x << ", row " << row;
        }
}

struct Damage {
    const char* why;
    std::vector<uint8_t> bytes;
};

std::vector<Damage> damaged_maps() {
    std::vector<Damage> d;
    std::vector<uint8_t> m = full_size_map(3);
    auto edit = [&](const char* why, auto change) {
        std::vector<uint8_t> b = m;
        change(b);
        d.push_back({why, b});
    };
    edit("larger than 24000 bytes", [](std::vector<uint8_t>& b) { b.resize(24001, 0); });
    edit("no room for the header", [](std::vector<uint8_t>& b) { b.resize(3); });
    // This is the width's low byte: 379 is 0x017B, so the map now claims 378.
    edit("a width other than the pictures'", [](std::vector<uint8_t>& b) { b[2] = 0x7A; });
    edit("a height other than the pictures'", [](std::vector<uint8_t>& b) { b[0] = 0x02; });
    // 100 bytes hold the header and only 48 row offsets.
    edit("row offsets past the end", [](std::vector<uint8_t>& b) { b.resize(100); });
    edit("a row offset past the file", [](std::vector<uint8_t>& b) { b[4 + 2 * 7 + 1] = 0xFF; });
    // Moves row 7 to its second run. Its 179 and the first 200 of row 8 still add up to 379, so
    // the sum of the lengths alone would not show this fault.
    edit("a row offset inside another row", [](std::vector<uint8_t>& b) { b[4 + 2 * 7] += 2; });
    edit("a run of length 0", [](std::vector<uint8_t>& b) { b[4 + 2 * CLK_MAP_HEIGHT] = 0; });
    edit("a row longer than W", [](std::vector<uint8_t>& b) { b[4 + 2 * CLK_MAP_HEIGHT] = 201; });
    // This is the first run of row 5, at 4 bytes a row; the row is left with 100 + 179 = 279
    // columns.
    edit("a short row borrowing the next row's runs",
         [](std::vector<uint8_t>& b) { b[4 + 2 * CLK_MAP_HEIGHT + 4 * 5] = 100; });
    edit("the last row cut off", [](std::vector<uint8_t>& b) { b.resize(b.size() - 2); });
    d.push_back({"territory 32", full_size_map(32)});
    // The limit holds for border runs too: 0x80 | 32 is refused although 0x81 passes in the small
    // map.
    d.push_back({"a border of territory 32", full_size_map(0x80 | 32)});
    return d;
}

TEST(TerritoryMap, TheCheckRefusesEachFault) {
    // 31 is the highest number accepted, as 32 is among the damaged maps. Passing a sound map
    // first shows that the check does not simply refuse everything.
    std::vector<uint8_t> good = full_size_map(31);
    EXPECT_EQ(territory_map_check(good.data(), uint32_t(good.size()), CLK_MAP_WIDTH, CLK_MAP_HEIGHT),
              nullptr);
    for (const Damage& d : damaged_maps())
        EXPECT_NE(
            territory_map_check(d.bytes.data(), uint32_t(d.bytes.size()), CLK_MAP_WIDTH, CLK_MAP_HEIGHT),
            nullptr)
            << d.why;
}

std::string as_text(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

TEST(TerritoryMapLoad, ARefusedOrMissingMapIsEmptyAndLogged) {
    std::vector<Damage> cases = damaged_maps();
    cases.push_back({"no map at all", {}});
    for (const Damage& d : cases) {
        tvtest::GameDir g;
        // The added case without bytes leaves the file out of the archive altogether; a missing
        // map must end like a refused one.
        if (!d.bytes.empty() || std::string(d.why) != "no map at all")
            g.common["LEVEL_02.CLK"] = as_text(d.bytes);
        g.common["LEVEL_03.CLK"] = as_text(full_size_map(1));
        g.start();
        ASSERT_TRUE(territory_map_load(3)) << d.why; // a stale map the refused one must not leave behind
        EXPECT_FALSE(territory_map_load(2)) << d.why;
        const uint8_t empty[4] = {};
        // A height and width of 0 put every point outside and give the drawing no rows to walk.
        EXPECT_EQ(std::memcmp(territory_map, empty, sizeof empty), 0) << d.why;
        EXPECT_EQ(territory_at_point(10, 10, territory_map), 0) << d.why;
        std::vector<uint8_t> dst(CLK_MAP_WIDTH * CLK_MAP_HEIGHT, 9), src(dst.size(), 1);
        uint8_t flags[CLK_TERRITORY_LIMIT];
        // Makes every territory drawable, so any run left from level 3 would change the 9s.
        std::memset(flags, TERRITORY_VISIBLE, sizeof flags);
        territory_draw_hatched(flags, src.data(), territory_map, dst.data(), 0);
        EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 9)) << d.why;
        std::string log = g.error_log();
        EXPECT_NE(log.find("LEVEL_02.CLK"), std::string::npos) << d.why;
        // One line for the refused load, and none from the sound level 3 before it.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << d.why << ": " << log;
        host_stop();
    }
}

TEST(TerritoryMapLoad, ASoundMapIsKept) {
    tvtest::GameDir g;
    g.common["LEVEL_02.CLK"] = as_text(full_size_map(6));
    g.start();
    ASSERT_TRUE(territory_map_load(2));
    EXPECT_EQ(territory_at_point(CLK_MAP_WIDTH - 1, CLK_MAP_HEIGHT - 1, territory_map), 6);
    EXPECT_EQ(territory_at_point(CLK_MAP_WIDTH, 0, territory_map), 0);
    EXPECT_EQ(g.error_log(), "");
    host_stop();
}

} // namespace
