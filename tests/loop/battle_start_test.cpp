// The battle's start and end without the view and without the AI: the set-up before
// the first turn, the turn count through the deployment, the files of a battle left
// to the menu, and the end's result and write-back into the army.
#include "battle/loop/battle_run.h"
#include "battle/loop/battle_turns.h"
#include "battle/state/bar_link.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "gamedata/saves/saves.h"
#include "host/host.h"
#include "platform/buffers.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test begins with a 40 x 80 map, three army units of type 12 and one enemy at (20, 40). The
// tests then call battle_start_fresh themselves, after adding what they need to the map, and play
// the turn or the end by direct calls.
struct BattleStart : ::testing::Test {
    tvtest::ScriptWorld world;
    BattleFixture f;
    MissionRecord mission{};
    // Army records in the order they were chosen. Record 2 comes first, so that "the first chosen"
    // cannot be mistaken for record 0 or for the lowest number.
    uint16_t list[3] = {2, 0, 1};

    void SetUp() override {
        world.start();
        f.map(40, 80);
        f.type(12);
        for (int i = 0; i < 3; ++i) f.army(i, 12, i);
        // battle_run, which would compute the geometry, is not called here, but the start needs it
        // to place the view.
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        std::snprintf(mission.name, sizeof mission.name, "M02_01");
        tutorial_mode = 0;
        // An objective not yet met keeps the battle going at the end of a turn.
        mission_objective_count = 1;
        mission_objectives[0] = MissionObjective{};
        mission_objectives[0].kind = OBJECTIVE_DESTROY_ALL_UNITS;
        // This unit alone keeps the objective open; a test that frees its slot meets the
        // objective.
        f.unit(60, 12, 20, 40);
    }
    // Runs after a failed assertion too, so a tutorial setting does not reach the next test.
    void TearDown() override { tutorial_mode = 0; }
};

TEST_F(BattleStart, TheMapsEdgeIsClearedAndItsUnitsRemoved) {
    f.object(5, 2, 0x8001); // a special object on the lowest ground of the first rows: removed
    f.object(6, 2, 0xA001); // a wall there: removed
    f.height(7, 2, 1);
    f.object(7, 2, 0x8001); // higher ground: kept
    f.object(8, 1, 0x7001); // a bridge (below 0x8000): kept
    f.object(9, 4, 0x8001); // row 4: kept
    f.unit(61, 12, 10, 7);  // row 7: outside
    f.unit(62, 12, 10, 66); // row 66 of 80: the last 14 rows are outside
    f.unit(63, 12, 10, 65); // row 65: inside
    battle_start_fresh(list, 3, &mission);
    EXPECT_EQ(int(f.at(5, 2).object), 0);
    EXPECT_EQ(int(f.at(6, 2).object), 0);
    EXPECT_EQ(int(f.at(7, 2).object), 0x8001);
    EXPECT_EQ(int(f.at(8, 1).object), 0x7001);
    EXPECT_EQ(int(f.at(9, 4).object), 0x8001);
    // The edge is rows 0 to 7 at the top and the last 14 at the bottom: 80 - 14 = 66 is the first
    // row outside, and 8 and 65 are the outermost rows inside.
    for (int row : {0, 7, 66, 79}) EXPECT_TRUE(f.at(3, row).marks & CELL_BORDER) << row;
    for (int row : {8, 40, 65}) EXPECT_FALSE(f.at(3, row).marks & CELL_BORDER) << row;
    EXPECT_EQ(battle_units[61].slot_id, 0);
    EXPECT_EQ(battle_units[62].slot_id, 0);
    EXPECT_EQ(f.at(10, 66).ground_unit, 0) << "the cell no longer names the removed unit";
    // slot_id is the slot number plus one and 0 means free, so a unit kept in slot 63 reads 64.
    EXPECT_EQ(battle_units[63].slot_id, 64);
}

