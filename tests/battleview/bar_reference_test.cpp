// The bundled bar as the emulated card shows it, against the reference pictures:
// both cards compared, an object, and the status line under the plate, beside a
// card and beside an object.
#include "battle/movement.h"
#include "battle/state/map_file.h"
#include "battleview/bar_bottom.h"
#include "battleview/bar_card.h"
#include "platform/pointer.h"
#include "tests/battleview/bar_reference_fixture.h"

namespace {

using bartest::BundledBar;

// The player's medium tank, selected, against the other side's tank under the pointer.
void two_tanks() {
    BattleUnit& own = BundledBar::unit(2, 4, 10, 20, "2nd Armoured Coy");
    own.rank = 3;
    own.experience = 260;
    own.entrenchment = 2;
    own.command_level = 2;
    own.ap = own.ap_max > 4 ? own.ap_max - 4 : own.ap_max;
    own.damage = 180;
    own.flags |= UNIT_MAY_ACT;
    BattleUnit& enemy = BundledBar::unit(61, 18, 12, 20, "Wolfhound Troop");
    enemy.rank = 6;
    enemy.damage = 420;
    enemy.flags |= UNIT_SUPPRESSED;
}

TEST(BarReference, BothCardsCompared) {
    REQUIRE_BUNDLED_DATA();
    BundledBar b;
    ASSERT_TRUE(b.ready);
    screen_clear();
    two_tanks();
    pointer_y = 100;
    path_compute_range(2);
    panel_draw_unit_strip(2, 61);
    panel_draw_bottom_bar(62, BOTTOM_BAR_UNIT, 20 * map_width + 12, 2);
    bartest::expect_reference("bar_cards.png", BundledBar::shown(), BAR_WIDTH, BAR_HEIGHT);
}

// The status line in three modes of the bar: under the plate with no route, beside a
// card with a route, beside an object with the route to it; stacked in one picture.
TEST(BarReference, StatusLineInThreeModes) {
    REQUIRE_BUNDLED_DATA();
    BundledBar b;
    ASSERT_TRUE(b.ready);
    screen_clear();
    two_tanks();
    std::snprintf(map_wall_pieces[0].name, sizeof map_wall_pieces[0].name, "MRA2");
    map_wall_pieces[0].intact_object = 3;
    map_wall_piece_count = 1;
    const int wall = 18 * map_width + 11;
    map_cells[wall].object = 0xA000 | 3;
    map_cells[wall].object_strength = uint8_t(wall_kinds[2].durability * 3 / 4);
    pointer_y = 100;
    path_compute_range(2);
    std::vector<uint8_t> stack;
    panel_draw_unit_strip(2, -1);
    panel_draw_bottom_bar(0, BOTTOM_BAR_UNIT, 30 * map_width + 30, 2); // far off: no route
    std::vector<uint8_t> one = BundledBar::shown();
    stack.insert(stack.end(), one.begin(), one.end());
    const int near = 19 * map_width + 11; // one edge step
    map_cells[near].ground_unit = 62;
    battle_units[61].cell = uint16_t(near);
    panel_draw_bottom_bar(62, BOTTOM_BAR_UNIT, near, 2);
    one = BundledBar::shown();
    stack.insert(stack.end(), one.begin(), one.end());
    panel_draw_bottom_bar(wall, BOTTOM_BAR_CELL, near, 2);
    one = BundledBar::shown();
    stack.insert(stack.end(), one.begin(), one.end());
    bartest::expect_reference("bar_status.png", stack, BAR_WIDTH, 3 * BAR_HEIGHT);
}

TEST(BarReference, AnObjectUnderThePointer) {
    REQUIRE_BUNDLED_DATA();
    BundledBar b;
    ASSERT_TRUE(b.ready);
    screen_clear();
    special_object_count = std::max(special_object_count, 1);
    map_special_objects[0].intact_object = 9;
    map_special_objects[0].kind = 2;
    map_special_object_count = 1;
    const int cell = 25 * map_width + 14;
    map_cells[cell].object = 0x8000 | 9;
    map_cells[cell].cell_flags = CELL_ATTACKABLE;
    map_cells[cell].object_strength = uint8_t(special_object_kinds[2].durability / 3);
    pointer_y = 100;
    panel_draw_unit_strip(-1, -1);
    panel_draw_bottom_bar(cell, BOTTOM_BAR_CELL, cell, -1);
    bartest::expect_reference("bar_object.png", BundledBar::shown(), BAR_WIDTH, BAR_HEIGHT);
}

} // namespace
