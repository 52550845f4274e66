/*
 * Checks how mission scripts become a record, a map name, a description and a battle ready to
 * play. A test writes its level, mission and text files as strings into a ScriptWorld, calls
 * start(), then runs the code under test. Results come back in a MissionRecord or the caller's
 * buffer, or land in the global tables of units, objectives, events and map cells. Script lines
 * that cannot be used are expected to be dropped while the rest of the file still takes effect.
 */
#include "gamedata/scripts/mission.h"

#include "tests/support/script_fixture.h"
#include "battle/state/view_entries.h"

#include <gtest/gtest.h>

#include <vector>

using tvtest::lines;
using tvtest::ScriptWorld;

namespace {

// A level file with territory 7 and a section for mission M02_03. body goes in ahead of the
// closing brace, so it must be whole lines; an empty one leaves the section present but bare.
std::string level_with_mission(const std::string& body) {
    return lines({"LevelInit {", "Territory(7,M02_03,MAPC,MUS7)", "}", "Mission(M02_03) {"}) + body +
           lines({"}"});
}

// The record is put together from two files: rewards, follow-ups, events, music and tutorial come
// from the mission's section in the level file, time and texts from MissionParameters in the
// mission's own file.
TEST(MissionRecord, RewardsFollowUpsAndEvents) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] = level_with_mission(
        lines({"EndOKMission(M02_04)", "EndOK(500,20)", "EndBad(-200,-5)", "EndOKEvent(3)", "EndOKEvent(5)",
               "EndBadEvent(3,4)", "EndBadEvent(45)", "MissionMusic(BATTLE2)", "TutorialFile(TUT01.DEF)"}));
    w.common["M02_03.DEF"] = lines({"MissionParameters {", "Time(30)", "MissionStartText(T02_03.S)",
                                    "MissionEndOKText(T02_03.OK)", "}"});
    w.start();
    campaign_level.level = 2;
    MissionRecord r;
    ASSERT_EQ(mission_read_record(7, "M02_03", &r, &campaign_level), 1);
    EXPECT_STREQ(r.name, "M02_03");
    EXPECT_STREQ(r.ok_mission, "M02_04");
    EXPECT_STREQ(r.bad_mission, "none");
    // The unary plus passes the field's value instead of a reference to the field, and makes a
    // one-byte field print as a number.
    EXPECT_EQ(+r.ok_money, 500);
    EXPECT_EQ(+r.ok_prestige, 20);
    // A negative reward is a penalty, not about 65536 added.
    EXPECT_EQ(+r.bad_money, -200);
    EXPECT_EQ(+r.bad_prestige, -5);
    ASSERT_EQ(+r.ok_event_count, 2);
    EXPECT_EQ(+r.ok_events[0], 3);
    EXPECT_EQ(+r.ok_events[1], 5);
    ASSERT_EQ(+r.bad_event_count, 1); // EndBadEvent(3, 4) adds only 3; 45 is past the table
    EXPECT_EQ(+r.bad_events[0], 3);
    EXPECT_STREQ(r.music, "BATTLE2");
    EXPECT_STREQ(r.tutorial_file, "TUT01.DEF");
    EXPECT_EQ(+r.time, 30);
    EXPECT_STREQ(r.start_text, "T02_03.S");
    EXPECT_STREQ(r.ok_text, "T02_03.OK");
    EXPECT_STREQ(r.bad_text, "none");
}

// A missing section makes the read return -1, while a missing level or mission file is logged and
// its step skipped. The last call meets both: LEVEL_05.DEF is logged, and the -1 comes from
// M02_08.DEF having no MissionParameters.
TEST(MissionRecord, MissingSectionsAndFiles) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] = level_with_mission("");
    w.common["M02_08.DEF"] = lines({"MissionData {", "}"});
    w.start();
    campaign_level.level = 2;
    MissionRecord r;
    EXPECT_EQ(mission_read_record(7, "M02_99", &r, &campaign_level), -1); // no Mission section
    EXPECT_EQ(mission_read_record(7, "M02_03", &r, &campaign_level), 1);  // no mission file: logged
    EXPECT_NE(w.error_log().find("M02_03.DEF missing"), std::string::npos);
    campaign_level.level = 5; // no level file: the step is skipped, and logged
    std::string before = w.error_log();
    EXPECT_EQ(mission_read_record(7, "M02_08", &r, &campaign_level), -1); // no MissionParameters
    EXPECT_NE(w.error_log().find("LEVEL_05.DEF missing"), std::string::npos);
}

