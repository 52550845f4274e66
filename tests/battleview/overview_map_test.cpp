// The overview map: where its picture goes in each screen mode, the pattern of a
// cell by its shape, height, object, units and what the player sees, the view's
// rectangle, the cell a click picks, and the modal loop under scripted keys and
// clicks.
#include "battleview/overview_map.h"

#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "host/video.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/screen.h"
#include "tests/battleview/bar_reference_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/game_run.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Distinct colours for the eleven bytes of MAPCOLOR.COL.
const uint8_t COLOURS[OVERVIEW_COLOURS] = {40, 41, 42, 43, 44, 45, 50, 60, 70, 80, 90};
// These three are passed as literal values, not looked up in map_colours. COLOURS stays between 40
// and 90, so none of them can be mistaken for a colour taken from the table.
enum : uint8_t { RIDGE = 254, FRAME = 255, ESCAPE = 253 };

using Rows = std::array<const char*, 6>;
// Expected pixels from rows of letters: '.' transparent, 0-5 the low or high shade of
// that level (map_colours[n]), R the ridge colour 254, P 0x6000 objects, A 0x9000,
// W walls, O other objects, E the other side, U the player's side, T the target
// cross 255, S the escape cross 253.
std::vector<uint8_t> pixels(const Rows& rows) {
    // The result is row-major, 6 rows of 5 pixels, the same layout overview_cell_pixels fills, so
    // the two vectors can be compared directly.
    std::vector<uint8_t> out;
    for (const char* r : rows)
        for (int c = 0; c < 5; ++c) {
            const char ch = r[c];
            // Digit 5 and letter A both read COLOURS[5], so the high shade of level 4 and a 0x9000
            // object have the same value, 45. A letter outside the list becomes 0xEE, which no
            // expected colour uses, so a typing slip in a pattern fails its test instead of
            // passing as transparent.
            out.push_back(ch == '.'                ? 0
                          : ch >= '0' && ch <= '5' ? COLOURS[ch - '0']
                          : ch == 'R'              ? RIDGE
                          : ch == 'P'              ? COLOURS[6]
                          : ch == 'A'              ? COLOURS[5]
                          : ch == 'W'              ? COLOURS[9]
                          : ch == 'O'              ? COLOURS[10]
                          : ch == 'E'              ? COLOURS[7]
                          : ch == 'U'              ? COLOURS[8]
                          : ch == 'T'              ? FRAME
                          : ch == 'S'              ? ESCAPE
                                                   : 0xEE);
        }
    return out;
}
std::vector<uint8_t> cell_pixels(const MapCell& c) {
    // Thirty bytes are one cell, 6 rows of 5, and overview_cell_pixels gets only the pointer, so
    // the size has to be right here.
    std::vector<uint8_t> out(30);
    overview_cell_pixels(c, out.data());
    return out;
}
std::string shown(const std::vector<uint8_t>& px) {
    // Turning pixels into text lets a failed comparison print both cells row by row, with colours
    // as decimal numbers and rows parted by slashes.
    std::string s;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 5; ++c) s += std::to_string(px[size_t(r * 5 + c)]) + (c < 4 ? "," : "");
        s += " / ";
    }
    return s;
}

// A map of one kind of cell: flat, level 0 (height 126), seen, with an empty field.
MapCell flat_seen(int level = 0) {
    MapCell c{};
    c.shape = 1;
    // Height 126 is level 0, so flat_seen(3) gives 129. Callers pass levels 0 to 4, which stay
    // inside the range drawn without clamping.
    c.height = uint8_t(126 + level);
    c.seen_player = 1;
    // The explored mark is set besides seen_player so that a test can clear seen_player alone and
    // get a discovered, fogged cell; clearing both gives an undiscovered one.
    c.marks = CELL_EXPLORED;
    // The class must not be 0 here: an empty seen cell of class 0 is expected as a diamond in the
    // ridge colour, which would hide the level shades the other cases look for.
    c.cost_class = 1;
    return c;
}

// The map, the units and the view options are globals that outlive a test, so each test that draws
// cells starts here. The fog option is set to 1, the state in which discovered but unseen cells
// are drawn fogged.
void reset_world() {
    std::memset(map_cells, 0, sizeof map_cells);
    std::memset(battle_units, 0, sizeof battle_units);
    std::memcpy(map_colours, COLOURS, sizeof COLOURS);
    show_all_units = 0;
    overview_fog_discovered = 1;
}

} // namespace

