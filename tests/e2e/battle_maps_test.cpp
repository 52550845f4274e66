// The bundled battle maps through the program flow: every mission's map loads in
// the battle, and a lost mission's map and mission states are there at the next visit.
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"

#include <algorithm>
#include <cstring>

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

// After the menu's continue: the big map faded in.
constexpr int BIG_MAP_AFTER_CONTINUE_MS = 5000;
// An end of turn's first box takes a key by then.
constexpr int BOX_READY_MS = 2000;
// The defence list's first unit row (below the headings, All, None and a blank row).
constexpr tvtest::MenuPoint FIRST_UNIT_ROW = {460, 77};

enum : size_t { AT_EVENT_FLAGS = e2e::AT_EVENTS + 4 }; // + 8 n: event n's flags

// The enemy attacks at the next end of turn: event 1 (its army of three) falls due,
// and the home camp, the only territory held, is the one attacked. The campaign
// writes the attacker's army as the state of the home camp's random mission.
e2e::Campaign home_camp_attacked() {
    e2e::Campaign c = e2e::new_campaign_state();
    int32_t due = 0;
    std::memcpy(&c.b[e2e::AT_EVENTS + 8 * 1], &due, 4);
    c.b[AT_EVENT_FLAGS + 8 * 1] = 0x07; // armed, an army and a text
    int16_t none = -1;
    std::memcpy(&c.b[e2e::AT_PLAYER + 8], &none, 2); // no research chosen: no research box
    return c;
}

// The campaign continued, the turn ended, the attack's box closed and the home camp
// defended by the list's first unit.
tvtest::MenuScript defend_home_camp() {
    tvtest::MenuScript m(false);
    m.continue_game().wait(BIG_MAP_AFTER_CONTINUE_MS).move(tvtest::BIGMAP_RESTING);
    m.key("ENTER").wait(BOX_READY_MS).key("SPACE");
    m.click(FIRST_UNIT_ROW).move(tvtest::BIGMAP_RESTING).click(tvtest::BIGMAP_START);
    return m;
}

TEST(BattleMaps, EveryBundledMissionLoadsItsMapWithoutAnError) {
    // Each mission on a territory of a new campaign that borders a held one: the
    // territory itself, or one held beside it in the state the run continues; the
    // random mission on the held home camp, which the enemy attacks.
    struct Case {
        const char* mission;
        const char* map;
        int territory; // 0: tutorial 1 from the menu
        int held;      // held too, 0 none
    } cases[] = {
        {"R0201", "ASHFORD", 1, 0},    {"M02_01", "ASHFORD", 2, 0},  {"M02_02", "MILLROAD", 3, 0},
        {"M02_02B", "MILLROAD", 3, 0}, {"M02_03", "SIGNAL", 4, 2},   {"M02_04", "HARROW", 5, 2},
        {"M02_09", "HARROW", 5, 2},    {"M02_05", "REEDMERE", 6, 3}, {"M02_06", "MILLROAD", 7, 4},
        {"M02_07", "SIGNAL", 8, 6},    {"M02_08", "GREYKEEP", 9, 7}, {"TUT01", "ASHFORD", 0, 0},
    };
    for (const Case& k : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.install_unit_library();
        if (k.territory == 0) {
            g.script = keep_pressing_enter(tvtest::MenuScript(true).tutorial(1));
        } else if (k.mission[0] == 'R') {
            // A random mission is fought against the army that attacked.
            g.write_work("BIG_MAP.SAV", home_camp_attacked().b);
            g.script = keep_pressing_enter(defend_home_camp());
        } else {
            e2e::Campaign c = e2e::new_campaign_state();
            ASSERT_EQ(c.b[e2e::AT_LEVEL], 2) << "a new campaign's state";
            if (k.held) c.held(k.held);
            c.mission(k.territory, k.mission);
            g.write_work("BIG_MAP.SAV", c.b);
            tvtest::MenuScript m(false);
            m.continue_game().wait(BIG_MAP_AFTER_CONTINUE_MS).attack(k.territory);
            g.script = keep_pressing_enter(m);
        }
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << k.mission << r.out;
        std::vector<std::string> t = battle_lines(g);
        const std::string result = std::string("battle ") + k.mission + " 2";
        auto played = std::find(t.begin(), t.end(), result);
        ASSERT_NE(played, t.end()) << k.mission << ": the battle plays until the program ends";
        ASSERT_NE(played, t.begin()) << k.mission;
        EXPECT_EQ((played - 1)->rfind(std::string("map ") + k.map + " ", 0), 0u)
            << k.mission << ": " << *(played - 1);
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << k.mission << ": " << g.dir.read("TARNVALE.ERR");
        EXPECT_FALSE(g.dir.exists(g.work(std::string(k.map) + ".MAP"))) << k.mission << ": not finished";
        // Only the attacker's army is kept as a mission state.
        EXPECT_EQ(g.dir.exists(g.work(std::string(k.mission) + ".MIS")), k.mission[0] == 'R') << k.mission;
    }
}