// The last two digits of a random mission's name are its territory: R0507 takes music and map from
// territory 7, and R0540 asks for 40.
TEST(MissionRecord, RandomMissionTakesTheTerritory) {
    ScriptWorld w;
    w.start();
    campaign_level.level = 2;
    std::strcpy(campaign_level.territories[7].map, "M1");
    std::strcpy(campaign_level.territories[7].music, "MUS7");
    MissionRecord r;
    ASSERT_EQ(mission_read_record(7, "R0507", &r, &campaign_level), 1);
    EXPECT_STREQ(r.music, "MUS7");
    EXPECT_STREQ(r.ok_mission, "none");
    char map[13] = "unchanged";
    mission_map_name("R0507", map);
    EXPECT_STREQ(map, "M1");
    std::strcpy(map, "unchanged");
    mission_map_name("R0540", map); // territory 40 is outside the table
    EXPECT_STREQ(map, "unchanged");
    EXPECT_NE(w.error_log().find("territory 40"), std::string::npos);

    std::strcpy(other_texts[37], "Destroy every enemy unit");
    map_flag_objects[35] = 0x12345;
    w.map(10, 10);
    map_cells[12].cell_flags = CELL_START_SQUARE;
    mission_setup_battle("R0507");
    ASSERT_EQ(mission_objective_count, 1);
    EXPECT_EQ(+mission_objectives[0].kind, OBJECTIVE_DESTROY_ALL_UNITS);
    EXPECT_STREQ(mission_objectives[0].text, "Destroy every enemy unit");
    // The cell keeps the low 16 bits of the flag object, so 0x12345 is stored as 0x2345. Cell 13
    // has no start flag and gets no object.
    EXPECT_EQ(+map_cells[12].object, 0x2345);
    EXPECT_EQ(+map_cells[13].object, 0);
}

TEST(MissionRecord, MapNameLastLineWins) {
    ScriptWorld w;
    w.common["M02_03.DEF"] = lines({"MissionData {", "MissionMap(FIRST)", "MissionMap(SECOND)", "}"});
    w.start();
    char map[13] = "";
    // The lower-case name still finds M02_03.DEF.
    mission_map_name("m02_03", map);
    EXPECT_STREQ(map, "SECOND");
}

// A world ready for mission_setup_battle: a map of 20 x 20 = 400 cells, flag objects for escape
// squares (34) and start squares (35), and type 6 as a flying unit of three figures. Picture loads
// are recorded as slot * 10 + mode, so slot 50 in mode 0 gives 500.
struct SetupWorld : ScriptWorld {
    std::vector<int> pictures;
    SetupWorld() {
        map(20, 20);
        map_flag_objects[34] = 0x0E01;
        map_flag_objects[35] = 0x0E02;
        unit_types[6].class_bits = CLASS_FLYING;
        unit_types[6].figures = 3;
        // The lambda below captures nothing, so it reaches the world through a static pointer,
        // which the newest SetupWorld sets to itself.
        static SetupWorld* self;
        self = this;
        battle_view.unitgfx_load = [](int32_t slot, int32_t mode) -> int32_t {
            self->pictures.push_back(slot * 10 + mode);
            return 0;
        };
    }
};

