// Orders in a mission's battle through the game program: after the deployment the
// action chooser opens over a cell that offers two actions, a unit moves, another is
// selected through the chooser and attacks an enemy unit, and the arrow keys scroll
// the view. Pictures are compared with tests/e2e/reference/ (TV_UPDATE_REFERENCE=1
// rewrites them).
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using e2e::expect_reference;
using e2e::Game;
using e2e::GameResult;
using tvtest::ScreenPoint;
using tvtest::Timeline;

namespace {

constexpr int FIRST_UNITS = 6; // the units a new campaign sends to its first mission
constexpr int ENEMY_CELL = 2339, PLANE_CELL = 2417, PLANE_TARGET = 2418, FIRST_UNIT_CELL = 2498;

// M02_01 as the bundled file has it, with an enemy unit within the first unit's
// reach and a spotter plane of the player's beside the start squares (a mission unit
// placed as the battle starts): its cell holds a unit to select and lies in the
// first unit's movement range, which opens the chooser.
std::string mission_with_a_plane_and_a_near_enemy() {
    std::ifstream f(std::string(TV_SOURCE_DIR) + "/datakit/content/fs/COMMON/M02_01.DEF");
    std::stringstream ss;
    ss << f.rdbuf();
    std::string s = ss.str();
    const std::string data = "MissionData {\n";
    const size_t at = s.find(data);
    if (at == std::string::npos) return s;
    s.insert(at + data.size(),
             "    AddUnit(54,15," + std::to_string(ENEMY_CELL) +
                 ",0,10,WaitForContact,Ford Watch)\n    AddSpecialEvent(MissionStart,2,100)\n");
    return s + "\nEventData(2) {\n    AddSpecialUnit(MissionUnit,10," + std::to_string(PLANE_CELL) +
           ",1,10,-)\n}\n";
}

// The chooser opens where it was clicked: its first icon lies under the click, the
// second 28 pixels right of it.
ScreenPoint second_icon(ScreenPoint opened) {
    return {opened.x + 28, opened.y};
}

} // namespace

TEST(BattleOrders, TheChooserAMoveAnAttackAndAScroll) {
    Game g;
    REQUIRE_INSTALLED(g);
    std::filesystem::copy_file(e2e::CD + "/DATA/UNITS.FSU", g.dir.file("DATA/UNITS.FSU"),
                               std::filesystem::copy_options::overwrite_existing);
    g.add_common_entry("M02_01.DEF", mission_with_a_plane_and_a_near_enemy());
    tvtest::WarMapPoints points;
    tvtest::MenuScript menu(true);
    menu.new_game(1);
    const int chosen = menu.now() - tvtest::MENU_SETTLE_MS;
    Timeline t{menu.text()};
    t.key(chosen + 2500, "ESC");    // the campaign's movie
    t.key(chosen + 5000, "ESC");    // the talking head
    t.key(chosen + 15000, "ENTER"); // the start text
    const int play = tvtest::deploy(t, chosen + 16000, "M02_01", FIRST_UNITS, points);
    // The view opens centred on the first start square in cell order.
    int col = 0, row = 0;
    points.centred_origin(2418, &col, &row);
    const ScreenPoint plane = points.point(PLANE_CELL, col, row), enemy = points.point(ENEMY_CELL, col, row),
                      first = points.point(FIRST_UNIT_CELL, col, row);
    ASSERT_GE(plane.x, 0);
    ASSERT_GE(enemy.x, 0);
    ASSERT_GE(first.x, 0);
    // The first unit is selected: the plane's cell offers select or move.
    t.click(play, plane);
    t.at(play + 1000, "move " + std::to_string(second_icon(plane).x) + " " + std::to_string(plane.y));
    t.picture(play + 1500, "chooser");
    t.click(play + 2000, plane); // select: the plane
    const ScreenPoint to = points.point(PLANE_TARGET, col, row);
    t.click(play + 3500, to); // the plane flies to the cell
    t.picture(play + 7000, "moved");
    t.click(play + 7500, first);  // the first unit's cell in the plane's range: the chooser again
    t.click(play + 9000, first);  // select: the first unit
    t.click(play + 10500, enemy); // it fires at the enemy
    t.picture(play + 15000, "attacked");
    t.key(play + 15500, "UP");
    t.picture(play + 16500, "scrolled");
    t.at(play + 18000, "quit");
    g.env = "TARNVALE_SCREENS=2:2,1:0";
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "chooser", "battle_chooser.png");
    expect_reference(g, "moved", "battle_moved.png");
    expect_reference(g, "attacked", "battle_attacked.png");
    expect_reference(g, "scrolled", "battle_scrolled.png");
    std::vector<std::string> trace = g.trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "battle M02_01 2"), trace.end());
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}
