// The bundled battle maps through the program flow: every mission's map loads in
// the battle, and a lost mission's map and mission states are there at the next visit.
#include "tests/support/game_run.h"

#include <algorithm>

using e2e::Game;
using e2e::GameResult;

namespace {

// A key pressed every half second for a minute and a half after the menu's choice:
// it answers every battle that waits for its choice.
std::string keep_pressing(const tvtest::MenuScript& menu, const char* key) {
    std::string s = menu.text();
    for (int ms = menu.now(); ms < menu.now() + 90000; ms += 500)
        s += "at " + std::to_string(ms) + "\nkey down " + key + "\nwait 50\nkey up " + key + "\n";
    return s + "wait 1000\n";
}

// A new campaign at the first difficulty, chosen in the menu after the intro.
std::string new_campaign_pressing(const char* key) {
    return keep_pressing(tvtest::MenuScript(true).new_game(1), key);
}

// The unit library as the installer leaves it on the hard disk, where the battle reads it.
void install_unit_library(const Game& g) {
    std::filesystem::copy_file(e2e::CD + "/DATA/UNITS.FSU", g.dir.file("DATA/UNITS.FSU"),
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(BattleMaps, EveryBundledMissionLoadsItsMapWithoutAnError) {
    struct Case {
        const char* mission;
        const char* map;
        bool tutorial;       // tutorial 1 from the menu, else a new campaign
        const char* screens; // TARNVALE_SCREENS: play a territory, then back to the menu
        const char* battle;  // TARNVALE_BATTLE: the battles answered before the one that plays
    } cases[] = {
        {"R0201", "ASHFORD", false, "2:1,1:0", ""},      {"M02_01", "ASHFORD", false, "2:2,1:0", ""},
        {"M02_02", "MILLROAD", false, "2:3,1:0", ""},    {"M02_02B", "MILLROAD", false, "2:3,2:3,1:0", "0"},
        {"M02_03", "SIGNAL", false, "2:4,1:0", ""},      {"M02_04", "HARROW", false, "2:5,1:0", ""},
        {"M02_09", "HARROW", false, "2:5,2:5,1:0", "1"}, {"M02_05", "REEDMERE", false, "2:6,1:0", ""},
        {"M02_06", "MILLROAD", false, "2:7,1:0", ""},    {"M02_07", "SIGNAL", false, "2:8,1:0", ""},
        {"M02_08", "GREYKEEP", false, "2:9,1:0", ""},    {"TUT01", "ASHFORD", true, "", ""},
    };
    for (const Case& k : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        install_unit_library(g);
        g.env = std::string("TARNVALE_SCREENS=") + k.screens + " TARNVALE_BATTLE=" + k.battle;
        g.script = k.tutorial ? keep_pressing(tvtest::MenuScript(true).tutorial(1), "W")
                              : new_campaign_pressing("W");
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << k.mission << r.out;
        std::vector<std::string> t = g.trace();
        auto played = std::find(t.begin(), t.end(), std::string("battle ") + k.mission + " 1");
        ASSERT_NE(played, t.end()) << k.mission;
        ASSERT_NE(played, t.begin()) << k.mission;
        EXPECT_EQ((played - 1)->rfind(std::string("map ") + k.map + " ", 0), 0u)
            << k.mission << ": " << *(played - 1);
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << k.mission << ": " << g.dir.read("TARNVALE.ERR");
        // A tutorial keeps no state; winning the level's key mission ends the campaign and its work
        // directory.
        bool kept = k.mission[0] != 'T' && std::string(k.mission) != "M02_08";
        EXPECT_EQ(g.dir.exists(g.work(std::string(k.map) + ".MAP")), kept) << k.mission;
        EXPECT_FALSE(g.dir.exists(g.work(std::string(k.mission) + ".MIS"))) << k.mission << ": a won battle";
    }
}

TEST(BattleMaps, ALostMissionsStatesAreAppliedAtTheNextVisit) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    g.env = "TARNVALE_SCREENS=2:2,2:2,1:0";
    g.script = new_campaign_pressing("L");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<std::string> t = g.trace();
    std::vector<std::string> battles;
    for (const std::string& s : t)
        if (s.rfind("map ", 0) == 0 || s.rfind("battle ", 0) == 0) battles.push_back(s);
    EXPECT_EQ(battles, (std::vector<std::string>{"map ASHFORD 40x80 units 1", "battle M02_01 0",
                                                 "map ASHFORD 40x80 units 1 map-state mission-state",
                                                 "battle M02_01 0"}));
    EXPECT_TRUE(g.dir.exists(g.work("ASHFORD.MAP")));
    EXPECT_TRUE(g.dir.exists(g.work("M02_01.MIS"))) << "a lost mission without a follow-up keeps its state";
    std::vector<uint8_t> mis;
    ASSERT_TRUE(g.read_work("M02_01.MIS", mis, 40000));
    ASSERT_GE(mis.size(), 4u);
    EXPECT_EQ(mis[2] | mis[3] << 8, 1) << "the one enemy unit of the mission";
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(BattleMaps, AMissionWithAFollowUpOnFailureKeepsNoMissionState) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    g.env = "TARNVALE_SCREENS=2:3,1:0";
    g.script = new_campaign_pressing("L");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(g.dir.exists(g.work("MILLROAD.MAP")));
    EXPECT_FALSE(g.dir.exists(g.work("M02_02.MIS"))) << "M02_02 goes on with M02_02B";
}

} // namespace
