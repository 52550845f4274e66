// The bundled campaign level 2 and tutorial 1, read from the built CD tree.
#include "battle/state/map_file.h"
#include "gamedata/scripts/dumps.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/scripts/scripts.h"

#include "tests/support/script_fixture.h"
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using tvtest::ScriptWorld;

namespace {

// Copies the two archives of the built CD into the test's own folder and starts the program on
// them without a screen, so the tests read the real data and write only to the copy.
struct Bundled : ScriptWorld {
    Bundled() {
        for (const char* a : {"COMMON", "TEXTS"}) {
            std::ifstream f(tvtest::BUNDLED_CD + "/DATA/" + a + ".FS", std::ios::binary);
            std::stringstream s;
            s << f.rdbuf();
            cd[a] = s.str();
        }
        // Comes before the writes, so that no archive left open by earlier work stands for the
        // files about to be put in place.
        archive_close_current();
        dir.write("DATA/COMMON.FS", cd["COMMON"]);
        dir.write("DATA/TEXTS.FS", cd["TEXTS"]);
        // The archives must be in place by now, and the unit types and ranks loaded before any
        // level, since a level's army units and commanders are built from them.
        tvtest::start_headless(dir.path());
        save_create_directories();
        load_unit_types();
        def_load_ranks();
    }
    std::map<std::string, std::string> cd;
};

TEST(BundledCampaign, LevelTwoLoadsWhole) {
    Bundled b;
    ASSERT_GT(level_load(2, &campaign_level), 0);
    const CampaignLevel& l = campaign_level;
    // The unary plus hands the macro a promoted copy of the field, so a byte-sized one is printed
    // as a number and not as a character.
    EXPECT_EQ(+l.end_territory, 9);
    EXPECT_EQ(+l.territories[1].flags & TERRITORY_HELD, TERRITORY_HELD);
    EXPECT_EQ(+l.territories[1].flags & TERRITORY_SPECIAL, TERRITORY_SPECIAL) << "the home camp";
    EXPECT_EQ(+l.territories[9].flags & TERRITORY_SPECIAL, 0) << "the End territory can be attacked";
    EXPECT_EQ(l.territories[0].mission[0], 0) << "territory 0 stands for none";
    int with_missions = 0;
    for (int t = 0; t < TERRITORY_COUNT; ++t) {
        // An empty mission name marks a table entry this level does not use.
        if (!l.territories[t].mission[0]) continue;
        ++with_missions;
        // Borders are listed from both sides, and only between the level's territories.
        for (int n = 0; n < TERRITORY_COUNT; ++n)
            if ((l.territories[t].neighbours >> n) & 1) {
                // Bit n of a territory's mask is its border with territory n. If territory 1 has
                // bit 2 set, territory 2 must have bit 1 set and a mission of its own.
                EXPECT_TRUE((l.territories[n].neighbours >> t) & 1) << t << "-" << n;
                EXPECT_TRUE(l.territories[n].mission[0]) << n;
            }
    }
    EXPECT_EQ(with_missions, 9);
    int army = 0;
    for (const ArmyUnit& u : army_units) army += (u.flags & ARMY_ACTIVE) ? 1 : 0;
    EXPECT_EQ(army, 6);
    EXPECT_STREQ(army_units[1].name, "Ashford Rifles");
    EXPECT_EQ(+commanders[0].flags, COMMANDER_EXISTS);
    EXPECT_EQ(+level_events[0].flags & EVENT_ARMED, EVENT_ARMED);
    // Bits count from territory 1 here, unlike the neighbour masks: 5 is bit 4 and 7 is bit 6,
    // together 0x50.
    EXPECT_EQ(+level_events[3].wait_territories, (1u << 4) | (1u << 6)) << "territories 5 and 7";
    EXPECT_EQ(b.error_log(), "");
}

TEST(BundledCampaign, EveryMissionReadsAndSetsUpItsBattle) {
    Bundled b;
    ASSERT_GT(level_load(2, &campaign_level), 0);
    // Ten names against the nine territories counted above, so at least one mission is not on the
    // map when the level begins.
    for (const char* name : {"M02_01", "M02_02", "M02_02B", "M02_03", "M02_04", "M02_05", "M02_06", "M02_07",
                             "M02_08", "M02_09"}) {
        MissionRecord r;
        EXPECT_EQ(mission_read_record(1, name, &r, &campaign_level), 1) << name;
        EXPECT_STRNE(r.start_text, "none") << name;
        char map[13] = "";
        mission_map_name(name, map);
        // Every mission's cells lie on a map of the bundle: set it up on one of that size.
        int32_t width = 0, height = 0;
        // Both sizes start at 0, so a map that cannot be read stops the test at the next line,
        // before a battle is set up on it.
        map_read_size((std::string(map) + ".DTA").c_str(), &width, &height);
        ASSERT_GT(width, 0) << name << " names the map " << map;
        b.map(width, height);
        mission_setup_battle(name);
        EXPECT_GE(mission_objective_count, 1) << name;
        int units = 0;
        // Slots from BATTLE_SIDE_SPLIT up are the enemy's, and a slot with id 0 is empty.
        for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) units += battle_units[s].slot_id ? 1 : 0;
        EXPECT_GE(units, 1) << name << ": Ashford's ambush has a lone picket, the others more";
        char text[2000];
        mission_load_text(text, name, 354, sizeof text);
        EXPECT_GT(std::strlen(text), 20u) << name;
    }
    // Checked once, after the loop: a complaint logged by any of the ten missions fails the test.
    EXPECT_EQ(b.error_log(), "");
}