TEST(OverviewGeometry, PictureSizeAndPlaceInAView) {
    struct Case {
        int32_t map_w, map_h, view_w, view_h;
        int32_t rows, k, width, height, x0, y0;
        const char* why;
    };
    // The numbers of the first case hang together like this: 100 map rows less 6 give 94, k is (94
    // - 6) / 2 = 44, the width is 6 * 100 - 24 = 576 and the height 6 * 44 - 11 = 253. In the last
    // case k is (4 - 6) / 2 = -1, the same sum would give a height of -17, and 0 is expected
    // instead.
    const Case cases[] = {
        {100, 100, 640, 400, 94, 44, 576, 253, 30, 74, "a 100 x 100 map at 640 x 480"},
        {100, 100, 1024, 688, 94, 44, 576, 253, 222, 218, "the same scale, centred in a larger view"},
        {100, 148, 640, 400, 142, 68, 576, 397, 30, 2, "the tallest bundled map still fits"},
        {150, 100, 640, 400, 94, 44, 876, 253, 0, 74, "wider than the view: kept at its left edge"},
        {40, 4, 640, 400, 4, -1, 216, 0, 210, 209, "fewer than 6 rows: all of them, and no picture height"},
    };
    for (const Case& c : cases) {
        const OverviewGeometry g = overview_geometry(c.map_w, c.map_h, c.view_w, c.view_h);
        EXPECT_EQ(g.columns, c.map_w) << c.why;
        EXPECT_EQ(g.rows, c.rows) << c.why;
        EXPECT_EQ(g.k, c.k) << c.why;
        EXPECT_EQ(g.width, c.width) << c.why;
        EXPECT_EQ(g.height, c.height) << c.why;
        EXPECT_EQ(g.x0, c.x0) << c.why;
        EXPECT_EQ(g.y0, c.y0) << c.why;
        // It is the shown size, not the full size, that has to fit: the map 150 columns wide has a
        // picture of 876 pixels in a view of 640, so only part of it may be put on the screen.
        EXPECT_LE(g.x0 + g.shown_w, c.view_w) << c.why;
        EXPECT_LE(g.y0 + g.shown_h, c.view_h) << c.why;
    }
}

TEST(OverviewGeometry, TheViewRectangleInTheThreeModes) {
    struct Case {
        uint32_t w, h;
        int32_t frame_w, frame_h;
    };
    // The first pair, 48 x 49, is also the size of the view's outline that the image test below
    // draws by hand for 640 x 480.
    const Case cases[] = {{640, 480, 48, 49}, {800, 600, 60, 61}, {1024, 768, 78, 85}};
    for (const Case& c : cases) {
        ViewGeometry g{};
        view_geometry_compute(&g, c.w, c.h, WORK_BUFFER_SIZE);
        int32_t fw = 0, fh = 0;
        overview_view_frame_size(g, &fw, &fh);
        EXPECT_EQ(fw, c.frame_w) << c.w;
        EXPECT_EQ(fh, c.frame_h) << c.w;
    }
}

