/*
 * Short level scripts are put into a ScriptWorld and read by level_load, and the tests then look
 * at the global tables it fills: campaign_level, army_units, commanders, level_events and the
 * research items. The files go in before start(), while values a test presets in those tables are
 * set after it and before the load. level_read_event later reads one event's section for its full
 * actions, and level_reread_territory_mission reads a territory's mission again. Where a result is
 * random, the generator is seeded just before the load, or only the range is checked.
 */
#include "gamedata/scripts/level.h"

#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

using tvtest::lines;
using tvtest::ScriptWorld;
using tvtest::ssd;

namespace {

// A level with territories 0 and 3, timed missions, and the lines given.
std::string level_file(const std::string& init_extra, const std::string& rest = "") {
    // init_extra lands inside LevelInit, and rest follows the last mission as sections of its own.
    // Mission M02_01 on territory 0 uses Time, M02_02 on territory 3 uses AbsTime, so one load
    // shows both.
    return lines({"LevelInit {", "Start(0)", "Territory(0,M02_01,MAPA,MUS1)", "Territory(3,M02_02,MAPB,MUS2)",
                  "End(3)", init_extra, "}", "Mission(M02_01) {", "Time(7)", "}", "Mission(M02_02) {",
                  "AbsTime(4,6)", "FrequencyOfRandomAttacks(15,3)", "}"}) +
           rest;
}

TEST(LevelLoad, TerritoriesTimingAndNeighbours) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] = level_file("DefineStrategicPoints(3,200,15)");
    // Pairs of a territory and its mask: 8 is bit 3 and 1 is bit 0, one border between 0 and 3
    // given from both sides.
    w.common["LEVEL_02.SSD"] = ssd({{0, 8}, {3, 1}});
    w.start();
    campaign_level.turn = 17;
    int32_t len = level_load(2, &campaign_level);
    // A successful load returns the length of the level file in bytes, which is why other tests
    // only ask for more than 0.
    EXPECT_EQ(len, static_cast<int32_t>(w.common["LEVEL_02.DEF"].size()));
    const CampaignLevel& l = campaign_level;
    EXPECT_EQ(+l.level, 2);
    EXPECT_EQ(+l.turn, 17); // the reader keeps the counter; a new game clears it
    EXPECT_EQ(+l.end_territory, 3);
    EXPECT_EQ(+l.territories[0].flags, TERRITORY_VISIBLE | TERRITORY_HELD);
    EXPECT_STREQ(l.territories[3].mission, "M02_02");
    EXPECT_STREQ(l.territories[3].map, "MAPB");
    EXPECT_STREQ(l.territories[3].music, "MUS2");
    EXPECT_EQ(+l.territories[0].time, 7);
    // No seed is set here, so only the bounds of AbsTime(4,6) can be checked. Both ends belong to
    // the range.
    EXPECT_GE(+l.territories[3].time, 4);
    EXPECT_LE(+l.territories[3].time, 6);
    // AbsTime sets TERRITORY_TIME_RUNS at once. Territory 0, which has a plain Time line, does not
    // carry that flag after the load.
    EXPECT_EQ(+l.territories[3].flags, TERRITORY_TIME_RUNS);
    EXPECT_EQ(+l.territories[3].attack_step, 15);
    EXPECT_EQ(+l.territories[3].attack_grace, 3);
    // Territory 1 is not in the file and shows the values of an unused entry: no time, and a grace
    // of 10000.
    EXPECT_EQ(+l.territories[1].time, -1);
    EXPECT_EQ(+l.territories[1].attack_grace, 10000);
    EXPECT_EQ(+l.territories[3].reserve, 200);
    EXPECT_EQ(+l.territories[3].production, 15);
    EXPECT_EQ(+l.territories[0].neighbours, 8);
    EXPECT_EQ(+l.territories[3].neighbours, 1);
    level_start_new_game(&campaign_level);
    EXPECT_EQ(+campaign_level.turn, 0);
}

