// The big map end to end on the bundled level 2: a new game's map, a territory under
// the pointer with its mission, an attack chosen with its units, and the attack's
// battle won or lost.
#include "tests/support/game_run.h"

#include <algorithm>

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;

namespace {

// After the menu's new game: the level's movie and talking head, then the map faded in.
constexpr int FRAME_AFTER_NEW_GAME_MS = 5000;
// A mission's battle answered and the big map back.
constexpr int BACK_FROM_BATTLE_MS = 8000;
// Screen points: below the map, where no quick help waits; Brackenfold (territory 2,
// beside the held Ashford); the list's All row; the start button.
constexpr tvtest::MenuPoint RESTING = {200, 288};
constexpr tvtest::MenuPoint BRACKENFOLD = {133, 97};
constexpr tvtest::MenuPoint ALL_ROW = {460, 29};
constexpr tvtest::MenuPoint START_BUTTON = {456, 453};

tvtest::MenuScript attack_brackenfold() {
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).move(RESTING).picture("new_game");
    m.move(BRACKENFOLD).wait(300).picture("hover");
    m.click(BRACKENFOLD).click(ALL_ROW).move(RESTING).wait(300).picture("attack");
    return m;
}

TEST(BigMap, ANewGamesMapAHoveredMissionAndAnAttacksUnits) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.script = attack_brackenfold().text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    // Ashford held, its neighbours hatched, Brackenfold's counter of 6 turns.
    e2e::expect_reference(g, "new_game", "bigmap_new_game.png");
    // Brackenfold outlined, its mission's text below the map.
    e2e::expect_reference(g, "hover", "bigmap_hover.png");
    // Brackenfold chosen, the army's six units and the count box at the limit of 6.
    e2e::expect_reference(g, "attack", "bigmap_attack.png");
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(BigMap, AnAttackWonHoldsTheTerritoryAndOneLostDoesNot) {
    struct Case {
        const char* battle;
        bool held;
    };
    for (const Case& k : {Case{"1", true}, Case{"0", false}}) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.env = std::string("TARNVALE_BATTLE=") + k.battle;
        tvtest::MenuScript m = attack_brackenfold();
        m.click(START_BUTTON).wait(BACK_FROM_BATTLE_MS); // the script's end closes the window
        g.script = m.text();
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << k.battle << r.out;
        std::vector<std::string> t = g.trace();
        EXPECT_NE(std::find(t.begin(), t.end(), std::string("battle M02_01 ") + k.battle), t.end())
            << k.battle;
        Campaign c;
        ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c)) << k.battle;
        EXPECT_EQ(c.is_held(2), k.held) << k.battle;
        EXPECT_TRUE(c.is_held(1)) << k.battle;
    }
}

} // namespace