// Every shape class at every height level, seen: the low shade is the level's
// colour, the high shade the next level's; a level above 4 is drawn as 4, below 0 as 0.
TEST(OverviewCells, EachShapeAtEachHeight) {
    reset_world();
    // L and H stand for the low and high shade and are replaced by level digits in the loop; R
    // stays the ridge colour at each height. Entry n belongs to shape n + 1, since shapes count
    // from 1.
    const Rows shapes[13] = {
        {"..L..", ".LLL.", "LLLLL", "LLLLL", ".LLL.", "..L.."},
        {"..H..", ".HHH.", "HHHHH", "HHHHH", ".HHH.", "..R.."},
        {"..H..", ".HHH.", "RHHHR", "LRRRL", ".LLL.", "..L.."},
        {"..H..", ".HHH.", "HHHRR", "HHRLL", ".RLL.", "..L.."},
        {"..L..", ".HRL.", "HHHRL", "HHHRL", ".HRL.", "..L.."},
        {"..H..", ".HHH.", "HHHHR", "HHHHR", ".HHH.", "..H.."},
        {"..L..", ".RLL.", "HHRLL", "HHHRR", ".HHH.", "..H.."},
        {"..L..", ".LLL.", "LRRRL", "RHHHR", ".HHH.", "..H.."},
        {"..R..", ".HHH.", "HHHHH", "HHHHH", ".HHH.", "..H.."},
        {"..L..", ".LLR.", "LLRHH", "RRHHH", ".HHH.", "..H.."},
        {"..L..", ".LRH.", "LRHHH", "LRHHH", ".LRH.", "..L.."},
        {"..H..", ".HHH.", "RHHHH", "RHHHH", ".HHH.", "..H.."},
        {"..H..", ".HHH.", "RRHHH", "LLRHH", ".LLR.", "..L.."},
    };
    for (int shape = 1; shape <= 13; ++shape)
        for (int height : {124, 126, 127, 128, 129, 130, 131, 140}) {
            // Height 131 gives 5, clamped to 4, so L becomes 4 and H becomes 5, colours 44 and 45.
            // Height 124 gives -2, clamped to 0, so it must look the same as 126.
            const int level = std::clamp(height - 126, 0, 4);
            // Rows holds bare pointers into these strings, so the strings have to live until
            // pixels has read them, and each pointer is taken only after its string has its final
            // letters.
            std::array<std::string, 6> text;
            Rows rows;
            for (int r = 0; r < 6; ++r) {
                text[size_t(r)] = shapes[shape - 1][size_t(r)];
                for (char& ch : text[size_t(r)])
                    ch = ch == 'L' ? char('0' + level) : ch == 'H' ? char('1' + level) : ch;
                rows[size_t(r)] = text[size_t(r)].c_str();
            }
            // Shape and height are the only fields that change, so a difference in the pixels can
            // come only from them.
            MapCell c = flat_seen();
            c.shape = uint8_t(shape);
            c.height = uint8_t(height);
            EXPECT_EQ(shown(cell_pixels(c)), shown(pixels(rows)))
                << "shape " << shape << ", height " << height;
        }
}

TEST(OverviewCells, ObjectsUnitsAndWhatThePlayerSees) {
    reset_world();
    // Cells name units by slot_id, which is one more than the index in battle_units: a cell
    // holding 61 means battle_units[60]. In the cases below 1 and 4 are the player's units, while
    // 61 and 62 belong to the other side. The records of 1 and 4 stay zeroed, so the player's
    // units are expected to show without UNIT_VISIBLE.
    battle_units[60].slot_id = 61; // a unit of the other side the player does not see
    battle_units[61].slot_id = 62;
    battle_units[61].flags = UNIT_VISIBLE; // and one the player sees
    struct Case {
        const char* why;
        void (*set)(MapCell&);
        Rows want;
    };
    // In the unit cases the air unit takes the upper half of the diamond and the ground unit the
    // lower half, so both can show in one cell. The undiscovered case also carries an object, to
    // prove that the object does not show through.
    const Case cases[] = {
        {"seen, empty, of cost class 0: the diamond in the ridge colour",
         [](MapCell& c) { c.cost_class = 0; },
         {"..R..", ".RRR.", "RRRRR", "RRRRR", ".RRR.", "..R.."}},
        {"class 0x6000",
         [](MapCell& c) { c.object = 0x6003; },
         {"..P..", ".PPP.", "PPPPP", "PPPPP", ".PPP.", "..P.."}},
        {"class 0x9000",
         [](MapCell& c) { c.object = 0x9001; },
         {"..0..", ".0A0.", "0AAA0", "0AAA0", ".0A0.", "..0.."}},
        {"class 0xA000",
         [](MapCell& c) { c.object = 0xA001; },
         {"..0..", ".W00.", "0WW00", "00WW0", ".00W.", "..0.."}},
        {"class 0xB000",
         [](MapCell& c) { c.object = 0xB001; },
         {"..0..", ".00W.", "00WW0", "0WW00", ".W00.", "..0.."}},
        {"class 0xC000",
         [](MapCell& c) { c.object = 0xC001; },
         {"..0..", ".W0W.", "0WWW0", "00W00", ".000.", "..0.."}},
        {"class 0xD000",
         [](MapCell& c) { c.object = 0xD001; },
         {"..0..", ".W00.", "0WW00", "0WW00", ".W00.", "..0.."}},
        {"class 0xE000",
         [](MapCell& c) { c.object = 0xE001; },
         {"..0..", ".000.", "00W00", "0WWW0", ".W0W.", "..0.."}},
        {"class 0xF000",
         [](MapCell& c) { c.object = 0xF001; },
         {"..0..", ".00W.", "00WW0", "00WW0", ".00W.", "..0.."}},
        {"another class",
         [](MapCell& c) { c.object = 0x8801; },
         {"..O..", ".OOO.", "OOOOO", "OOOOO", ".OOO.", "..O.."}},
        {"a picture of class 0: nothing",
         [](MapCell& c) { c.object = 0x0004; },
         {"..0..", ".000.", "00000", "00000", ".000.", "..0.."}},
        {"the player's unit on the ground",
         [](MapCell& c) { c.ground_unit = 4; },
         {"..0..", ".000.", "00000", "0UUU0", ".UUU.", "..U.."}},
        {"the player's unit in the air over the other side's seen one",
         [](MapCell& c) { c.air_unit = 1, c.ground_unit = 62; },
         {"..U..", ".UUU.", "0UUU0", "0EEE0", ".EEE.", "..E.."}},
        {"the other side's unit unseen",
         [](MapCell& c) { c.ground_unit = 61; },
         {"..0..", ".000.", "00000", "00000", ".000.", "..0.."}},
        {"a damaged cell naming slot 200: no unit",
         [](MapCell& c) { c.ground_unit = 201; },
         {"..0..", ".000.", "00000", "00000", ".000.", "..0.."}},
        {"discovered, not seen: fogged",
         [](MapCell& c) { c.seen_player = 0; },
         {"..R..", ".R0R.", "R0R0R", "0R0R0", ".0R0.", "..0.."}},
        {"discovered: an unseen unit of the other side stays hidden",
         [](MapCell& c) { c.seen_player = 0, c.ground_unit = 61; },
         {"..R..", ".R0R.", "R0R0R", "0R0R0", ".0R0.", "..0.."}},
        {"undiscovered: all ridge",
         [](MapCell& c) { c.seen_player = 0, c.marks = 0, c.object = 0x6001; },
         {"..R..", ".RRR.", "RRRRR", "RRRRR", ".RRR.", "..R.."}},
        {"an undiscovered target square: its cross",
         [](MapCell& c) { c.seen_player = 0, c.marks = 0, c.target_flags = 1; },
         {"..R..", ".TRT.", "RRTRR", "RRTRR", ".TRT.", "..R.."}},
        {"a discovered target square: no cross",
         [](MapCell& c) { c.target_flags = 1; },
         {"..0..", ".000.", "00000", "00000", ".000.", "..0.."}},
        {"an escape square: its cross",
         [](MapCell& c) { c.cell_flags = CELL_OBJECTIVE; },
         {"..0..", ".S0S.", "00S00", "00S00", ".S0S.", "..0.."}},
        {"a shape outside the table: flat",
         [](MapCell& c) { c.shape = 40; },
         {"..0..", ".000.", "00000", "00000", ".000.", "..0.."}},
    };
    for (const Case& k : cases) {
        // Each case changes a fresh cell, so nothing carries over from one case to the next and
        // the order of the table does not matter.
        MapCell c = flat_seen();
        k.set(c);
        EXPECT_EQ(shown(cell_pixels(c)), shown(pixels(k.want))) << k.why;
    }
}