TEST(BundledCampaign, TutorialOne) {
    Bundled b;
    MissionRecord r;
    // Unlike the missions above, the tutorial's record is read with no level loaded first.
    ASSERT_EQ(mission_read_record(1, "TUT01", &r, &campaign_level), 1);
    EXPECT_STREQ(r.tutorial_file, "TUTOR01.DEF");
    TutorialCommand c;
    // The last argument is the number of the step wanted. The same record is filled again by the
    // reads below, so each step is checked before the next is read.
    tutorial_read_command(&c, r.tutorial_file, 0);
    EXPECT_EQ(+c.kind, TUTORIAL_WAIT_FOR_INPUT);
    EXPECT_EQ(+c.key_count, 1); // lmb: the left button
    tutorial_read_command(&c, r.tutorial_file, 6);
    EXPECT_EQ(+c.kind, TUTORIAL_WAIT_FOR_INPUT);
    EXPECT_TRUE(tutorial_key_matches(c, 'C')) << "the file's lower-case c meets the key as read";
    tutorial_read_command(&c, r.tutorial_file, 7);
    EXPECT_EQ(+c.kind, TUTORIAL_END);
}

TEST(BundledCampaign, MissionReports) {
    Bundled b;
    // The dump is read back from the test's folder. The searches include the CR LF pairs, so they
    // also pin the line ends and the order of heading and text.
    ASSERT_EQ(dump_mission_reports(), 0);
    std::string list = b.dir.read("MISSIONS.TXT"); // DOS names are upper case
    EXPECT_NE(list.find("--->   Level: 2, Mission: M02_01\r\n"), std::string::npos);
    // Units of one type are gathered into a single line with their number in front.
    EXPECT_NE(list.find("Enemy units in the mission:\r\n\t3x Dusk Fusiliers"), std::string::npos);
    EXPECT_NE(list.find("\r\nMission objectives:\r\nDestroy the picket at the ford\r\n"), std::string::npos);
    EXPECT_NE(list.find("---- Briefing ----------------------------------\r\nAshford Crossing"),
              std::string::npos);
    EXPECT_NE(list.find("---- Mission end - BAD -------------------------\r\nWe were thrown back"),
              std::string::npos);
    // Tutorials are left out of the report.
    EXPECT_EQ(list.find("TUT01"), std::string::npos);
    EXPECT_EQ(b.dir.read("MISSIONS.LEN"), ""); // every description fits in 9 lines
}

} // namespace
