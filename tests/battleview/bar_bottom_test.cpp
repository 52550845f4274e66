// The bar's middle and right parts: the plate with the buttons when nothing is
// under the pointer, the status line, the card of a unit under the pointer and the
// description of an object or an exit square.
#include "battle/movement.h"
#include "battle/state/map_file.h"
#include "battleview/bar_bottom.h"
#include "battleview/bar_card.h"
#include "platform/pointer.h"
#include "tests/battleview/bar_fixture.h"

#include <gtest/gtest.h>

namespace {

using bartest::BarWorld;

// The status line as the Part words it, centred in 172 at (234, 77) in colour 232.
std::vector<uint8_t> with_status(std::vector<uint8_t> pic, const char* s) {
    // The picture is passed by value, so the text goes into a copy and the caller's own picture
    // stays as it was.
    BarWorld::text(pic, 234, 77, s, 232, 172);
    return pic;
}

// Copies the rectangle row by row from a picture BAR_WIDTH pixels wide. Nothing is clipped: x + w
// beyond the width would read on into the next row, and y + h beyond the height would leave the
// vector.
std::vector<uint8_t> rect_of(const std::vector<uint8_t>& pic, int x, int y, int w, int h) {
    std::vector<uint8_t> out;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) out.push_back(pic[size_t(r * BAR_WIDTH + c)]);
    return out;
}

TEST(BottomBar, NothingUnderThePointerShowsThePlate) {
    BarWorld w;
    // 99 marks pixels the drawing has not touched. The last check counts all 234 x 100 of them in
    // the left part, so a single stray pixel there fails the test.
    std::memset(bar_picture, 99, BAR_SIZE);
    pointer_y = 500; // on the bar: no status line
    panel_draw_bottom_bar(0, BOTTOM_BAR_UNIT, 0, -1);
    std::vector<uint8_t> want = w.clean();
    BarWorld::box(want, 408, 28, 160, 68, 44);
    const std::vector<uint8_t> bar = w.bar();
    EXPECT_TRUE(rect_of(bar, 234, 0, 406, 100) == rect_of(want, 234, 0, 406, 100))
        << BarWorld::first_difference(bar, want);
    EXPECT_EQ(BarWorld::count(bar, 0, 0, 234, 100, 99), 234 * 100) << "the left part is not touched";
}

// A unit selected and the pointer on the map: the status line over the plate's part.
TEST(BottomBar, StatusLine) {
    struct Case {
        const char* why;
        int ap_attack, ability;
        bool in_range;
        const char* want;
    };
    // 12 points, 4 an edge step: two steps to the north-east leave 4.
    const Case cases[] = {
        {"a path: the points left and the attacks they allow", 2, 0, true, "T18 4 / T19 2"},
        {"no points per attack: no attacks", 0, 0, true, "T18 4 / T19 0"},
        {"a sure shot has one attack at most", 1, ABILITY_SURE_SHOT, true, "T18 4 / T19 1"},
        {"outside the range: no route", 4, 0, false, "T17"},
    };
    for (const Case& c : cases) {
        BarWorld w;
        BattleUnit& u = w.unit(2);
        u.col = 10, u.row = 20, u.cell = uint16_t(20 * map_width + 10);
        // The map stores the slot plus one, so unit 2 is entered as 3 and 0 is left to mean no
        // unit.
        map_cells[u.cell].ground_unit = 3;
        // The two steps cost 8 of the 12 points. The 4 left pay for 4 / 2 = 2 attacks in the first
        // case; at 1 point each they would pay for 4, which the sure shot limits to 1. A cost of 0
        // must give 0 attacks and not be divided by.
        u.ap = 12, u.ap_step = 4, u.ap_attack = uint8_t(c.ap_attack);
        u.flags |= UNIT_MAY_ACT;
        unit_types[1].ability = uint16_t(c.ability);
        unit_types[1].ap_step = 4;
        // The range follows from the unit's cell and points, so those are set before this call.
        path_compute_range(2);
        const int target = 18 * map_width + 11; // (10, 20) -> (11, 19) -> (11, 18)
        // The target is within reach at 8 points, so the mark has to be taken away after the range
        // is computed; the other marks of the cell stay.
        if (!c.in_range) map_cells[target].marks &= uint8_t(~CELL_IN_RANGE);
        // A pointer above the bar is what lets the status line appear; at 500, on the bar, there
        // is none.
        pointer_y = 100;
        panel_draw_bottom_bar(0, BOTTOM_BAR_UNIT, target, 2);
        std::vector<uint8_t> want = w.clean();
        BarWorld::box(want, 408, 28, 160, 68, 44);
        want = with_status(want, c.want);
        EXPECT_TRUE(rect_of(w.bar(), 234, 77, 173, 23) == rect_of(want, 234, 77, 173, 23))
            << c.why << " " << BarWorld::first_difference(w.bar(), want);
    }
}