TEST(OverviewCells, EveryUnitShownColoursAnUndiscoveredCellAsFogged) {
    reset_world();
    // The unit has no UNIT_VISIBLE flag, so only show_all_units can bring it onto the map.
    battle_units[60].slot_id = 61;
    MapCell c = flat_seen();
    c.seen_player = 0;
    c.marks = 0;
    c.ground_unit = 61;
    // With the option off the cell is plain ridge and gives no hint of the unit in it.
    EXPECT_EQ(shown(cell_pixels(c)), shown(pixels({"..R..", ".RRR.", "RRRRR", "RRRRR", ".RRR.", "..R.."})));
    show_all_units = 1;
    // The fog's mesh stays on top of the unit: of the three middle pixels in the fourth row only
    // the centre one turns to the unit's colour, because its two neighbours are ridge pixels of
    // the mesh.
    EXPECT_EQ(shown(cell_pixels(c)), shown(pixels({"..R..", ".R0R.", "R0R0R", "0RER0", ".ERE.", "..E.."})));
    overview_fog_discovered = 0; // after Space: as if seen
    EXPECT_EQ(shown(cell_pixels(c)), shown(pixels({"..0..", ".000.", "00000", "0EEE0", ".EEE.", "..E.."})));
    // The option is a global, so it goes back to the value reset_world gives it.
    show_all_units = 0;
}