TEST_F(BattleStart, ObjectiveSquaresAreExploredAndTheViewShowsTheFirstStartSquare) {
    f.at(12, 30).cell_flags |= CELL_OBJECTIVE;
    // Two start squares share row 50, and the view has to take the first, in column 30.
    f.at(30, 50).cell_flags |= CELL_START_SQUARE;
    f.at(31, 50).cell_flags |= CELL_START_SQUARE;
    f.at(4, 44).object_strength = 0;
    f.at(4, 44).cell_flags |= CELL_ATTACKABLE;
    battle_start_fresh(list, 3, &mission);
    EXPECT_TRUE(f.at(12, 30).marks & CELL_EXPLORED);
    EXPECT_FALSE(f.at(4, 44).cell_flags & CELL_ATTACKABLE) << "nothing standing, nothing to attack";
    // The origin's row is even: the centre lies on the square's row or the one below.
    const int32_t centre = view_centre_cell(view_origin_col, view_origin_row);
    // A cell number is row x 40 + column, so the remainder gives the column and the quotient the
    // row: (30, 50) is 2030.
    EXPECT_EQ(centre % 40, 30);
    EXPECT_TRUE(centre / 40 == 50 || centre / 40 == 51) << centre / 40;
}

TEST_F(BattleStart, TheFirstUnitToDeployIsTheFirstChosenOrArmyRecordZero) {
    // The first unit's record is already filled in for the player to place, but its slot still
    // counts as free until it stands on the map.
    battle_start_fresh(list, 3, &mission);
    EXPECT_EQ(int(battle_units[0].army_index), 2) << "the first of the list";
    EXPECT_EQ(battle_units[0].slot_id, 0) << "not yet on the map";
    EXPECT_EQ(deploy_unit_count, 3u);
    EXPECT_EQ(units_placed, 0u);
    EXPECT_EQ(battle_stage, 2);
    EXPECT_EQ(command_assignment_count, 3) << "one for each chosen unit";
    EXPECT_EQ(int(command_assignments[0].army_index), 2);

    // The same list with a count of 0: its entries must be ignored, and record 0 is prepared
    // although no unit is counted for the deployment.
    battle_start_fresh(list, 0, &mission);
    EXPECT_EQ(int(battle_units[0].army_index), 0) << "army record 0";
    EXPECT_EQ(deploy_unit_count, 0u);
}

TEST_F(BattleStart, OnlyTheLayerTheGoToListAndTheNextUnitWorkDuringTheDeployment) {
    for (int tutorial : {0, 1}) {
        tutorial_mode = tutorial;
        battle_start_fresh(list, 3, &mission);
        EXPECT_EQ(panel_button_count, 10);
        EXPECT_EQ(panel_buttons[1].label, 5);
        // This button changes its label with the tutorial, 72 against 41, and is disabled in both
        // cases.
        EXPECT_EQ(panel_buttons[7].label, tutorial ? 72 : 41);
        for (int i = 0; i < 10; ++i) {
            const uint16_t l = panel_buttons[i].label;
            // The comparison works both ways: a disabled button among the labels 2, 4 and 5 fails,
            // and so does any other button left enabled.
            EXPECT_EQ(!(panel_buttons[i].flags & BUTTON_DISABLED), l == 2 || l == 4 || l == 5)
                << i << " " << l;
        }
    }
}

TEST_F(BattleStart, TheSavesLeftGoByDifficultyAndATutorialIsPlayedAtTheFirst) {
    // Indexed by difficulty: 12 saves at 0, 10 at 1 and 6 at 2.
    const int want[] = {12, 10, 6};
    for (int d = 0; d < 3; ++d) {
        difficulty = d;
        battle_start_fresh(list, 3, &mission);
        EXPECT_EQ(battle_saves_left, uint32_t(want[d])) << d;
        EXPECT_EQ(battle_turn, 0u);
    }
    // Starts from the far end of the scale, so that the reset shows. The start changes the
    // difficulty itself to 0, yet does not grant the 12 saves that go with 0.
    difficulty = 2;
    tutorial_mode = 1;
    battle_start_fresh(list, 3, &mission);
    EXPECT_EQ(battle_saves_left, 0u);
    EXPECT_EQ(difficulty, 0);
}

