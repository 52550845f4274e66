// Orders in a mission's battle through the game program, from a new game on the
// big map: after the deployment the action chooser opens over a cell that offers two
// actions, a unit moves, another is selected through the chooser and fires at an
// enemy unit, and the arrow keys scroll the view. Pictures are compared with
// tests/e2e/reference/ (TV_UPDATE_REFERENCE=1 rewrites them).
#include "battle/state/records.h"
#include "gamedata/saves/saves.h"
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <algorithm>

using e2e::expect_references;
using e2e::Game;
using e2e::GameResult;
using tvtest::ScreenPoint;
using tvtest::Timeline;

namespace {

constexpr int FIRST_UNITS = 6; // the units a new campaign sends to a mission
constexpr int ENEMY_CELL = 2339, PLANE_CELL = 2417, PLANE_TARGET = 2418, FIRST_UNIT_CELL = 2498;
// The first unit deployed, the mission unit after the six deployed, the watch's slot.
constexpr int FIRST_UNIT_SLOT = 0, PLANE_SLOT = FIRST_UNITS, WATCH_SLOT = 54;

// The mission fought on the territory, as this run has it (not the bundled one, so
// that the run keeps its pictures whatever the campaign's mission becomes): the
// ford's picket far off, a watch within the first unit's reach, and a spotter plane
// of the player's beside the start squares (a mission unit placed as the battle
// starts): its cell holds a unit to select and lies in the first unit's movement
// range, which opens the chooser.
const char* const MISSION = R"(MissionParameters {
    Time(0)
    MissionText(T02_01)
    MissionStartText(T02_01.S)
    MissionEndOKText(T02_01.OK)
    MissionEndBadText(T02_01.BAD)
}

MissionData {
    MissionMap(ASHFORD)
    AddUnit(54,15,2339,0,10,WaitForContact,Ford Watch)
    AddSpecialEvent(MissionStart,2,100)
    AddUnit(50,15,820,0,1,-,Ford Pickets)
    AddMissionObjective(DestroyAllUnits,Destroy all enemy units at the ford)
    AddStartSquare(2498,2499,2578,2579)
    AddStartSquare(2539,2459,2460,2538,2540,2418,2419,2458)
}

EventData(2) {
    AddSpecialUnit(MissionUnit,10,2417,1,10,-)
}
)";
const tvtest::MissionSource MISSION_SOURCE = {
    "ASHFORD", {2498, 2499, 2578, 2579, 2539, 2459, 2460, 2538, 2540, 2418, 2419, 2458}};

// The chooser opens where it was clicked: its first icon lies under the click, the
// second 28 pixels right of it.
ScreenPoint second_icon(ScreenPoint opened) {
    return {opened.x + 28, opened.y};
}

} // namespace

TEST(BattleOrders, TheChooserAMoveAnAttackAndAScroll) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    g.add_common_entry("M02_01.DEF", MISSION);
    tvtest::WarMapPoints points;
    int chosen = 0;
    Timeline t = tvtest::new_game_chosen(&chosen);
    const int deploy_at = tvtest::enter_mission(t, chosen, tvtest::FIRST_MISSION_TERRITORY);
    const int play = tvtest::deploy(t, deploy_at, "M02_01", MISSION_SOURCE, FIRST_UNITS, points);
    // The view opens centred on the first start square in cell order.
    int col = 0, row = 0;
    points.centred_origin(
        *std::min_element(MISSION_SOURCE.start_squares.begin(), MISSION_SOURCE.start_squares.end()), &col,
        &row);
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
    t.click(play + 10500, enemy); // it fires at the watch
    t.picture(play + 15000, "attacked");
    t.key(play + 15500, "UP");
    t.picture(play + 16500, "scrolled");
    t.at(play + 18000, "quit");
    GameResult r = e2e::run_script(g, t);
    EXPECT_EQ(r.code, 0) << r.out;
    expect_references(g, {{"chooser", "battle_chooser.png"},
                          {"moved", "battle_moved.png"},
                          {"attacked", "battle_attacked.png"},
                          {"scrolled", "battle_scrolled.png"}});
    // The battle as the end of the script leaves it stored.
    std::vector<uint8_t> state;
    ASSERT_TRUE(g.read_work("MAP.CNT", state, e2e::SAVE_STATE_ROOM));
    int32_t selected = 0, view_col = 0, view_row = 0;
    ASSERT_TRUE(
        save_load_battle_state(state.data(), uint32_t(state.size()), &selected, &view_col, &view_row));
    const BattleUnit &rifles = battle_units[FIRST_UNIT_SLOT], &flown = battle_units[PLANE_SLOT],
                     &watch = battle_units[WATCH_SLOT];
    EXPECT_EQ(flown.cell, PLANE_TARGET) << "the plane flew";
    EXPECT_LT(flown.ap, flown.ap_max) << "and paid for it";
    EXPECT_EQ(rifles.cell, FIRST_UNIT_CELL);
    EXPECT_EQ(rifles.ap, rifles.ap_max - rifles.ap_attack) << "one shot paid";
    EXPECT_GT(watch.damage, 0) << "the shot hit the watch";
    EXPECT_LT(watch.strength, watch.strength_max);
    std::vector<std::string> trace = g.trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "battle M02_01 2"), trace.end());
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}