// The image: cells 6 px apart, even rows 3 px right, rows 3 px apart and painted in
// order over the row above; the map area and the view outlined.
TEST(OverviewImage, CellsOverlapRowByRowAndTheOutlinesFrameMapAndView) {
    reset_world();
    // This fills the global view_geometry, from which the size of the view's outline in the image
    // comes; for 640 x 480 it is 48 x 49.
    view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
    map_width = 40;
    map_height = 50;
    // Level 3 on even rows and level 1 on odd ones makes each row differ from the rows above and
    // below it, so a wrong painting order changes pixels. With equal levels the overlap could not
    // be checked.
    for (int i = 0; i < map_width * map_height; ++i) map_cells[i] = flat_seen(i / map_width % 2 ? 1 : 3);
    // R is the map height less 6, as in the geometry test. The width is 6 pixels a column plus 3
    // for the shift of the even rows, 243 here. The height is 3 pixels a row plus 3, 135, because
    // the last row starts at 129 and is 6 pixels tall.
    const int C = 40, R = 44, W = 6 * C + 3;
    ASSERT_TRUE(overview_compose(0, C, R, 2, 6));
    // Pixels that no cell covers are expected to be 0, so the image must not keep what the work
    // buffer held before.
    std::vector<uint8_t> want(size_t(W) * size_t(3 * R + 3), 0);
    const std::vector<uint8_t> even = pixels({"..3..", ".333.", "33333", "33333", ".333.", "..3.."}),
                               odd = pixels({"..1..", ".111.", "11111", "11111", ".111.", "..1.."});
    // Rows must be painted from top to bottom: each is 6 pixels tall but starts only 3 below the
    // last, so a later row covers the lower half of the one before.
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j)
            for (int p = 0; p < 30; ++p) {
                const uint8_t v = (i % 2 ? odd : even)[size_t(p)];
                // Zero pixels are skipped, so the corners of a diamond leave the neighbouring
                // cells as they are.
                if (v) want[size_t((3 * i + p / 5) * W + 6 * j + (i % 2 ? 0 : 3) + p % 5)] = v;
            }
    // Width and height include the border itself, so the far edges lie at x + w - 1 and y + h - 1.
    auto outline = [&](int x, int y, int w, int h, uint8_t colour) {
        for (int a = 0; a < w; ++a)
            want[size_t(y * W + x + a)] = want[size_t((y + h - 1) * W + x + a)] = colour;
        for (int b = 0; b < h; ++b)
            want[size_t((y + b) * W + x)] = want[size_t((y + b) * W + x + w - 1)] = colour;
    };
    // The map area starts 9 pixels right and 6 down in the image and measures 216 x 103, from 6 *
    // 40 - 24 and 6 * 19 - 11, the same sums as the picture's size in the geometry test.
    outline(9, 6, 6 * C - 24, 6 * ((R - 6) / 2) - 11, RIDGE);
    // A column is 6 pixels wide and two rows are 6 pixels tall, so the origin at column 2, row 6
    // lands at x 21, y 24. This outline comes second and wins wherever the two meet.
    outline(9 + 6 * 2, 6 + 6 * 3, 48, 49, FRAME);
    // Differing pixels are counted so that a mismatch gives one number, not thousands of separate
    // failures.
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += work_buffer[i] != want[i];
    EXPECT_EQ(differ, 0u);
}

TEST(OverviewPick, TheCellAClickPicks) {
    const OverviewGeometry g = overview_geometry(100, 100, 640, 400); // x0 30, y0 74; C 100, R 94
    struct Case {
        int32_t dx, dy; // from the picture's corner
        int32_t result, col, row;
        const char* why;
    };
    // The picture is cut into blocks of 6 x 6 pixels. Inside a block the column is dx / 6 + 1 and
    // the row 2 * (dy / 6) + 2, so 14 and 20 give column 3, row 8. Near a block's corner the click
    // belongs to the odd row above or below, and at a right-hand corner also to the next column.
    const Case cases[] = {
        {12 + 2, 18 + 2, 1, 3, 8, "inside a block: its column and even row"},
        {12 + 0, 18 + 0, 1, 3, 7, "a corner with entry 1: the odd row above"},
        {12 + 5, 18 + 0, 1, 4, 7, "entry 2: the odd row above, one column right"},
        {12 + 0, 18 + 5, 1, 3, 9, "entry 3: the odd row below"},
        {12 + 5, 18 + 5, 1, 4, 9, "entry 4: the odd row below, one column right"},
        {0, 0, 1, 1, 1, "the first block's corner"},
        {6 * 95 + 2, 2, 1, 96, 2, "column C - 4 still picks"},
        {6 * 96 + 2, 2, 0, 0, 0, "right of column C - 4 closes"},
        {2, 6 * 42 + 2, 1, 1, 86, "row R - 8 still picks"},
        {2, 6 * 43 + 2, 0, 0, 0, "below row R - 8 closes"},
        {-1, 10, 0, 0, 0, "left of the picture closes"},
        {10, -1, 0, 0, 0, "above it closes"},
    };
    for (const Case& c : cases) {
        // A click that closes the map is expected to leave 0 in both, so they start from 0 for
        // each case.
        int32_t col = 0, row = 0;
        // The offsets are added to the picture's corner because overview_pick takes positions in
        // the view, not in the picture.
        EXPECT_EQ(overview_pick(g, g.x0 + c.dx, g.y0 + c.dy, &col, &row), c.result) << c.why;
        EXPECT_EQ(col, c.col) << c.why;
        EXPECT_EQ(row, c.row) << c.why;
    }
}