// AddUnit gives slot, type, cell, rank, strength, behaviour and name. Four of the six units are
// placed; slot 49 belongs to the wrong side and cell 400 is the first one past the map's end.
TEST(MissionSetup, UnitsOfTheOtherSide) {
    SetupWorld w;
    w.common["M02_03.DEF"] = lines({
        "MissionData {",
        "AddUnit(50,4,45,2,50,WaitForContact,Iron Wall)",
        "AddUnit(51,6,46,0,3,toughdefence,-)",
        "AddUnit(52,4,47,0,5,patrolunit,P)",
        "AddUnit(53,4,48,0,5,Sentry,S)",
        "AddUnit(49,4,49,0,5,PatrolUnit,Wrong side)",
        "AddUnit(54,4,400,0,5,PatrolUnit,Off the map)",
        "}",
    });
    w.start();
    // Finds the expected values by making the setup's own draws in the same order, experience,
    // facing, turret, then returns to the same seed. Unit 50 comes first in the script, so the
    // first draws are its own. A setup that draws in another order fails here.
    rng_set_state(2024);
    int32_t exp50 = stats_roll_experience(unit_types[4], 3, 1);
    uint32_t facing = rng_below(16), turret = rng_below(16);
    rng_set_state(2024);
    mission_setup_battle("M02_03");
    const BattleUnit& a = battle_units[50];
    // A slot id is the index plus one, which leaves 0 for an empty slot; map cells refer to units
    // by the same number.
    EXPECT_EQ(+a.slot_id, 51);
    EXPECT_EQ(+a.type, 4);
    EXPECT_EQ(+a.cell, 45);
    // Cells count along the rows: 45 = 2 * 20 + 5.
    EXPECT_EQ(+a.col, 5);
    EXPECT_EQ(+a.row, 2);
    EXPECT_EQ(+a.rank, 2);
    EXPECT_EQ(+a.experience, exp50);
    EXPECT_EQ(+a.facing, facing);
    EXPECT_EQ(+a.turret_facing, turret);
    EXPECT_EQ(+a.strength, 10); // 50 held at the type's maximum
    EXPECT_EQ(+a.strength_max, 10);
    EXPECT_STREQ(a.name, "Iron Wall");
    EXPECT_EQ(+map_cells[45].ground_unit, 51);
    // Behaviour names match whatever their case. The unknown Sentry gives no behaviour, yet its
    // unit is still placed.
    const int behaviours[] = {BEHAVIOUR_WAIT_FOR_CONTACT, BEHAVIOUR_TOUGH_DEFENCE, BEHAVIOUR_PATROL,
                              BEHAVIOUR_NONE};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+battle_units[50 + i].behaviour, behaviours[i]) << i;
    EXPECT_STREQ(battle_units[51].name, "Type 6");
    EXPECT_EQ(+battle_units[51].figures, 3);
    // Type 6 flies, so it goes into the cell's air entry and the ground entry stays free.
    EXPECT_EQ(+map_cells[46].air_unit, 52);
    EXPECT_EQ(+map_cells[46].ground_unit, 0);
    EXPECT_EQ(+battle_units[49].slot_id, 0);
    EXPECT_EQ(+battle_units[54].slot_id, 0);
    EXPECT_EQ(w.pictures, (std::vector<int>{500, 510, 520, 530}));
    std::string log = w.error_log();
    EXPECT_NE(log.find("slot 49"), std::string::npos);
    EXPECT_NE(log.find("cell 400"), std::string::npos);
}

TEST(MissionSetup, ObjectivesEventsAndSquares) {
    SetupWorld w;
    // Eleven objectives after the two usable ones in the script make 13 for a table of 10: indices
    // 2 to 9 take Objective 0 to 7. The unknown kind Conquer and the cell 9999 leave no gap before
    // them.
    std::string many;
    for (int i = 0; i < 11; ++i)
        many += "AddMissionObjective(DestroyAllUnits,Objective " + std::to_string(i) + ")\r\n";
    w.common["M02_03.DEF"] = lines({
                                 "MissionData {",
                                 "AddMissionObjective(DestroyObject,123,Blow the dam)",
                                 "AddMissionObjective(SaveUnit,48,Keep the envoy alive)",
                                 "AddMissionObjective(Conquer,5,Not a kind)",
                                 "AddMissionObjective(SeePlace,9999,Off the map)",
                                 "AddSpecialEvent(SeePlace,30,2,75)",
                                 "AddSpecialEvent(SeeUnit,55,3,100)",
                                 "AddSpecialEvent(MissionStart,1,50)",
                                 "AddSpecialEvent(Whenever,1,50)",
                                 "AddStartSquare(1,2,500)",
                                 "AddEscapeSquare(21)",
                                 "AddTargetSquare(22,23)",
                                 "NightMission",
                             }) +
                             many + lines({"}"});
    w.start();
    map_cells[60].cell_flags =
        CELL_START_SQUARE; // from the map file: cleared for a mission with its own squares
    mission_setup_battle("M02_03");
    ASSERT_EQ(mission_objective_count, 10);
    EXPECT_EQ(+mission_objectives[0].kind, OBJECTIVE_DESTROY_OBJECT);
    EXPECT_EQ(+mission_objectives[0].argument, 123);
    EXPECT_STREQ(mission_objectives[0].text, "Blow the dam");
    EXPECT_EQ(+mission_objectives[1].kind, OBJECTIVE_SAVE_UNIT);
    EXPECT_EQ(+mission_objectives[1].argument, 48);
    EXPECT_EQ(+mission_objectives[2].kind, OBJECTIVE_DESTROY_ALL_UNITS);
    EXPECT_STREQ(mission_objectives[2].text, "Objective 0");
    EXPECT_NE(w.error_log().find("objective past the 10"), std::string::npos);
    // Whenever is no known kind, so three of the four events remain. SeePlace and SeeUnit give
    // target, section and chance; MissionStart has no target and gives section and chance.
    ASSERT_EQ(battle_event_count, 3);
    EXPECT_EQ(+battle_events[0].kind, BATTLE_EVENT_SEE_PLACE);
    EXPECT_EQ(+battle_events[0].target, 30);
    EXPECT_EQ(+battle_events[0].section, 2);
    EXPECT_EQ(+battle_events[0].chance, 75);
    EXPECT_TRUE(map_cells[30].cell_flags & CELL_SEE_PLACE);
    EXPECT_EQ(+battle_events[1].kind, BATTLE_EVENT_SEE_UNIT);
    EXPECT_EQ(+battle_events[1].target, 55);
    EXPECT_FALSE(map_cells[55].cell_flags & CELL_SEE_PLACE); // a SeeUnit event marks no cell
    EXPECT_EQ(+battle_events[2].kind, BATTLE_EVENT_MISSION_START);
    EXPECT_EQ(+battle_events[2].section, 1);
    EXPECT_EQ(+battle_events[2].chance, 50);
    EXPECT_EQ(+map_cells[60].cell_flags, 0);
    // A start square gets flag object 35 and the start flag. An escape square gets object 34,
    // becomes an objective and counts as already explored. A target square sets target_flags.
    EXPECT_EQ(+map_cells[1].object, 0x0E02);
    EXPECT_EQ(+map_cells[2].cell_flags, CELL_START_SQUARE);
    EXPECT_EQ(+map_cells[21].object, 0x0E01);
    EXPECT_EQ(+map_cells[21].cell_flags, CELL_OBJECTIVE);
    EXPECT_EQ(+map_cells[21].marks, CELL_EXPLORED | CELL_EXPLORED_BEFORE);
    EXPECT_EQ(+map_cells[22].target_flags, 1);
    EXPECT_EQ(+map_cells[23].target_flags, 1);
    EXPECT_EQ(night_mission, 1);
}

