// The production screen: which territories produce and how their labels, cells and
// totals read, the raise and lower buttons' steps, the map box's territories.
#include "campaign/economy.h"
#include "campaign/frame.h"
#include "campaign/production.h"
#include "campaign/state/records.h"
#include "campaign/territory_map.h"
#include "gamedata/scripts/level.h"
#include "tests/support/ui_fixture.h"

#include <cstring>
#include <vector>

namespace {

// Runs the production screen's functions on a made-up level and click map, and reads the results
// back from the work buffer or the screen. A test places territories in a grid of cells, packs the
// grid with build, gives the territories a reserve and a production with hold, then draws and
// counts pixels by colour. Tests that draw labels or the map must pack the grid first, since the
// drawing reads the packed form. The level and the player's state are globals, which SetUp empties
// before each test.
constexpr int W = CLK_MAP_WIDTH, H = CLK_MAP_HEIGHT;
// Two different flat colours, so that a pixel read back tells which of the two pictures it was
// copied from.
enum : uint8_t { PICTURE = 7, LEVEL = 150 };

// A click map from one cell a pixel (territory, | 0x80 on a border run), packed into
// runs of at most 255.
std::vector<uint8_t> pack_map(const std::vector<uint8_t>& cells) {
    std::vector<std::vector<uint16_t>> rows(H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W;) {
            uint8_t v = cells[size_t(y * W + x)];
            // A run starts with its own first cell, so x moves on by at least one and the loop
            // ends.
            int n = 1;
            while (x + n < W && n < 255 && cells[size_t(y * W + x + n)] == v) ++n;
            // Length in the low byte, cell value in the high one: 60 cells of territory 1 give
            // 0x013C. The limit of 255 keeps the length out of the value's byte.
            rows[size_t(y)].push_back(uint16_t(n | (v << 8)));
            x += n;
        }
    std::vector<uint8_t> m;
    // Low byte first, for the header, the offsets and the runs alike.
    auto put16 = [&](int v) {
        m.push_back(uint8_t(v & 0xFF));
        m.push_back(uint8_t(v >> 8));
    };
    put16(H);
    put16(W);
    // Row offsets are in bytes from the start of the map: the first row lies behind the 4 header
    // bytes and the H offsets of 2 bytes. A row of three runs puts the next one 6 bytes further
    // on.
    int at = 4 + 2 * H;
    for (const auto& r : rows) {
        put16(at);
        at += 2 * int(r.size());
    }
    for (const auto& r : rows)
        for (uint16_t run : r) put16(run);
    return m;
}

// Holds the pictures and buffers the drawing functions take. The map is empty until build has
// packed the cells, and later changes to the cells need another build.
class ProductionTest : public uitest::UiTest {
  protected:
    std::vector<uint8_t> cells = std::vector<uint8_t>(size_t(W * H), 0);
    std::vector<uint8_t> main_picture = std::vector<uint8_t>(size_t(CONTENT_W * CONTENT_H), PICTURE);
    std::vector<uint8_t> level_map = std::vector<uint8_t>(size_t(W * H), LEVEL);
    std::vector<uint8_t> work = std::vector<uint8_t>(size_t(W * H), 0);
    std::vector<uint8_t> map;
    void SetUp() override {
        UiTest::SetUp();
        std::memset(&campaign_level, 0, sizeof campaign_level);
        campaign_reset_records();
        player_state.research_allocation = 0;
    }
    // Makes territory t visible and held, replacing its earlier flags, reserve and production. A
    // reserve of 0 with a production above 0 stands for a territory that is used up.
    void hold(int t, int reserve, int production) {
        Territory& ter = campaign_level.territories[t];
        ter.flags = TERRITORY_VISIBLE | TERRITORY_HELD;
        ter.reserve = uint16_t(reserve);
        ter.production = uint16_t(production);
    }
    // Territory t: a plain block, and one border pixel at its centre.
    void place(int t, int x0, int y0, int w, int h, int cx, int cy) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) cells[size_t(y * W + x)] = uint8_t(t);
        // Written after the block, which would otherwise cover it. The labels are centred on this
        // pixel, and it may lie outside the block.
        cells[size_t(cy * W + cx)] = uint8_t(t | CLK_BORDER_RUN);
    }
    void build() {
        map = pack_map(cells);
        // A null result means the checker accepted the map. A failed ASSERT leaves build, not the
        // test that called it.
        ASSERT_EQ(territory_map_check(map.data(), uint32_t(map.size()), W, H), nullptr);
    }
    std::vector<uint8_t> shown(int x, int y, int w, int h) {
        std::vector<uint8_t> v(size_t(w * h));
        screen_get_rect(x, y, w, h, v.data());
        return v;
    }
    static int count(const std::vector<uint8_t>& v, uint8_t colour) {
        int n = 0;
        for (uint8_t c : v) n += c == colour;
        return n;
    }
    // Cells lie side by side without a gap; i counts places on the panel, not territories.
    std::vector<uint8_t> cell(int i) {
        return shown(PRODUCTION_CELL_X + PRODUCTION_CELL_W * i, PRODUCTION_CELL_Y, PRODUCTION_CELL_W,
                     PRODUCTION_CELL_H);
    }
    // The inside of the label whose top-left corner is at (x, y) of the work buffer.
    std::vector<uint8_t> label_inside(int x, int y) {
        // Leaves out the one-pixel outline: it has the lasting colour and would be counted as text
        // whenever the text has that colour too.
        std::vector<uint8_t> v;
        for (int j = 1; j < PRODUCTION_LABEL_H - 1; ++j)
            for (int i = 1; i < PRODUCTION_LABEL_W - 1; ++i) v.push_back(work[size_t((y + j) * W + x + i)]);
        return v;
    }
};