namespace {

// The overview at 640 x 480 over a 100 x 100 map, every cell discovered, the left
// half seen, with scripted keys and clicks.
class Overview : public uitest::UiTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first, and the world is then built on top of it.
        UiTest::SetUp();
        reset_world();
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        map_width = map_height = 100;
        for (int i = 0; i < map_width * map_height; ++i) {
            // Levels repeat in threes, and columns 0 to 49 are seen while 50 to 99 are only
            // discovered. Lifting the fog can therefore change only the right half.
            map_cells[i] = flat_seen(i % 3);
            map_cells[i].seen_player = i % map_width < 50;
        }
        // A right button still held from an earlier test would close the loop at once.
        pointer_buttons[1] = 0;
    }
    std::vector<uint8_t> screen() {
        // The copy is taken inside scripted ticks, while the modal loop still has the map on the
        // screen.
        std::vector<uint8_t> s(640 * 480);
        screen_get_rect(0, 0, 640, 480, s.data());
        return s;
    }
};

} // namespace

TEST_F(Overview, AClickPicksItsCellAndTheKeysAndTheRightButtonClose) {
    // The values passed in are the current origin, chosen so that the column must change from 5 to
    // 3 for the check to pass.
    int32_t col = 5, row = 8;
    // 30 and 74 are the picture's corner for this map and mode, and the offset 14, 20 is the first
    // case of the pick test, so column 3, row 8 is expected.
    uitest::click_at(3, true, 30 + 12 + 2, 74 + 18 + 2);
    EXPECT_EQ(overview_run(&col, &row), 1);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 8);

    struct Close {
        const char* why;
        std::function<void()> input;
    };
    const Close closes[] = {
        {"Esc", [] { key_queue_push(27); }},
        {"Tab", [] { key_queue_push(9); }},
        {"the right button held", [] { pointer_buttons[1] = 1; }},
        {"a click off the pickable part",
         [] {
             // 97 blocks from the left edge would be column 98, past the last pickable column 96,
             // though the point at x 612 is still on the screen.
             left_click.x = 30 + 6 * 97;
             left_click.y = 80;
             left_click.latched = 1;
         }},
    };
    for (const Close& c : closes) {
        // The script is emptied and the call count put back to 0 before each run, so that tick 2
        // is counted from the start of this run.
        uitest::events().clear();
        uitest::calls() = 0;
        uitest::at_tick(2, c.input);
        int32_t x = 5, y = 8;
        EXPECT_EQ(overview_run(&x, &y), 0) << c.why;
        EXPECT_EQ(x, 5) << c.why << ": the origin stays";
        EXPECT_EQ(y, 8) << c.why;
        // The button has to be released here, or the next case would be closed by it and not by
        // its own input.
        pointer_buttons[1] = 0;
    }
}

TEST_F(Overview, SpaceShowsTheDiscoveredCellsAsSeenAndBackAgain) {
    std::vector<uint8_t> first, second, third;
    // Each picture is taken a tick or two after the key before it, so the loop has had time to
    // redraw. Esc comes last, after the third picture, and ends the run.
    uitest::at_tick(2, [&] { first = screen(); });
    uitest::key_at(3, {' '});
    uitest::at_tick(5, [&] { second = screen(); });
    uitest::key_at(6, {' '});
    uitest::at_tick(8, [&] { third = screen(); });
    uitest::key_at(9, {27});
    int32_t col = 0, row = 0;
    EXPECT_EQ(overview_run(&col, &row), 0);
    // The third picture is the last one taken, so if it is there the loop ran long enough for the
    // other two, which are indexed below.
    ASSERT_FALSE(third.empty());
    EXPECT_NE(first, second) << "the right half's fog lifted";
    EXPECT_EQ(first, third) << "and back";
    // A seen cell in the left half shows the same either way; an unseen one does not.
    const int32_t y = 74 + 100, seen_x = 30 + 60, unseen_x = 30 + 500;
    // The strips are 40 pixels wide on one screen row. The left one covers columns 11 to 17, which
    // are seen, and the right one columns 84 to 90, which are only discovered.
    size_t left_differ = 0, right_differ = 0;
    for (int dx = 0; dx < 40; ++dx) {
        left_differ += first[size_t(y * 640 + seen_x + dx)] != second[size_t(y * 640 + seen_x + dx)];
        right_differ += first[size_t(y * 640 + unseen_x + dx)] != second[size_t(y * 640 + unseen_x + dx)];
    }
    EXPECT_EQ(left_differ, 0u);
    EXPECT_GT(right_differ, 0u);
}