TEST(LevelLoad, TimeRangeDrawsOncePerLine) {
    // Time(3, 5) is 3 + a draw of 3. The generator steps these states to 0x99991234,
    // 0x7FFF1234 and 0xAAAB1234, whose high halves 39321, 32767 and 43691 leave 0, 1 and 2
    // divided by 3.
    struct Case {
        uint32_t seed, stepped;
        int32_t time;
    };
    const Case cases[] = {
        {0x561AC9CBu, 0x99991234u, 3}, {0x8980C9CBu, 0x7FFF1234u, 4}, {0x5E2CC9CBu, 0xAAAB1234u, 5}};
    for (const Case& c : cases) {
        ScriptWorld w;
        w.common["LEVEL_02.DEF"] =
            lines({"LevelInit {", "Territory(0,M1,MAP,MUS)", "}", "Mission(M1) {", "Time(3,5)", "}"});
        w.start();
        // Seeded after start(), so that the one draw measured is the one made by the Time line.
        rng_set_state(c.seed);
        ASSERT_GT(level_load(2, &campaign_level), 0);
        EXPECT_EQ(+campaign_level.territories[0].time, c.time) << std::hex << c.seed;
        // The state afterwards counts the draws: a second one would have stepped it past this
        // value.
        EXPECT_EQ(rng_get_state(), c.stepped) << "one draw, seed " << std::hex << c.seed;
    }
}

TEST(LevelLoad, MissingFilesKeepWhatTheyMust) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] = level_file("");
    w.common["LEVEL_02.SSD"] = ssd({{0, 6}});
    w.common["LEVEL_03.DEF"] = level_file("");
    w.common["LEVEL_04.DEF"] = lines({"Mission(X) {", "}"});
    w.start();
    ASSERT_GT(level_load(2, &campaign_level), 0);
    // No LEVEL_03.SSD: the masks of the last read stay, and the miss is logged.
    ASSERT_GT(level_load(3, &campaign_level), 0);
    // 6 comes from LEVEL_02.SSD, read by the load before.
    EXPECT_EQ(+campaign_level.territories[0].neighbours, 6);
    EXPECT_NE(w.error_log().find("LEVEL_03.SSD"), std::string::npos);
    // A missing level file leaves the record untouched and is logged.
    CampaignLevel before = campaign_level;
    EXPECT_EQ(level_load(9, &campaign_level), -1);
    EXPECT_EQ(std::memcmp(&before, &campaign_level, sizeof before), 0);
    EXPECT_NE(w.error_log().find("LEVEL_09.DEF"), std::string::npos);
    // LEVEL_04.DEF exists but has no LevelInit section, and it gives the same -1 as a missing
    // file.
    EXPECT_EQ(level_load(4, &campaign_level), -1); // no LevelInit
}

TEST(LevelLoad, AddUnitToPlayer) {
    struct Case {
        const char* line;
        int preset_active;    // active units before the line
        uint16_t slot0_flags; // flags of slot 0 before the line
        int want_slot;        // -1: ignored
        int want_strength;
        const char* want_name;
    };
    // The arguments are type, level, strength in percent and name. With a full strength of 10, 50
    // gives 5, and 0 still gives 1. A dash gives the name "Type 5". The last case asks for a type
    // that does not exist.
    const Case cases[] = {
        {"AddUnitToPlayer(5,2,0,Scout)", 0, 0, 0, 1, "Scout"},
        {"AddUnitToPlayer(5,1,50,-)", 0, 0, 0, 5, "Type 5"},
        {"AddUnitToPlayer(5,1,100,Late)", 32, 0, -1, 0, ""},
        {"AddUnitToPlayer(5,1,100,Next)", 0, ARMY_EVENT_GRANTED, 1, 10, "Next"},
        {"AddUnitToPlayer(95,1,100,Bad)", 0, 0, -1, 0, ""},
    };
    for (const Case& c : cases) {
        ScriptWorld w;
        w.common["LEVEL_02.DEF"] = lines({"LevelInit {", c.line, "}"});
        w.start();
        // The 32 presets start at slot 10, so slots 0 and 1 stay free. The line is then refused
        // for the number of active units and not for want of a free first slot.
        for (int i = 0; i < c.preset_active; ++i) army_units[10 + i].flags = ARMY_ACTIVE;
        army_units[0].flags = c.slot0_flags;
        ASSERT_GT(level_load(2, &campaign_level), 0);
        if (c.want_slot < 0) {
            // After a refusal slot 0 keeps what the case put there, and slot 1 stays 0.
            for (int i = 0; i < 2; ++i) EXPECT_EQ(+army_units[i].flags, c.slot0_flags * (i == 0)) << c.line;
            continue;
        }
        // A slot marked ARMY_EVENT_GRANTED counts as taken even though it is not active, so the
        // unit goes to slot 1.
        const ArmyUnit& u = army_units[c.want_slot];
        EXPECT_EQ(+u.flags, ARMY_ACTIVE) << c.line;
        EXPECT_EQ(+u.type, 5) << c.line;
        EXPECT_EQ(+u.strength, c.want_strength) << c.line;
        EXPECT_EQ(+u.strength_max, 10) << c.line;
        EXPECT_STREQ(u.name, c.want_name) << c.line;
        EXPECT_EQ(+u.position, -1) << c.line;
    }
}