TEST_F(BattleStart, StrengthsAboveTheMaximumAreCapped) {
    BattleUnit& u = battle_units[60];
    // The strength is already above the maximum, so the reserve of 3 has nothing left to fill and
    // must be dropped too.
    u.strength = 14;
    u.strength_reserve = 3;
    battle_start_fresh(list, 3, &mission);
    EXPECT_EQ(u.strength, u.strength_max);
    EXPECT_EQ(u.strength_reserve, 0);
}

TEST_F(BattleStart, TheTurnCountStaysZeroThroughTheDeploymentAndTheFirstTurn) {
    battle_start_fresh(list, 3, &mission);
    battle_turn_start();
    EXPECT_EQ(battle_turn, 0u) << "the deployment's turn start";
    // The deployment places the first unit and ends.
    f.army_unit(0, 2, 20, 60).flags |= UNIT_MAY_ACT;
    battle_stage = 0;
    battle_end_player_turn(&mission);
    EXPECT_EQ(battle_phase, 0u);
    ASSERT_FALSE(battle_over);
    BattleUnit& u = battle_units[0];
    u.ap = 0;
    // The penalty comes off the refilled points and not off the 0 that are left, so the unit
    // begins the turn with its maximum less 3.
    u.ap_penalty = 3;
    battle_turn_start();
    EXPECT_EQ(battle_turn, 1u) << "the second turn start";
    EXPECT_EQ(u.ap, u.ap_max - 3);
    // A turn start in phase 1 or 4 must neither count a turn nor refill points. The 2 set here is
    // below the maximum, so a refill would show.
    for (uint32_t phase : {1u, 4u}) {
        battle_phase = phase;
        u.ap = 2;
        battle_turn_start();
        EXPECT_EQ(battle_turn, 1u) << phase;
        EXPECT_EQ(u.ap, 2) << phase << ": no points in reaction fire";
    }
}

TEST_F(BattleStart, NoPlayerUnitAbleToActLosesTheBattle) {
    battle_start_fresh(list, 3, &mission);
    // Leaves the deployment with no unit placed, so the turn start finds nobody on the player's
    // side who can act.
    battle_stage = 0;
    battle_turn_start();
    EXPECT_TRUE(battle_over);
    EXPECT_EQ(battle_result, BATTLE_LOST);
}

TEST_F(BattleStart, OnlyALeftBattleOrANewResolutionSavesTheBattlesPieces) {
    for (int32_t result : {0, 1, 2, 3, 4}) {
        // Files saved in an earlier round would pass for saved ones here, so they are deleted
        // before each result.
        for (const char* f : {"MAP.CNT", "BIG_MAP.CNT", "MISSION.CNT"}) save_delete_file(f);
        battle_start_fresh(list, 3, &mission);
        // With the battle marked as over and its result given, the end of the turn has no outcome
        // left to work out, and only the result decides about the files.
        battle_over = 1;
        battle_result = result;
        battle_end_player_turn(&mission);
        const bool saved = result == 2 || result == 4;
        for (const char* f : {"MAP.CNT", "BIG_MAP.CNT", "MISSION.CNT"})
            EXPECT_EQ(save_file_exists(f), saved) << result << " " << f;
    }
}