TEST(BottomBar, AUnitUnderThePointerShowsItsCardComparedWithTheSelection) {
    BarWorld w;
    w.unit(2);
    w.unit(60).class_bits = 0x10;
    pointer_y = 100;
    // The first argument is a slot plus one as well: 61 asks for unit 60, while the selected unit
    // is passed as its plain slot, 2.
    panel_draw_bottom_bar(61, BOTTOM_BAR_UNIT, 0, 2);
    // The right card of unit 60 with its marks against unit 2: its attack on class 0 in
    // 234 and its defence framed.
    const std::vector<uint8_t> bar = w.bar();
    // The offsets count from the card's left edge at 336. Some pixels of the colour are enough
    // here, so the check does not depend on the shape of the digits.
    EXPECT_GT(BarWorld::count(bar, 336 + 109, 83, 14, 10, 234), 0);
    EXPECT_GT(BarWorld::count(bar, 336 + 202, 83, 40, 15, 211), 0);
    EXPECT_EQ(BarWorld::count(bar, 408, 28, 160, 68, 44), 0) << "no plate under a card";
}

// Sets up the chain from a cell to its description. A wall piece is found by its intact or broken
// object number, and the digit in its name picks the kind: 7 and 8 both lead to "MRB2" and so to
// wall kind 2. A bridge is found by its tile: 33 leads to "MTAAbU", whose b, read as B, picks kind
// 1. A special object carries its kind directly: 12 leads to kind 3. The kind then supplies the
// name, the defence and the full strength.
struct ObjectWorld : BarWorld {
    ObjectWorld() {
        std::snprintf(wall_kinds[2].name, sizeof wall_kinds[2].name, "Stone wall");
        wall_kinds[2].defence = 9;
        wall_kinds[2].durability = 60;
        std::snprintf(bridge_kinds[1].name, sizeof bridge_kinds[1].name, "Timber bridge");
        bridge_kinds[1].defence = 4;
        bridge_kinds[1].durability = 250;
        std::snprintf(special_object_kinds[3].name, sizeof special_object_kinds[3].name, "Barn");
        special_object_kinds[3].defence = 7;
        special_object_kinds[3].durability = 0;
        special_object_count = 4;
        map_wall_piece_count = 2;
        std::snprintf(map_wall_pieces[0].name, 9, "MRA1");
        map_wall_pieces[0].intact_object = 5;
        map_wall_pieces[0].broken_object = 6;
        std::snprintf(map_wall_pieces[1].name, 9, "MRB2");
        map_wall_pieces[1].intact_object = 7;
        map_wall_pieces[1].broken_object = 8;
        map_bridge_tile_count = 1;
        std::snprintf(map_bridge_tiles[0].name, 9, "MTAAbU");
        map_bridge_tiles[0].intact_tile = 33;
        map_special_object_count = 1;
        map_special_objects[0].intact_object = 12;
        map_special_objects[0].kind = 3;
    }
};

// The description: the kind's name at (411, 26); at (417, 42) and (417, 58) the texts
// in 234 with the numbers switched to 232.
std::vector<uint8_t> described(const char* name, int condition, int defence) {
    // The plate is drawn before the texts because they lie on top of it; the other order would
    // paint them over.
    std::vector<uint8_t> want = BarWorld::clean();
    BarWorld::box(want, 408, 28, 160, 68, 44);
    char s[64];
    BarWorld::text(want, 411, 26, name, 232);
    // Byte 1 followed by a colour byte switches the colour for the rest of the line, so the label
    // keeps 234 and the number gets 232.
    std::snprintf(s, sizeof s, "T20 \x01%c%d%%", char(232), condition);
    BarWorld::text(want, 417, 42, s, 234);
    std::snprintf(s, sizeof s, "T21 \x01%c%d", char(232), defence);
    BarWorld::text(want, 417, 58, s, 234);
    return want;
}