TEST(LevelLoad, AddUnitToPlayerRollsExperienceForTheLevel) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] = lines({"LevelInit {", "AddUnitToPlayer(5,3,100,Vet)", "}"});
    w.start();
    // The expected value is rolled first from the same seed. Seeding again lets the load draw the
    // same numbers, so the test needs no fixed experience figure.
    rng_set_state(777);
    int32_t want = stats_roll_experience(unit_types[5], 3, 1);
    rng_set_state(777);
    ASSERT_GT(level_load(2, &campaign_level), 0);
    // Levels in the script count from 1 and ranks from 0, so level 3 is stored as 2.
    EXPECT_EQ(+army_units[0].rank, 2);
    EXPECT_EQ(+army_units[0].experience, want);
}

TEST(LevelLoad, AddCommanderDrawsWithinTheRankBand) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] = lines({"LevelInit {", "AddCommanderToPlayer(Kapitan,Oren Vell)", "}"});
    w.start();
    // Set after start(), so that the sum below rests on known numbers. Kapitan is rank 2, and the
    // band reaches a quarter of the way to rank 3.
    rank_records[2].officer_experience = 100;
    rank_records[3].officer_experience = 140;
    // 100 + a draw of (140 - 100) / 4 = 10; the seed steps to 0x66672222: 26215 mod 10 = 5.
    rng_set_state(0x221C62B9u);
    ASSERT_GT(level_load(2, &campaign_level), 0);
    EXPECT_EQ(+commanders[0].flags, COMMANDER_EXISTS);
    EXPECT_EQ(+commanders[0].rank, 2);
    EXPECT_EQ(+commanders[0].experience, 105);
    EXPECT_EQ(rng_get_state(), 0x66672222u) << "one draw";
    EXPECT_STREQ(commanders[0].name, "Oren Vell");
    // -1 in both fields: a new commander has no command slot and no unit yet.
    EXPECT_EQ(+commanders[0].command_slot, -1);
    EXPECT_EQ(+commanders[0].unit, -1);
}