TEST_F(BattleStart, TheEndSettlesTheResultAndWritesTheUnitsBackIntoTheArmy) {
    struct Case {
        int32_t result;
        bool objectives_met, key_unit_lost;
        int32_t want;
        const char* why;
    };
    const Case cases[] = {
        {0, false, false, 0, "lost"},
        {0, true, false, 1, "lost with every objective met is won"},
        {1, false, true, 3, "the key unit lost"},
        {2, false, false, 2, "left to the menu: the army is written back too"},
    };
    host_request_quit(); // no input: the end's waits return at once
    for (const Case& c : cases) {
        tutorial_mode = 1; // no pictures, texts or statistics
        battle_start_fresh(list, 3, &mission);
        BattleUnit& u = f.army_unit(0, 2, 20, 60);
        // Each value is set apart from a fresh unit's, so that the army record can only have it
        // from the battle. Strength and reserve go back as one number: 4 + 2 = 6.
        u.strength = 4, u.strength_reserve = 2, u.rank = 3, u.experience = 777;
        std::snprintf(u.name, sizeof u.name, "Renamed");
        Commander& rider = f.officer(1, 64, 2);
        // Two kills bring one point of experience, 5 to 6, and not one point for each kill.
        rider.battle_kills = 2;
        rider.experience = 5;
        // This officer belongs to army record 1, which was chosen but not placed on the map, so
        // the battle must not keep him busy afterwards.
        Commander& idle = f.officer(2, 65, 1);
        // With unit 60 freed, destroying all units is met at once. Otherwise the objective is to
        // see cell (1, 1), which nobody has looked at, so it stays open.
        mission_objectives[0].kind = c.objectives_met ? OBJECTIVE_DESTROY_ALL_UNITS : OBJECTIVE_SEE_PLACE;
        mission_objectives[0].argument = f.cell(1, 1);
        if (c.objectives_met) battle_units[60].slot_id = 0;
        key_unit_lost = c.key_unit_lost;
        // Known values before the end: the flags must gain 0x10 and keep ARMY_ACTIVE, and
        // after_battle must go from 0 to 1.
        army_units[2].flags = ARMY_ACTIVE;
        army_units[2].after_battle = 0;
        // The end reads this global and may replace it: 0 becomes 1 when every objective is met, 1
        // becomes 3 when the key unit is lost, and 2 stays.
        battle_result = c.result;
        battle_end(&mission);
        EXPECT_EQ(battle_result, c.want) << c.why;
        const ArmyUnit& a = army_units[2];
        EXPECT_STREQ(a.name, "Renamed") << c.why;
        EXPECT_EQ(a.strength, 6) << c.why;
        EXPECT_EQ(int(a.rank), 3) << c.why;
        EXPECT_EQ(int(a.experience), 777) << c.why;
        EXPECT_EQ(int(a.flags), ARMY_ACTIVE | 0x10) << c.why;
        EXPECT_EQ(int(a.after_battle), 1) << c.why;
        EXPECT_EQ(int(rider.busy_turns), 1) << c.why;
        EXPECT_EQ(int(rider.experience), 6) << c.why << ": more than one kill";
        EXPECT_EQ(int(idle.busy_turns), 0) << c.why << ": rides no unit of the battle";
        key_unit_lost = 0;
    }
}

TEST_F(BattleStart, TheChosenUnitsHoldTheirSlotsWhileTheMissionStartEventsRun) {
    // A mission unit goes into the first free player slot: 3, with slots 0-2 held.
    world.common["M99_01.DEF"] = "MissionParameters {\r\n}\r\nMissionData {\r\n}\r\n"
                                 "EventData(1) {\r\nAddSpecialUnit(MissionUnit,12,2410,0,5,-)\r\n}\r\n";
    // The script has to be in the archives before battle_start_fresh, which finds it by the
    // mission's name.
    world.write_archives(true);
    std::snprintf(mission.name, sizeof mission.name, "M99_01");
    battle_event_count = 1;
    battle_events[0] = BattleEvent{0, 100, BATTLE_EVENT_MISSION_START, 1};
    battle_start_fresh(list, 3, &mission);
    EXPECT_EQ(battle_units[3].slot_id, 4) << "the event's unit stays";
    // Cell 2410 is column 10 of row 60 on a map 40 wide: 60 x 40 + 10.
    EXPECT_EQ(int(battle_units[3].cell), 2410);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(battle_units[s].slot_id, 0) << s << ": held only for the events";
    EXPECT_EQ(battle_event_count, 0) << "MissionStart events run once";
}