TEST_F(Overview, AMapWiderThanTheViewWritesNothingOutsideScreenOrImage) {
    map_width = 150;
    map_height = 100;
    for (int i = 0; i < map_width * map_height; ++i) map_cells[i] = flat_seen(i % 5);
    // The whole buffer is filled with a marker byte so that a write beyond the image can be found
    // after the run.
    std::memset(work_buffer, 0xAB, WORK_BUFFER_SIZE);
    const std::vector<uint8_t> bar(640 * 80, 7);
    // The bar takes the 80 screen rows below the 400 of the view, in one colour, so a picture
    // drawn too low would show in it.
    screen_put_rect(0, 400, 640, 80, bar.data(), 640);
    std::vector<uint8_t> during;
    uitest::at_tick(2, [&] { during = screen(); });
    uitest::key_at(3, {27});
    int32_t col = 0, row = 0;
    EXPECT_EQ(overview_run(&col, &row), 0);
    // The image keeps its full width although the screen shows only part of it: 903 pixels a row
    // and 285 rows.
    const size_t image = size_t(6 * 150 + 3) * size_t(3 * 94 + 3);
    size_t touched = 0;
    for (size_t i = image; i < WORK_BUFFER_SIZE; ++i) touched += work_buffer[i] != 0xAB;
    EXPECT_EQ(touched, 0u) << "past the image";
    // The iterator sum below needs a full screen, so the test stops here if the loop ended before
    // tick 2.
    ASSERT_FALSE(during.empty());
    EXPECT_TRUE(std::equal(bar.begin(), bar.end(), during.begin() + 400 * 640)) << "the bar under the view";
    // The picture starts at the screen's left edge and is cut at its right one.
    const int32_t pitch = 6 * 150 + 3, y = 74 + 20;
    // With x0 at 0, screen column x on row 94 shows image column 9 + x on row 26, because the
    // picture's corner lies at 9, 6 in the image. Column 639 is the last one before the cut.
    for (int32_t x : {0, 320, 639})
        EXPECT_EQ(during[size_t(y * 640 + x)], work_buffer[size_t((6 + 20) * pitch + 9 + x)]) << x;
}