TEST(LevelLoad, EventsFromTheirSections) {
    ScriptWorld w;
    // The sections stand out of order and each is filed under its own number. Event 40 lies past
    // the table.
    w.common["LEVEL_02.DEF"] = level_file(
        "", lines({"Event(7) {", "AbsTime(4)", "EventText(EV07)", "}", "Event(2) {", "Time(9)",
                   "WaitForTerritories(1,3)", "WaitForResearch(4)", "Army(3,4)", "ChangeMission(3,M02_05)",
                   "}", "Event(40) {", "AbsTime(1)", "}", "Event(3) {", "WaitForTerritories(17,0,16)",
                   "AddUnitToPlayer(1,1,100,-)", "AddCommanderToPlayer(Major,X)", "}"}));
    w.start();
    ASSERT_GT(level_load(2, &campaign_level), 0);
    EXPECT_EQ(+level_events[7].countdown, 4);
    EXPECT_EQ(+level_events[7].flags, 5);
    EXPECT_EQ(+level_events[2].countdown, 9);
    // The load notes only that the event has such lines. Their contents are read later by
    // level_read_event.
    EXPECT_EQ(+level_events[2].flags, EVENT_HAS_ARMY | EVENT_HAS_CHANGE_MISSION);
    // Bit 0 is territory 1: territories 1 and 3 give 1 + 4 = 5.
    EXPECT_EQ(+level_events[2].wait_territories, 5);
    EXPECT_EQ(+level_events[2].wait_flags, EVENT_WAITS_FOR_RESEARCH);
    // Territory 16 is the last the 16-bit mask holds; 17 and 0 are logged and dropped.
    EXPECT_EQ(+level_events[3].wait_territories, 0x8000);
    EXPECT_EQ(+level_events[3].flags, EVENT_HAS_UNITS | EVENT_HAS_COMMANDERS);
    EXPECT_NE(w.error_log().find("Event(40)"), std::string::npos);
    EXPECT_NE(w.error_log().find("territory 17"), std::string::npos);
}

TEST(LevelLoad, OutOfRangeNumbersAreIgnoredAndLogged) {
    ScriptWorld w;
    std::string many = "AttackUnits(";
    // 25 numbers for a list that holds 20. The last one kept is 19, and the other five are logged
    // as one count.
    for (int i = 0; i < 25; ++i) many += std::to_string(i) + (i < 24 ? "," : ")");
    w.common["LEVEL_02.DEF"] = lines({"LevelInit {", "Start(32)", "Start(-1)", "Territory(40,M,MAP,MUS)",
                                      "End(99)", "SetSpecialTerritory(33)", "DefineStrategicPoints(32,1,1)",
                                      many, "SetResearchFlag(7,250)", "}"});
    w.start();
    // With group 2 the item's data is the number of a unit type, so setting the flag of item 7
    // must also open type 12.
    research_items[7].group = 2;
    research_items[7].data = 12;
    // A preset that End(99) must leave alone.
    campaign_level.end_territory = 5;
    ASSERT_GT(level_load(2, &campaign_level), 0);
    EXPECT_EQ(+campaign_level.end_territory, 5);
    EXPECT_EQ(+campaign_level.attack_unit_count, 20);
    EXPECT_EQ(+campaign_level.attack_units[19], 19);
    EXPECT_EQ(+research_items[7].flags, 3);
    EXPECT_EQ(unit_type_availability[12], 3);
    std::string log = w.error_log();
    for (const char* s : {"territory 32", "territory -1", "territory 40", "territory 99", "territory 33",
                          "research item 250", "5 entries past"})
        EXPECT_NE(log.find(s), std::string::npos) << s;
}