TEST_F(BattleStart, AWonOrLostBattlesLossesGoIntoTheTotalsAndTheLevelsCounters) {
    host_request_quit(); // no input: the end's waits return at once
    for (int32_t result : {0, 1, 2}) {
        battle_start_fresh(list, 3, &mission);
        // A different start value in each counter shows a loss that lands in the wrong one. The
        // first seven are the totals and the next seven the level's: the third loss, 3, makes
        // counter 2 go from 200 to 203 and counter 9 from 900 to 903. A battle left to the menu
        // adds nothing, as it is not over yet.
        for (int i = 0; i < 14; ++i) campaign_statistics[i] = 100 * i;
        battle_stats = BattleStats{1, 2, 3, 4, 5, 6, 7};
        battle_result = result;
        battle_end(&mission);
        for (int i = 0; i < 7; ++i) {
            const int32_t added = result == 2 ? 0 : i + 1;
            EXPECT_EQ(campaign_statistics[i], 100 * i + added) << result << " total " << i;
            EXPECT_EQ(campaign_statistics[7 + i], 100 * (7 + i) + added) << result << " level " << i;
        }
    }
}

TEST_F(BattleStart, SightingEventsThatRanAreRemovedInReverseAndAMovedViewStopsThePass) {
    world.texts["EV99_01"] = "Seen.";
    world.common["M99_01.DEF"] = "MissionParameters {\r\n}\r\nMissionData {\r\n}\r\n"
                                 "EventData(1) {\r\nEventText(EV99_01)\r\n}\r\n";
    world.write_archives(true);
    std::snprintf(mission.name, sizeof mission.name, "M99_01");
    battle_start_fresh(list, 3, &mission);
    // The view shows (20, 40): the events there run where they are, the one far off
    // moves the view first.
    view_origin_col = 20, view_origin_row = 40;
    // The pair goes in as the cell to show and comes back as the view's origin, so it must hold
    // (20, 40) before the call.
    view_centre_on_cell(&view_origin_col, &view_origin_row);
    const int32_t here = f.cell(20, 40), far = f.cell(5, 70);
    for (int32_t c : {here, far}) {
        map_cells[c].seen_player = 1;
        // A sighting needs both the mark on the cell and a player's view of it, so both are set
        // for the near and the far cell.
        map_cells[c].cell_flags |= CELL_SEE_PLACE;
    }
    BattleUnit& seen = battle_units[60]; // on (20, 40)
    seen.flags |= UNIT_VISIBLE | UNIT_SEE_UNIT_EVENT;
    battle_event_count = 4;
    battle_events[0] = BattleEvent{here, 100, BATTLE_EVENT_SEE_PLACE, 1};
    battle_events[1] = BattleEvent{60, 100, BATTLE_EVENT_SEE_UNIT, 1};
    battle_events[2] = BattleEvent{far, 100, BATTLE_EVENT_SEE_PLACE, 1};
    battle_events[3] = BattleEvent{f.cell(1, 1), 100, BATTLE_EVENT_SEE_PLACE, 1}; // not seen
    battle_loop.show_start_text = 0;
    battle_loop.event_fired = 0;
    // The flags start cleared, so their values afterwards come from this one pass.
    selection_changed = 0;
    ASSERT_TRUE(battle_pass_refresh(&mission));
    // Events 0 and 1 ran and are taken out from the back, so that removing one does not shift
    // another still to be removed. The far event and the unseen one then move down to places 0 and
    // 1.
    EXPECT_EQ(battle_event_count, 2) << "the two that ran";
    EXPECT_EQ(int(battle_events[0].target), far) << "the one that moved the view waits for its turn";
    EXPECT_EQ(int(battle_events[1].target), f.cell(1, 1));
    EXPECT_FALSE(map_cells[here].cell_flags & CELL_SEE_PLACE);
    // The far cell keeps its mark because its event has not run; the mark of the near cell goes
    // together with its event.
    EXPECT_TRUE(map_cells[far].cell_flags & CELL_SEE_PLACE);
    EXPECT_FALSE(seen.flags & UNIT_SEE_UNIT_EVENT);
    EXPECT_EQ(battle_loop.event_fired, 1) << "the moved view is drawn in the next pass";
    EXPECT_EQ(selection_changed, 1);
}

} // namespace
