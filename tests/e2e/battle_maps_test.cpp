// The bundled battle maps through the program flow: every mission's map loads in
// the battle, and a lost mission's map and mission states are there at the next visit.
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"

#include <algorithm>
#include <sstream>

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

// A new campaign's state as the game writes it: the big map of a new game, left by
// the end of the script. Played once for the test program.
const e2e::Campaign& new_campaign_state() {
    static const e2e::Campaign state = [] {
        e2e::Campaign c;
        Game g;
        if (!g.installed) return c;
        g.script = tvtest::MenuScript(true).new_game(1).wait(5000).text();
        g.run();
        g.read_campaign("BIG_MAP.SAV", c);
        return c;
    }();
    return state;
}

// After the menu's continue: the big map faded in.
constexpr int BIG_MAP_AFTER_CONTINUE_MS = 5000;

TEST(BattleMaps, EveryBundledMissionLoadsItsMapWithoutAnError) {
    // Each mission on a territory of a new campaign that borders a held one: the
    // territory itself, or one held beside it in the state the run continues.
    struct Case {
        const char* mission;
        const char* map;
        int territory; // 0: tutorial 1 from the menu
        int held;      // held too, 0 none
    } cases[] = {
        {"R0201", "ASHFORD", 1, 2},    {"M02_01", "ASHFORD", 2, 0},  {"M02_02", "MILLROAD", 3, 0},
        {"M02_02B", "MILLROAD", 3, 0}, {"M02_03", "SIGNAL", 4, 2},   {"M02_04", "HARROW", 5, 2},
        {"M02_09", "HARROW", 5, 2},    {"M02_05", "REEDMERE", 6, 3}, {"M02_06", "MILLROAD", 7, 4},
        {"M02_07", "SIGNAL", 8, 6},    {"M02_08", "GREYKEEP", 9, 7}, {"TUT01", "ASHFORD", 0, 0},
    };
    for (const Case& k : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        install_unit_library(g);
        if (k.territory == 0) {
            g.script = keep_pressing_enter(tvtest::MenuScript(true).tutorial(1));
        } else {
            e2e::Campaign c = new_campaign_state();
            ASSERT_EQ(c.b[e2e::AT_LEVEL], 2) << "a new campaign's state";
            if (k.held) c.held(k.held);
            // The home camp is held and special at the start: attacked, it is neither.
            if (k.territory == 1) c.territory(1)[0] &= uint8_t(~0x12);
            c.mission(k.territory, k.mission);
            g.write_work("BIG_MAP.SAV", c.b);
            tvtest::MenuScript m(false);
            m.continue_game().wait(BIG_MAP_AFTER_CONTINUE_MS).attack(k.territory);
            g.script = keep_pressing_enter(m);
        }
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
        // A random mission has no file: the big map notes that its description is missing,
        // and nothing else may be in the log.
        std::istringstream log(g.dir.exists("TARNVALE.ERR") ? g.dir.read("TARNVALE.ERR") : "");
        for (std::string line; std::getline(log, line);)
            EXPECT_TRUE(won && line.find(std::string(k.mission) + ".DEF missing: description") != line.npos)
                << k.mission << ": " << line;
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
    t.key(chosen + 2500, "ESC"); // the campaign's movie
    t.key(chosen + 5000, "ESC"); // the talking head
    tvtest::attack_territory(t, chosen + 6000, 2);
    t.key(chosen + 15000, "ENTER"); // the start text
    tvtest::WarMapPoints points;
    const int lost = retreat(t, tvtest::deploy(t, chosen + 16000, "M02_01", FIRST_UNITS, points));
    // The result screens, then on the big map Enter ends the turn (a mission a turn)
    // and the turn's boxes are closed.
    for (int ms = lost; ms < lost + 2000; ms += 500) t.key(ms, "ENTER");
    t.key(lost + 3000, "ENTER");
    for (int ms = lost + 4500; ms < lost + 8000; ms += 500) t.key(ms, "SPACE");
    const int again = tvtest::attack_territory(t, lost + 8500, 2);
    for (int ms = again + 1000; ms < again + 30000; ms += 500) t.key(ms, "ENTER");
    t.at(again + 31000, "quit");
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    // The second visit waits for its deployment until the end of the program stores it.
    EXPECT_EQ(battle_lines(g), (std::vector<std::string>{"map ASHFORD 40x80 units 3", "battle M02_01 0",
                                                         "map ASHFORD 40x80 units 3 map-state mission-state",
                                                         "battle M02_01 2"}));
    EXPECT_TRUE(g.dir.exists(g.work("ASHFORD.MAP")));
    EXPECT_TRUE(g.dir.exists(g.work("M02_01.MIS"))) << "a lost mission without a follow-up keeps its state";
    std::vector<uint8_t> mis;
    ASSERT_TRUE(g.read_work("M02_01.MIS", mis, 40000));
    ASSERT_GE(mis.size(), 4u);
    EXPECT_EQ(mis[2] | mis[3] << 8, 3) << "the picket and the two posts of the mission";
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(BattleMaps, ALostMissionKeepsItsMapAndAMissionStateWithoutAFollowUp) {
    struct Case {
        int territory;
        const char* mission;
        const char* map;
        bool keeps_mission; // no follow-up mission on failure
    } cases[] = {{2, "M02_01", "ASHFORD", true}, {3, "M02_02", "MILLROAD", false}};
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
            t.key(chosen + 5000, "ESC"); // the talking head
            tvtest::attack_territory(t, chosen + 6000, c.territory);
            t.key(chosen + 15000, "ENTER"); // M02_01's start text
        } else {
            const int started = tvtest::attack_territory(t, chosen + 6000, c.territory);
            t.key(started + 3000, "ENTER"); // M02_02's start event text
            t.key(started + 5000, "ENTER"); // its start text
        }
        tvtest::WarMapPoints points;
        const int lost = retreat(t, tvtest::deploy(t, chosen + 16000, c.mission, FIRST_UNITS, points));
        t.key(lost, "ENTER");
        t.key(lost + 7000, "ENTER");
        t.at(lost + 15000, "quit");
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