// The first 40 of the 45 are kept: entry 39 still carries section 39, so later lines do not
// overwrite earlier ones.
TEST(MissionSetup, EventsPastFortyAreDropped) {
    SetupWorld w;
    std::string body = "MissionData {\r\n";
    for (int i = 0; i < 45; ++i) body += "AddSpecialEvent(MissionStart," + std::to_string(i) + ",100)\r\n";
    w.common["M02_03.DEF"] = body + "}\r\n";
    w.start();
    mission_setup_battle("M02_03");
    EXPECT_EQ(battle_event_count, 40);
    EXPECT_EQ(+battle_events[39].section, 39);
}

TEST(MissionSetup, MissingFileGivesAnEmptyBattle) {
    SetupWorld w;
    w.start();
    // Leftovers of an earlier battle, which the setup has to clear even though it finds no mission
    // file.
    battle_units[60].slot_id = 61;
    battle_event_count = 5;
    mission_setup_battle("M02_77");
    EXPECT_EQ(+battle_units[60].slot_id, 0);
    EXPECT_EQ(battle_event_count, 0);
    EXPECT_EQ(mission_objective_count, 0);
    EXPECT_NE(w.error_log().find("M02_77.DEF"), std::string::npos);
}

// The text "none" gives an empty description. A missing text or a missing mission file gives
// MSG0020 and a log entry; a random mission gives MSG0020 without one.
TEST(MissionText, DescriptionAndItsFallbacks) {
    ScriptWorld w;
    w.common["M02_01.DEF"] = lines({"MissionParameters {", "MissionText(T02_01)", "}"});
    w.common["M02_02.DEF"] = lines({"MissionParameters {", "MissionText(none)", "}"});
    w.common["M02_03.DEF"] = lines({"MissionParameters {", "MissionText(T02_GONE)", "}"});
    // Not read: a random mission has no file of its own.
    w.common["R0203.DEF"] = lines({"MissionParameters {", "MissionText(T02_01)", "}"});
    w.texts["T02_01"] = "Hold the ford.";
    w.texts["MSG0020"] = "No description.";
    w.start();
    char out[400];
    mission_load_text(out, "M02_01", -1, sizeof out);
    EXPECT_STREQ(out, "Hold the ford.");
    mission_load_text(out, "M02_02", -1, sizeof out);
    EXPECT_STREQ(out, "");
    mission_load_text(out, "M02_03", -1, sizeof out);
    EXPECT_STREQ(out, "No description.");
    const std::string logged = w.error_log();
    EXPECT_NE(logged.find("T02_GONE"), std::string::npos) << "a text the file names is missing";
    mission_load_text(out, "M02_09", -1, sizeof out);
    EXPECT_STREQ(out, "No description.");
    EXPECT_NE(w.error_log().find("M02_09.DEF"), std::string::npos) << "a mission file is missing";
    // A random mission never has a file: the common description, and nothing logged.
    const std::string before = w.error_log();
    mission_load_text(out, "R0203", -1, sizeof out);
    EXPECT_STREQ(out, "No description.");
    EXPECT_EQ(w.error_log(), before);
}

} // namespace