// The test font's glyphs are 3 + c % 4 wide and 8 high, every pixel set: "3 (4)"
// covers (6 + 3 + 3 + 3 + 4) x 8 = 152 pixels, "3 (5)" 160.
TEST_F(ProductionTest, ALabelReadsProductionAndTurnsInTheColourOfHowLongTheReserveLasts) {
    struct Case {
        int reserve, production;
        uint8_t colour;
        int pixels;
    };
    const Case cases[] = {
        {12, 3, PRODUCTION_SHORT_COLOUR, 152},   // 12 / 3 = 4 turns: not more than 4
        {15, 3, PRODUCTION_LASTING_COLOUR, 160}, // 5 turns
    };
    place(1, 100, 100, 60, 40, 130, 120);
    build();
    for (const Case& c : cases) {
        hold(1, c.reserve, c.production);
        EXPECT_EQ(production_territory_colour(1), c.colour) << c.reserve;
        // Both cases draw at the same spot, so the first label must be gone before the second is
        // counted.
        std::fill(work.begin(), work.end(), 0);
        production_draw_label(1, work.data(), map.data());
        // A label is 48 x 19, so a centre of (130, 120) puts its corner at (106, 111).
        std::vector<uint8_t> inside = label_inside(130 - 24, 120 - 9);
        EXPECT_EQ(count(inside, c.colour), c.pixels) << c.reserve;
        // The outline keeps the lasting colour even when the text has the short one.
        EXPECT_EQ(work[size_t((120 - 9) * W + 130 - 24)], PRODUCTION_LASTING_COLOUR) << "the outline";
        EXPECT_EQ(inside[0], PRODUCTION_LABEL_FILL);
    }
}

TEST_F(ProductionTest, ATerritoryProducingNothingLastsAndGetsACellButNoLabel) {
    place(1, 100, 100, 60, 40, 130, 120);
    build();
    // A production of 0 leaves no number of turns to divide out; the territory counts as lasting.
    hold(1, 30, 0);
    EXPECT_EQ(production_territory_colour(1), PRODUCTION_LASTING_COLOUR);
    production_draw_label(1, work.data(), map.data());
    EXPECT_EQ(count(work, PRODUCTION_LABEL_FILL), 0);
    production_draw_panel(main_picture.data());
    EXPECT_GT(count(cell(0), PRODUCTION_LASTING_COLOUR), 0) << "its 0";
}

