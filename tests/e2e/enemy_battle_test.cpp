// Battles against the computer through the game program, from a new campaign in
// the menu and an attack on the big map: the army is put on the start squares by
// clicks and the start button, then Enter ends each turn; the computer plays its
// side and the player's units act only on their own (reaction fire, flight). At
// Ashford a lone picket walks down the road towards the company and is shot in the
// end (won); on the Mill Road an armoured column that sees the outpost from the
// start overruns it (lost). The scripts press Enter exactly as often as the battle
// has turns, then close the result screens: one Enter more would end the campaign's
// turn on the big map, one fewer would leave the battle unfinished, so the count is
// pinned. Each battle is played twice at once: the trace's results, the work
// directory's files and the settings file must be alike byte for byte.
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <future>
#include <map>

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;
using tvtest::Timeline;

namespace {

constexpr int UNITS = 6;      // the new campaign's army
constexpr int TURN_MS = 3000; // an Enter every 3 s of play: the computer's turn is over by then
constexpr int NEW_CAMPAIGN_MONEY = 100, NEW_CAMPAIGN_PRESTIGE = 50;

struct EnemyBattle {
    int territory;
    const char* mission;
    int turns; // the Enter presses that end the player's turns until the battle ends
};

// A new campaign to the battle of the territory: the start's movie and texts closed,
// the army deployed, Enter pressed once a turn, then twice more for the result's
// text and statistics; the end of the script then leaves the campaign on the big map.
std::string battle_script(const EnemyBattle& b) {
    int chosen = 0;
    Timeline t = tvtest::new_game_chosen(&chosen);
    const int deploy_at = tvtest::enter_mission(t, chosen, b.territory);
    tvtest::WarMapPoints points;
    int ms = tvtest::deploy(t, deploy_at, b.mission, UNITS, points);
    for (int turn = 0; turn < b.turns; ++turn, ms += TURN_MS) t.key(ms, "ENTER");
    t.key(ms + 2000, "ENTER"); // the result's text
    t.key(ms + 9000, "ENTER"); // the statistics
    t.at(ms + 17000, "quit");
    return t.text;
}

// What a run leaves: the trace's battle lines, the work directory's files and the
// settings file.
struct Outcome {
    int code = -1;
    std::string out;
    std::vector<std::string> battles;
    std::map<std::string, std::string> work;
    std::string config, errors;
};

Outcome play(const std::string& script) {
    Game g;
    g.install_unit_library();
    g.script = script;
    Outcome o;
    GameResult r = g.run();
    o.code = r.code;
    o.out = r.out;
    for (const std::string& s : g.trace())
        if (s.rfind("battle ", 0) == 0) o.battles.push_back(s);
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(g.dir.file("SAVE/WORKDIR"), ec))
        if (e.is_regular_file())
            o.work[e.path().filename().string()] = g.dir.read(g.work(e.path().filename()));
    o.config = g.config();
    if (g.dir.exists("TARNVALE.ERR")) o.errors = g.dir.read("TARNVALE.ERR");
    return o;
}

// The battle played twice at the same time; both runs must end alike.
Outcome play_twice(const EnemyBattle& b) {
    const std::string script = battle_script(b);
    auto first = std::async(std::launch::async, play, script);
    Outcome second = play(script);
    Outcome a = first.get();
    EXPECT_EQ(a.code, 0) << a.out;
    EXPECT_EQ(a.errors, "");
    EXPECT_EQ(a.battles, second.battles);
    EXPECT_EQ(a.config, second.config);
    EXPECT_NE(a.config.find("TutorialsDone(0)"), std::string::npos)
        << "the settings as the way out writes them:\n"
        << a.config;
    std::vector<std::string> names, again;
    for (const auto& [name, bytes] : a.work) names.push_back(name);
    for (const auto& [name, bytes] : second.work) again.push_back(name);
    EXPECT_EQ(names, again);
    for (const auto& [name, bytes] : a.work) {
        auto other = second.work.find(name);
        if (other == second.work.end()) continue;
        EXPECT_TRUE(bytes == other->second) << name << " differs between two runs";
    }
    return a;
}

// The campaign state the flow left in BIG_MAP.SAV.
bool read_campaign(const Outcome& o, Campaign& c) {
    auto it = o.work.find("BIG_MAP.SAV");
    if (it == o.work.end()) return false;
    std::vector<uint8_t> plain(e2e::CAMPAIGN_SIZE + 16);
    int32_t n =
        lzw_unpack(it->second.data(), uint32_t(it->second.size()), plain.data(), uint32_t(plain.size()));
    if (n != int32_t(e2e::CAMPAIGN_SIZE)) return false;
    plain.resize(size_t(n));
    c.b = plain;
    return true;
}

int16_t campaign_turn(const Campaign& c) {
    int16_t v;
    std::memcpy(&v, &c.b[e2e::AT_LEVEL + 1], 2);
    return v;
}

} // namespace

TEST(EnemyBattle, TheAshfordPicketIsShotAndTheBattleIsWon) {
    Game installed;
    REQUIRE_INSTALLED(installed);
    // The picket comes into sight in its 16th turn, as it sees the company itself, so
    // no hidden unit may fire at it; it shoots from the edge of its range, the company
    // idles and is shot at, its morale breaks and it falls back north, and in the
    // computer's 141st turn the picket is destroyed.
    const Outcome o = play_twice({2, "M02_01", 141});
    EXPECT_EQ(o.battles, std::vector<std::string>{"battle M02_01 1"});
    EXPECT_TRUE(o.work.count("ASHFORD.MAP")) << "the map keeps its state";
    EXPECT_FALSE(o.work.count("M02_01.MIS")) << "a won mission keeps none";
    Campaign c;
    ASSERT_TRUE(read_campaign(o, c));
    EXPECT_TRUE(c.is_held(2));
    EXPECT_EQ(c.money(), NEW_CAMPAIGN_MONEY + 300) << "M02_01's reward";
    EXPECT_EQ(c.prestige(), NEW_CAMPAIGN_PRESTIGE + 10);
    EXPECT_EQ(campaign_turn(c), 0) << "no Enter was left over to end the campaign's turn";
}

TEST(EnemyBattle, TheMillRoadColumnOverrunsTheOutpostAndTheBattleIsLost) {
    Game installed;
    REQUIRE_INSTALLED(installed);
    // The column drives at the outpost it sees; in the fifth turn no unit of the army
    // can act any more.
    const Outcome o = play_twice({3, "M02_02", 5});
    EXPECT_EQ(o.battles, std::vector<std::string>{"battle M02_02 0"});
    EXPECT_TRUE(o.work.count("MILLROAD.MAP"));
    EXPECT_FALSE(o.work.count("M02_02.MIS")) << "the mission goes on with M02_02B";
    Campaign c;
    ASSERT_TRUE(read_campaign(o, c));
    EXPECT_FALSE(c.is_held(3));
    EXPECT_EQ(c.mission_of(3), "M02_02B");
    EXPECT_EQ(c.money(), NEW_CAMPAIGN_MONEY) << "M02_02 has no penalty";
    EXPECT_EQ(c.prestige(), NEW_CAMPAIGN_PRESTIGE);
    EXPECT_EQ(campaign_turn(c), 0) << "no Enter was left over to end the campaign's turn";
}