TEST(BattleMaps, ARandomMissionStartsWithTheAttackersArmyAndIsNotWonAtOnce) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    g.write_work("BIG_MAP.SAV", home_camp_attacked().b);
    g.script = keep_pressing_enter(defend_home_camp());
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    // The mission's state holds the event's army: types 15, 15 and 17.
    std::vector<uint8_t> mis;
    ASSERT_TRUE(g.read_work("R0201.MIS", mis, 40000));
    ASSERT_GE(mis.size(), 4u);
    ASSERT_EQ(mis[2] | mis[3] << 8, 3);
    std::vector<int> types;
    for (size_t at = 4, i = 0; i < 3 && at + 6 < mis.size(); ++i) {
        types.push_back(mis[at]);
        at += 6;
        while (at < mis.size() && mis[at]) ++at;
        ++at;
    }
    EXPECT_EQ(types, (std::vector<int>{15, 15, 17}));
    // The army enters the map from its group entry cells at the set-up: no objective is
    // met, and the battle waits for its deployment until the program ends and stores it.
    EXPECT_EQ(battle_lines(g),
              (std::vector<std::string>{"map ASHFORD 40x80 units 0 mission-state", "battle R0201 2"}));
    EXPECT_TRUE(g.dir.exists(g.work("MAP.CNT"))) << "the battle stored to go on with";
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(BattleMaps, ALostMissionsStatesAreAppliedAtTheNextVisit) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    // The first visit: deployed, then lost by the retreat button; Enter then closes
    // the result screens and whatever the second visit shows before its deployment.
    int chosen = 0;
    Timeline t = tvtest::new_game_chosen(&chosen);
    const int deploy_at = tvtest::enter_mission(t, chosen, tvtest::FIRST_MISSION_TERRITORY);
    tvtest::WarMapPoints points;
    const int lost = retreat(t, tvtest::deploy(t, deploy_at, "M02_01", FIRST_UNITS, points));
    // The result screens, then on the big map Enter ends the turn (a mission a turn)
    // and the turn's boxes are closed.
    for (int ms = lost; ms < lost + 2000; ms += 500) t.key(ms, "ENTER");
    t.key(lost + 3000, "ENTER");
    for (int ms = lost + 4500; ms < lost + 8000; ms += 500) t.key(ms, "SPACE");
    const int again = tvtest::attack_territory(t, lost + 8500, 2);
    for (int ms = again + 1000; ms < again + 30000; ms += 500) t.key(ms, "ENTER");
    t.at(again + 31000, "quit");
    GameResult r = e2e::run_script(g, t);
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
        g.install_unit_library();
        int chosen = 0;
        Timeline t = tvtest::new_game_chosen(&chosen);
        const int deploy_at = tvtest::enter_mission(t, chosen, c.territory);
        tvtest::WarMapPoints points;
        const int lost = retreat(t, tvtest::deploy(t, deploy_at, c.mission, FIRST_UNITS, points));
        t.key(lost, "ENTER");
        t.key(lost + 7000, "ENTER");
        t.at(lost + 15000, "quit");
        GameResult r = e2e::run_script(g, t);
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