TEST_F(ProductionTest, ALabelNearAnEdgeIsKeptWholeInsideTheMap) {
    struct Case {
        int cx, cy, x, y;
    };
    // Centre (3, 2) would put the corner at (-21, -7), which is moved to (0, 0). Centre (W - 2, H
    // - 1) would give (W - 26, H - 10), moved back to (W - 48, H - 19) so that the far edges fit.
    const Case cases[] = {{3, 2, 0, 0}, {W - 2, H - 1, W - 48, H - 19}, {W - 10, 5, W - 48, 0}};
    for (const Case& c : cases) {
        // Removes the border pixel of the case before, so that the territory has a single centre.
        std::fill(cells.begin(), cells.end(), 0);
        place(1, 0, 0, 1, 1, c.cx, c.cy);
        build();
        hold(1, 50, 5);
        std::fill(work.begin(), work.end(), 0);
        production_draw_label(1, work.data(), map.data());
        // Nothing else is drawn, so the pixels that are not 0 are the label's. A label cut off at
        // an edge would give fewer than 48 x 19.
        EXPECT_EQ(int(work.size()) - count(work, 0), PRODUCTION_LABEL_W * PRODUCTION_LABEL_H)
            << c.cx << " " << c.cy << ": the whole label";
        EXPECT_EQ(work[size_t(c.y * W + c.x)], PRODUCTION_LASTING_COLOUR) << c.cx << " " << c.cy;
        EXPECT_EQ(work[size_t((c.y + 18) * W + c.x + 47)], PRODUCTION_LASTING_COLOUR) << c.cx << " " << c.cy;
    }
}

TEST_F(ProductionTest, AnExhaustedTerritoryIsDrawnWithoutLabelOrCell) {
    place(1, 10, 10, 80, 60, 50, 40);
    place(2, 200, 100, 80, 60, 240, 130);
    build();
    hold(1, 0, 8); // used up
    hold(2, 40, 4);
    production_draw_map(main_picture.data(), work.data(), level_map.data(), map.data());
    std::vector<uint8_t> box = shown(PRODUCTION_MAP_X, PRODUCTION_MAP_Y, W, H);
    // Point (20, 20) is inside territory 1: being used up costs it the label, not its place on the
    // map.
    EXPECT_EQ(box[size_t(20 * W + 20)], LEVEL) << "the held territory copied from the level map";
    EXPECT_EQ(box[size_t(5 * W + 300)], PICTURE) << "no territory: the main picture";
    int labels = count(box, PRODUCTION_LABEL_FILL);
    EXPECT_GT(labels, 0);
    // One label "4 (10)" leaves 46 x 17 - 160 = 622 pixels of fill. A second one would bring the
    // sum above the 912 pixels of a whole label.
    EXPECT_LT(labels, PRODUCTION_LABEL_W * PRODUCTION_LABEL_H) << "one label, territory 2's";
    EXPECT_EQ(box[size_t(130 * W + 240 - 24)], PRODUCTION_LASTING_COLOUR) << "territory 2's label";
    production_draw_panel(main_picture.data());
    EXPECT_GT(count(cell(0), PRODUCTION_LASTING_COLOUR), 0) << "territory 2 in the first cell";
    // Cells are handed out in the order of the producers, so the used-up territory 1 leaves no gap
    // before territory 2.
    EXPECT_EQ(count(cell(1), PICTURE), PRODUCTION_CELL_W * PRODUCTION_CELL_H) << "no second cell";
}