TEST(LevelEvents, ReadEventActions) {
    ScriptWorld w;
    w.common["LEVEL_02.DEF"] = level_file(
        "", lines({"Event(5) {", "EventText(EV05)", "ChangeMission(3,M02_07)", "Army(1,2,91)",
                   "AddUnitToPlayer(4,2,50,-)", "AddCommanderToPlayer(Major,Ilsa Brand)", "RunEvents(6,41)",
                   "SetResearchFlag(3)", "WaitForResearch(8)", "SetPlayersTerritory(2,32)",
                   "PlayDeltaAnimation(VID1)", "PlayCANAnimation(VID2)", "}"}));
    w.start();
    ASSERT_GT(level_load(2, &campaign_level), 0);
    // Reads the section of event 5 again, this time for its full contents, into the shared
    // event_action.
    level_read_event(5, event_action_ptr);
    const LevelEventAction& a = event_action;
    EXPECT_STREQ(a.text, "EV05");
    EXPECT_EQ(+a.change_territory, 3);
    EXPECT_STREQ(a.change_mission, "M02_07");
    // Type 91 does not exist and is left out, so two of the three remain.
    ASSERT_EQ(+a.army_count, 2);
    EXPECT_EQ(+a.army[1], 2);
    ASSERT_EQ(+a.unit_count, 1);
    EXPECT_EQ(+a.units[0].type, 4);
    // Level 2 is stored as 1, counted from 0. Half of the full strength of 10 is 5.
    EXPECT_EQ(+a.units[0].level, 1);
    EXPECT_EQ(+a.units[0].strength, 5);
    EXPECT_STREQ(a.units[0].name, "Type 4");
    ASSERT_EQ(+a.commander_count, 1);
    EXPECT_EQ(+a.commanders[0].rank, 3);
    EXPECT_STREQ(a.commanders[0].name, "Ilsa Brand");
    EXPECT_EQ(+a.run_events.count, 1); // 41 is past the event table
    EXPECT_EQ(+a.research_flags.items[0], 3);
    EXPECT_EQ(+a.wait_research.items[0], 8);
    // Territory 32 is past the table and is dropped.
    EXPECT_EQ(+a.players_territories.count, 1);
    EXPECT_STREQ(a.delta_video, "VID1");
    EXPECT_STREQ(a.can_video, "VID2");
    // A missing section gives the empty record.
    level_read_event(9, event_action_ptr);
    // The record still held event 5's actions, so these values show that it is cleared. No change
    // is -1 because 0 is a real territory.
    EXPECT_EQ(+event_action.change_territory, -1);
    EXPECT_EQ(+event_action.army_count, 0);
    EXPECT_STREQ(event_action.text, "");
}

TEST(LevelEvents, ArmyListStopsAtFifty) {
    ScriptWorld w;
    std::string a = "Army(", b = "Army(";
    for (int i = 0; i < 30; ++i) a += std::string(i ? "," : "") + "1";
    for (int i = 0; i < 30; ++i) b += std::string(i ? "," : "") + "2";
    w.common["LEVEL_02.DEF"] = level_file("", lines({"Event(1) {", a + ")", b + ")", "}"}));
    w.start();
    ASSERT_GT(level_load(2, &campaign_level), 0);
    level_read_event(1, &event_action);
    // The two lines add up: 30 ones, then 20 of the 30 twos until the list is full. The last entry
    // is therefore a 2.
    EXPECT_EQ(+event_action.army_count, 50);
    EXPECT_EQ(+event_action.army[49], 2);
}

TEST(LevelEvents, FollowUpMissionTakesTimeButNotAbsTime) {
    ScriptWorld w;
    // Neither mission is on a territory when the level loads. They have only their sections, as a
    // follow-up mission would.
    w.common["LEVEL_02.DEF"] =
        level_file("", lines({"Mission(M02_09) {", "AbsTime(3)", "}", "Mission(M02_10) {", "Time(2,2)",
                              "FrequencyOfRandomAttacks(5,8)", "}"}));
    w.start();
    ASSERT_GT(level_load(2, &campaign_level), 0);
    Territory& t = campaign_level.territories[0];
    // Puts the follow-up in by hand. Territory 0 still has the time 7 from its first mission, so
    // the -1 below shows that the old time is cleared.
    std::strcpy(t.mission, "M02_09");
    t.flags = TERRITORY_HELD;
    level_reread_territory_mission(0);
    EXPECT_EQ(+t.time, -1);
    // AbsTime is passed over here, so it does not start the clock either.
    EXPECT_EQ(+t.flags, TERRITORY_HELD);
    std::strcpy(t.mission, "M02_10");
    level_reread_territory_mission(0);
    // Time(2,2) is a range of a single value, which makes the result certain without a seed.
    EXPECT_EQ(+t.time, 2);
    EXPECT_EQ(+t.attack_step, 5);
    EXPECT_EQ(+t.attack_grace, 8);
    level_reread_territory_mission(32); // outside the table: logged, nothing written
    EXPECT_NE(w.error_log().find("territory 32"), std::string::npos);
}

} // namespace