TEST(BottomBar, ObjectDescriptions) {
    struct Case {
        const char* why;
        uint16_t object;
        uint16_t tile;
        uint8_t left;
        uint8_t flags;
        const char* name; // null: nothing described
        int condition, defence;
    };
    // The top hex digit of the object gives its sort: A an intact wall piece, B a broken one, 7 a
    // bridge, 8 a special object. The low digits are the number looked up in the map's lists,
    // except for the bridge, which goes by its tile.
    const Case cases[] = {
        {"an intact wall piece of kind 2: half its strength", 0xA000 | 7, 0, 30, 0, "Stone wall", 50, 9},
        {"the broken piece names the same kind", 0xB000 | 8, 0, 0, 0, "Stone wall", 0, 9},
        {"a bridge by its tile, its letter upper-cased", 0x7000 | 1, 33, 1, 0, "Timber bridge", 1, 4},
        {"a special object of no strength: 1% while anything is left", 0x8000 | 12, 0, 5, CELL_ATTACKABLE,
         "Barn", 1, 7},
        {"a special object that cannot be attacked: nothing", 0x8000 | 12, 0, 5, 0, nullptr, 0, 0},
        {"a wall piece the map does not list: nothing", 0xA000 | 99, 0, 5, 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        ObjectWorld w;
        const int cell = 20 * map_width + 5;
        map_cells[cell].object = c.object;
        map_cells[cell].tile = c.tile;
        // The condition is the strength left as a share of the kind's durability: 30 of 60 is 50%.
        // The bridge's 1 of 250 is only 0.4% but must show as 1%, and the barn's durability of 0
        // must not be divided by.
        map_cells[cell].object_strength = c.left;
        // Only the special object depends on CELL_ATTACKABLE; the walls and the bridge are
        // described with no flag set.
        map_cells[cell].cell_flags = c.flags;
        panel_draw_bottom_bar(cell, BOTTOM_BAR_CELL, cell, -1);
        std::vector<uint8_t> want = w.clean();
        BarWorld::box(want, 408, 28, 160, 68, 44);
        // The described picture brings its own plate, so it replaces the expected one whole;
        // without a name the bare plate is expected.
        if (c.name) want = described(c.name, c.condition, c.defence);
        EXPECT_TRUE(rect_of(w.bar(), 407, 0, 233, 100) == rect_of(want, 407, 0, 233, 100))
            << c.why << " " << BarWorld::first_difference(w.bar(), want);
    }
}

TEST(BottomBar, AWallDigitOutsideTheKindsDrawsNothing) {
    ObjectWorld w;
    // Piece 7 is still found in the map's list, but its digit now leads to no wall kind, so the
    // lookup has to stop at the second step and leave the plate empty.
    std::snprintf(map_wall_pieces[1].name, 9, "MRB7");
    const int cell = 20 * map_width + 5;
    map_cells[cell].object = 0xA000 | 7;
    map_cells[cell].object_strength = 30;
    panel_draw_bottom_bar(cell, BOTTOM_BAR_CELL, cell, -1);
    std::vector<uint8_t> want = w.clean();
    BarWorld::box(want, 408, 28, 160, 68, 44);
    EXPECT_TRUE(rect_of(w.bar(), 407, 0, 233, 100) == rect_of(want, 407, 0, 233, 100));
}

TEST(BottomBar, AnExitSquareSaysSo) {
    ObjectWorld w;
    const int cell = 20 * map_width + 5;
    map_cells[cell].cell_flags = CELL_OBJECTIVE;
    map_cells[cell].object = 0xA000 | 7; // the mark wins over the object
    panel_draw_bottom_bar(cell, BOTTOM_BAR_CELL, cell, -1);
    std::vector<uint8_t> want = w.clean();
    BarWorld::box(want, 408, 28, 160, 68, 44);
    // The text is centred in 154 pixels from 411, unlike an object's name, which starts at the
    // left edge.
    BarWorld::text(want, 411, 50, "T53", 232, 154);
    EXPECT_TRUE(rect_of(w.bar(), 407, 0, 233, 100) == rect_of(want, 407, 0, 233, 100))
        << BarWorld::first_difference(w.bar(), want);
}

TEST(BottomBar, CellsOffTheMapDrawOnlyThePlate) {
    BarWorld w;
    // One index below zero, one just past the end (30 x 60 cells run from 0 to 1799) and one far
    // beyond it.
    for (int cell : {-5, 30 * 60, 1 << 20}) {
        panel_draw_bottom_bar(cell, BOTTOM_BAR_CELL, cell, 3);
        // All 160 x 68 = 10880 pixels must keep the plate's colour, so any text drawn on it would
        // lower the count.
        EXPECT_EQ(BarWorld::count(w.bar(), 408, 28, 160, 68, 44), 160 * 68) << cell;
    }
}

} // namespace