TEST_F(ProductionTest, SeventeenProducersGiveSixteenCellsAndAllCountInTheTotal) {
    // Even 100 / 17 = 5 turns is more than 4, so these territories all last, which is the colour
    // looked for in the cells below.
    for (int t = 1; t <= 17; ++t) hold(t, 100, t);
    // Has room for the 16 cells while the function returns 17: the result counts the producers,
    // not the entries stored, and must not be used as a bound for this array.
    int32_t producers[PRODUCTION_CELL_COUNT];
    EXPECT_EQ(production_list_producers(producers), 17);
    EXPECT_EQ(producers[0], 1);
    EXPECT_EQ(producers[15], 16);
    // The sum of 1 to 17 is 153, so the territory without a cell is included.
    EXPECT_EQ(campaign_production(), 17 * 18 / 2);
    production_draw_panel(main_picture.data());
    for (int i = 0; i < PRODUCTION_CELL_COUNT; ++i)
        EXPECT_GT(count(cell(i), PRODUCTION_LASTING_COLOUR), 0) << i;
}

TEST_F(ProductionTest, WithoutProducersTheCellsAndTheBarStayEmptyAndTheAllocationZero) {
    // Used up, so its production of 10 adds nothing: the total is 0 and so is the limit of a third
    // of it.
    hold(1, 0, 10);
    production_draw_panel(main_picture.data());
    for (int i = 0; i < PRODUCTION_CELL_COUNT; ++i)
        EXPECT_EQ(count(cell(i), PICTURE), PRODUCTION_CELL_W * PRODUCTION_CELL_H) << i;
    std::vector<uint8_t> bar = shown(PRODUCTION_BAR_X, PRODUCTION_BAR_Y, PRODUCTION_BAR_W, PRODUCTION_BAR_H);
    EXPECT_EQ(count(bar, PICTURE), PRODUCTION_BAR_W * PRODUCTION_BAR_H);
    // Raising meets the limit of 0, and lowering then starts from 0 and must not go below it.
    for (int step : {1, 10}) {
        production_press(PRODUCTION_RAISE, step);
        EXPECT_EQ(int(player_state.research_allocation), 0) << step;
        production_press(PRODUCTION_LOWER, step);
        EXPECT_EQ(int(player_state.research_allocation), 0) << step;
    }
}

// S = 20: at most 20 / 3 = 6 points; the share is 6 x 300 / 20 = 90 %, a bar of
// 90 x 67 / 100 = 60 pixels.
TEST_F(ProductionTest, RaisingStopsAtAThirdOfTheProductionAndTenStepsClampBothWays) {
    hold(1, 100, 12);
    hold(2, 100, 8);
    // Presses 7 and 8 find the allocation at its limit and leave it at 6.
    for (int i = 1; i <= 8; ++i) {
        production_press(PRODUCTION_RAISE, 1);
        EXPECT_EQ(int(player_state.research_allocation), std::min(i, 6)) << i;
    }
    // A step larger than what is left goes to the end of the range instead of being refused: 6 -
    // 10 gives 0, then 0 + 10 gives 6.
    production_press(PRODUCTION_LOWER, 10);
    EXPECT_EQ(int(player_state.research_allocation), 0);
    production_press(PRODUCTION_RAISE, 10);
    EXPECT_EQ(int(player_state.research_allocation), 6);
    production_draw_panel(main_picture.data());
    std::vector<uint8_t> bar = shown(PRODUCTION_BAR_X, PRODUCTION_BAR_Y, PRODUCTION_BAR_W, PRODUCTION_BAR_H);
    EXPECT_EQ(count(bar, PRODUCTION_TEXT_COLOUR), 60 * 16);
    EXPECT_EQ(bar[size_t(2 * PRODUCTION_BAR_W + 2)], PRODUCTION_TEXT_COLOUR);
    // Column 62 is past the 60 filled ones and still shows the main picture; column 2 shows that
    // the bar fills from the left.
    EXPECT_EQ(bar[size_t(2 * PRODUCTION_BAR_W + 62)], PICTURE);
    EXPECT_EQ(int(player_state.research_points), 6);
}

} // namespace