TEST(OverviewColours, ReadFromTheTerrainSet) {
    tvtest::TempDir dir;
    fs::create_directories(dir.file("DATA"));
    // Twelve bytes are one more than the table holds; the check below takes the first eleven.
    const std::string twelve = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C";
    dir.write("DATA/TERRX.FS", tvtest::build_fs({{"MAPCOLOR.COL", twelve}}));
    dir.write("DATA/TERRY.FS", tvtest::build_fs({{"MAPCOLOR.COL", "\x21\x22\x23"}}));
    dir.write("DATA/TERRZ.FS", tvtest::build_fs({{"OTHER.PAL", "x"}}));
    tvtest::start_headless(dir.path());
    archive_close_current();
    EXPECT_TRUE(view_load_map_colours("TERRX"));
    EXPECT_EQ(std::vector<uint8_t>(map_colours, map_colours + 11),
              std::vector<uint8_t>(twelve.begin(), twelve.begin() + 11));
    // The order of the loads matters: TERRX has just filled all eleven colours, so the zeros
    // expected here prove that a short file clears the rest and does not leave old values.
    EXPECT_TRUE(view_load_map_colours("TERRY"));
    EXPECT_EQ(std::vector<uint8_t>(map_colours, map_colours + 11),
              (std::vector<uint8_t>{0x21, 0x22, 0x23, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "a short file leaves the rest 0";
    // This archive exists but has no MAPCOLOR.COL, so the load fails and the first colour must
    // still be the one from TERRY.
    EXPECT_FALSE(view_load_map_colours("TERRZ"));
    EXPECT_EQ(map_colours[0], 0x21) << "a missing file leaves the colours";
    archive_close_current();
    host_stop();
}

// The kit's overview colours over the war map's palette: the thirteen shapes at the
// five height levels (two rows each, so that both row offsets show), then the
// objects, the units, and what the player sees, drawn 4 times larger.
TEST(OverviewImage, TheBundledColoursMatchTheirReference) {
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir out;
    // The tool writes both of its outputs into the temporary directory. Its messages are thrown
    // away, so only the exit status tells whether it worked.
    const std::string cmd = tvtest::TVKIT_BINARY + " gen warpal --palette " + std::string(TV_SOURCE_DIR) +
                            "/datakit/gfx/warmap_palette.txt --common " + out.path() + " --terrain " +
                            out.path() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string colours = bartest::slurp(out.file("MAPCOLOR.COL"));
    // The size is checked before the copy, which reads OVERVIEW_COLOURS bytes whatever the file
    // holds.
    ASSERT_EQ(colours.size(), size_t(OVERVIEW_COLOURS));
    reset_world();
    std::memcpy(map_colours, colours.data(), OVERVIEW_COLOURS);
    view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
    enum { C = 16, R = 16 };
    map_width = C;
    // Six extra rows are added because the overview shows six fewer than the map has, which leaves
    // exactly R.
    map_height = R + 6;
    battle_units[60].slot_id = 61;
    battle_units[60].flags = UNIT_VISIBLE;
    for (int i = 0; i < C * map_height; ++i) map_cells[i] = flat_seen();
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 13; ++col) {
            MapCell& c = map_cells[row * C + col];
            // Columns 0 to 12 hold shapes 1 to 13, and row / 2 gives each pair of rows one level:
            // rows 0 and 1 have height 126, rows 8 and 9 height 130.
            c.shape = uint8_t(col + 1);
            c.height = uint8_t(126 + row / 2);
        }
    const uint16_t objects[] = {0,      0x6001, 0x9001, 0xA001, 0xB001, 0xC001,
                                0xD001, 0xE001, 0xF001, 0x8801, 0x0004};
    for (int col = 0; col < 11; ++col) {
        for (int row : {10, 11}) map_cells[row * C + col].object = objects[col];
        // Only the upper of the two rows gets cost class 0, so each object appears once on such
        // ground and once on class 1.
        map_cells[10 * C + col].cost_class = 0;
    }
    for (int row : {12, 13}) {
        // Columns 1 to 4 hold the player's ground unit, the player's air unit, the other side's
        // unit alone, and a player's air unit above the other side's.
        map_cells[row * C + 1].ground_unit = 1;
        map_cells[row * C + 2].air_unit = 2;
        map_cells[row * C + 3].ground_unit = 61;
        map_cells[row * C + 4].air_unit = 3, map_cells[row * C + 4].ground_unit = 61;
    }
    for (int row : {14, 15})
        for (int col = 0; col < C; ++col) {
            MapCell& c = map_cells[row * C + col];
            c.height = uint8_t(126 + col % 3);
            // The conditions build on each other: columns 0 to 3 stay seen, 4 to 9 are fogged, and
            // from 10 on the explored mark goes too. The target square at 12 is hidden and the one
            // at 6 discovered, while the escape squares at 2 and 13 are one seen and one hidden.
            if (col >= 4) c.seen_player = 0;   // discovered: fogged
            if (col >= 10) c.marks = 0;        // undiscovered: hidden
            if (col == 12) c.target_flags = 1; // its cross
            if (col == 6) c.target_flags = 1;  // discovered: no cross
            if (col == 2 || col == 13) c.cell_flags = CELL_OBJECTIVE;
        }
    // Column 100 would put the rectangle at x 609, far beyond an image 99 pixels wide.
    ASSERT_TRUE(overview_compose(0, C, R, 100, 100)); // the view's rectangle off the picture
    const int W = 6 * C + 3, H = 3 * R + 3, S = 4;
    std::vector<uint8_t> px(size_t(W * S) * size_t(H * S));
    // Each image pixel becomes a 4 x 4 block, so the 99 x 51 image is compared at 396 x 204.
    for (int y = 0; y < H * S; ++y)
        for (int x = 0; x < W * S; ++x) px[size_t(y * W * S + x)] = work_buffer[size_t((y / S) * W + x / S)];
    bartest::expect_reference("overview_cells.png", px, W * S, H * S);
}
