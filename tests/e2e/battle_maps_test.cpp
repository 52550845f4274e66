// The bundled battle maps through the program flow: every mission's map loads in
// the battle, and a lost mission's map and mission states are there at the next visit.
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"

#include <algorithm>

using e2e::Game;
using e2e::GameResult;
using tvtest::Timeline;

namespace {

constexpr int FIRST_UNITS = 6; // the units a new campaign sends to a mission

// Enter pressed every half second for a minute and a half after the menu's choice:
// it closes the movies, talking heads, texts and result screens on the way, and a
// deployment takes no key; the end of the script then leaves the battle stored.
std::string keep_pressing_enter(const tvtest::MenuScript& menu) {
    std::string s = menu.text();
    for (int ms = menu.now(); ms < menu.now() + 90000; ms += 500)
        s += "at " + std::to_string(ms) + "\nkey down ENTER\nwait 50\nkey up ENTER\n";
    return s + "wait 1000\n";
}

// The unit library as the installer leaves it on the hard disk, where the battle reads it.
void install_unit_library(const Game& g) {
    std::filesystem::copy_file(e2e::CD + "/DATA/UNITS.FSU", g.dir.file("DATA/UNITS.FSU"),
                               std::filesystem::copy_options::overwrite_existing);
}

// The retreat button and yes.
int retreat(Timeline& t, int ms) {
    t.click(ms, tvtest::retreat_button());
    t.key(ms + 1500, "Y");
    return ms + 3500;
}

std::vector<std::string> battle_lines(const Game& g) {
    std::vector<std::string> out;
    for (const std::string& s : g.trace())
        if (s.rfind("map ", 0) == 0 || s.rfind("battle ", 0) == 0) out.push_back(s);
    return out;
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
        g.script = keep_pressing_enter(k.tutorial ? tvtest::MenuScript(true).tutorial(1)
                                                  : tvtest::MenuScript(true).new_game(1));
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << k.mission << r.out;
        std::vector<std::string> t = battle_lines(g);
        // A random mission has no enemy on its map: it is won in the first pass.
        const bool won = k.mission[0] == 'R';
        const std::string result = std::string("battle ") + k.mission + (won ? " 1" : " 2");
        auto played = std::find(t.begin(), t.end(), result);
        ASSERT_NE(played, t.end()) << k.mission << ": the battle plays until the program ends";
        ASSERT_NE(played, t.begin()) << k.mission;
        EXPECT_EQ((played - 1)->rfind(std::string("map ") + k.map + " ", 0), 0u)
            << k.mission << ": " << *(played - 1);
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << k.mission << ": " << g.dir.read("TARNVALE.ERR");
        EXPECT_EQ(g.dir.exists(g.work(std::string(k.map) + ".MAP")), won) << k.mission << ": only a won one";
        EXPECT_FALSE(g.dir.exists(g.work(std::string(k.mission) + ".MIS"))) << k.mission;
    }
}

TEST(BattleMaps, ALostMissionsStatesAreAppliedAtTheNextVisit) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    // The first visit: deployed, then lost by the retreat button; Enter then closes
    // the result screens and whatever the second visit shows before its deployment.
    tvtest::MenuScript menu(true);
    menu.new_game(1);
    const int chosen = menu.now() - tvtest::MENU_SETTLE_MS;
    Timeline t{menu.text()};
    t.key(chosen + 2500, "ESC");    // the campaign's movie
    t.key(chosen + 5000, "ESC");    // the talking head
    t.key(chosen + 15000, "ENTER"); // the start text
    tvtest::WarMapPoints points;
    const int lost = retreat(t, tvtest::deploy(t, chosen + 16000, "M02_01", FIRST_UNITS, points));
    for (int ms = lost; ms < lost + 60000; ms += 500) t.key(ms, "ENTER");
    t.at(lost + 61000, "quit");
    g.env = "TARNVALE_SCREENS=2:2,2:2,1:0";
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    // The units that fought are not free again before the turn ends: the second visit
    // has none to deploy and is lost at once.
    EXPECT_EQ(battle_lines(g), (std::vector<std::string>{"map ASHFORD 40x80 units 1", "battle M02_01 0",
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

TEST(BattleMaps, ALostMissionKeepsItsMapAndAMissionStateWithoutAFollowUp) {
    struct Case {
        const char* screens;
        const char* mission;
        const char* map;
        bool keeps_mission; // no follow-up mission on failure
    } cases[] = {{"2:2,1:0", "M02_01", "ASHFORD", true}, {"2:3,1:0", "M02_02", "MILLROAD", false}};
    for (const Case& c : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        install_unit_library(g);
        tvtest::MenuScript menu(true);
        menu.new_game(1);
        const int chosen = menu.now() - tvtest::MENU_SETTLE_MS;
        Timeline t{menu.text()};
        t.key(chosen + 2500, "ESC"); // the campaign's movie
        if (c.keeps_mission) {
            t.key(chosen + 5000, "ESC");    // M02_01's talking head
            t.key(chosen + 15000, "ENTER"); // its start text
        } else {
            t.key(chosen + 5500, "ENTER"); // M02_02's start event text
            t.key(chosen + 7500, "ENTER"); // its start text
        }
        tvtest::WarMapPoints points;
        const int lost = retreat(t, tvtest::deploy(t, chosen + 16000, c.mission, FIRST_UNITS, points));
        t.key(lost, "ENTER");
        t.key(lost + 7000, "ENTER");
        t.at(lost + 15000, "quit");
        g.env = std::string("TARNVALE_SCREENS=") + c.screens;
        g.script = t.text;
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << c.mission << r.out;
        std::vector<std::string> lines = battle_lines(g);
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("battle ") + c.mission + " 0"),
                  lines.end())
            << c.mission;
        EXPECT_TRUE(g.dir.exists(g.work(std::string(c.map) + ".MAP"))) << c.mission;
        EXPECT_EQ(g.dir.exists(g.work(std::string(c.mission) + ".MIS")), c.keeps_mission) << c.mission;
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << c.mission << ": " << g.dir.read("TARNVALE.ERR");
    }
}

} // namespace
