// The big map end to end on the bundled level 2: a new game's map, a territory under
// the pointer with its mission, an attack chosen with its units, more units than the
// rank allows, and the attack's battle won or lost.
#include "tests/e2e/strategic_steps.h"

#include <algorithm>
#include <cstring>

using e2e::Campaign;
using e2e::FRAME_AFTER_NEW_GAME_MS;
using e2e::Game;
using e2e::GameResult;

namespace {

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
    e2e::run_cleanly(g, attack_brackenfold());
    // Ashford held, its neighbours hatched, Brackenfold's counter of 6 turns.
    e2e::expect_reference(g, "new_game", "bigmap_new_game.png");
    // Brackenfold outlined, its mission's text below the map.
    e2e::expect_reference(g, "hover", "bigmap_hover.png");
    // Brackenfold chosen, the army's six units and the count box at the limit of 6.
    e2e::expect_reference(g, "attack", "bigmap_attack.png");
}

TEST(BigMap, OneUnitOverTheRanksLimitShowsTheOverLimitBoxAndStartStaysOff) {
    Game g;
    REQUIRE_INSTALLED(g);
    // A new game's six units at rank 1, which takes five on a mission; the prestige
    // that rank needs and no more, so the map does not promote the player on entry.
    Campaign c;
    ASSERT_TRUE(e2e::new_campaign(g, c));
    uint16_t rank = 1;
    int32_t prestige = 20;
    std::memcpy(&c.b[e2e::AT_PLAYER + 2], &rank, 2);
    std::memcpy(&c.b[e2e::AT_PRESTIGE], &prestige, 4);
    g.write_work("BIG_MAP.SAV", c.b);
    g.env = "TARNVALE_BATTLE=1";
    tvtest::MenuScript m(false);
    m.continue_game().wait(FRAME_AFTER_NEW_GAME_MS).move(RESTING);
    m.click(BRACKENFOLD).click(ALL_ROW).move(RESTING).wait(300).picture("over_limit");
    m.click(START_BUTTON).wait(BACK_FROM_BATTLE_MS);
    e2e::run_cleanly(g, m);
    // The count box says 6 of 5, the box below it asks to leave 1 behind.
    e2e::expect_reference(g, "over_limit", "bigmap_over_limit.png");
    EXPECT_TRUE(g.trace().empty()) << "the start button does nothing";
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
