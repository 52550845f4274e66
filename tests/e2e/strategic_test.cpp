// The strategic screens end to end: a new game's frame, turns ended by Enter with
// their messages, the campaign saved on the way to the menu, an enemy attack
// defended in a battle or given up, and the last territory lost to one.
#include "tests/e2e/strategic_steps.h"

#include <cstring>

using e2e::BOX_OPEN_MS;
using e2e::BOX_UP_MS;
using e2e::Campaign;
using e2e::FRAME_AFTER_NEW_GAME_MS;
using e2e::Game;
using e2e::GameResult;

namespace {

enum : size_t {
    AT_EVENT_FLAGS = e2e::AT_EVENTS + 4, // + 8 n: event n's flags
    AT_OFFERS = 20793,                   // 10 offers of 36 bytes: turns left, rank, price, name
    AT_TURN = e2e::AT_LEVEL + 1,
};

int16_t word(const Campaign& c, size_t at) {
    int16_t v;
    std::memcpy(&v, &c.b[at], 2);
    return v;
}

// A new game's frame: money 100 and turn 0 in the status box, the big map's button
// lit, the turn panel over the end-turn button until the pointer rests on it.
TEST(Strategic, ANewGamesFrameAndThePanelSlidingOutUnderThePointer) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).picture("frame_new");
    m.line("move 605 450").wait(120).picture("panel_sliding").wait(1000).picture("panel_out");
    m.line("move 300 300").wait(300);
    e2e::run_cleanly(g, m);
    e2e::expect_reference(g, "frame_new", "strategic_frame.png");
    e2e::expect_reference(g, "panel_sliding", "strategic_panel_sliding.png");
    e2e::expect_reference(g, "panel_out", "strategic_panel_out.png");
}

TEST(Strategic, EnterEndsTurnsWithTheirMessagesAndClosingTheWindowKeepsThem) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    // The pointer rests in the corner, where no screen has quick help waiting for a key.
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).move({3, 476});
    for (int k = 1; k <= 5; ++k) {
        m.line("key down ENTER").wait(50).line("key up ENTER").wait(BOX_UP_MS);
        m.picture("turn" + std::to_string(k)).wait(BOX_OPEN_MS).key("SPACE");
    }
    m.wait(1000); // the script's end closes the window: the campaign is saved
    e2e::run_cleanly(g, m);
    // The fourth end's box: event 0's text, its unit granted.
    e2e::expect_reference(g, "turn4", "strategic_turn_message.png");
    Campaign c;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c));
    EXPECT_EQ(word(c, AT_TURN), 5);
    // Territory 1 produces 20 a turn, and no research points are asked for.
    EXPECT_EQ(c.money(), 100 + 5 * 20);
    // Event 0 (AbsTime(3)) falls due at the fourth end with its unit, event 5 (armed
    // at the first by item 1 with Time(4)) at the fifth.
    EXPECT_TRUE(c.b[AT_EVENT_FLAGS + 8 * 0] & 0x20);
    EXPECT_TRUE(c.b[AT_EVENT_FLAGS + 8 * 5] & 0x20);
    EXPECT_FALSE(c.b[AT_EVENT_FLAGS + 8 * 1] & 0x20);
    // The offer of the third end, the first name of the list.
    EXPECT_GT(word(c, AT_OFFERS), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&c.b[AT_OFFERS + 6]), "Aldric Venn");
    EXPECT_EQ(word(c, AT_OFFERS + 36), 0) << "one offer";
}

// Territories 1 and 2 held, 1 bordering the unheld 3; event 1's army falls due at
// the next end. The attack falls on 1, the only held territory beside the enemy.
Campaign attacked_campaign() {
    Campaign c(2);
    c.held(1).held(2).mission(1, "R0201").mission(2, "M02_01").mission(3, "M02_02").money(500);
    c.neighbours(1, (1u << 2) | (1u << 3)).neighbours(2, 1u << 1).neighbours(3, 1u << 1);
    int16_t none = -1;
    std::memcpy(&c.b[e2e::AT_PLAYER + 8], &none, 2); // no research chosen
    int32_t due = 0;
    std::memcpy(&c.b[e2e::AT_EVENTS + 8 * 1], &due, 4);
    c.b[AT_EVENT_FLAGS + 8 * 1] = 0x07; // armed, an army and a text
    c.rifle_unit();                     // the one unit to defend with
    return c;
}

// Screen points of the big map: the list's first unit row (below the headings, All,
// None and the blank row), the start and cancel buttons.
constexpr tvtest::MenuPoint FIRST_UNIT_ROW = {460, 77};
constexpr tvtest::MenuPoint START_BUTTON = {456, 453};
constexpr tvtest::MenuPoint CANCEL_BUTTON = {531, 453};
// A message box takes a key once it has stood this long.
constexpr int BOX_READY_MS = 2000;

TEST(Strategic, AnAttackIsDefendedInABattleOrGivenUp) {
    struct Case {
        const char* what;
        bool defend; // else given up
        const char* battle;
        bool held_after;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"defended", true, "1", true, {"battle R0201 1"}},
        {"given up", false, "", false, {}},
    };
    for (const Case& k : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.write_work("BIG_MAP.SAV", attacked_campaign().b);
        g.env = std::string("TARNVALE_BATTLE=") + k.battle;
        // The campaign continued from the menu, the turn ended; the attack's box closed.
        tvtest::MenuScript m(false);
        m.continue_game().wait(FRAME_AFTER_NEW_GAME_MS).move({200, 288});
        m.key("ENTER").wait(BOX_READY_MS).key("SPACE");
        if (k.defend) {
            m.click(FIRST_UNIT_ROW).move({3, 476}).wait(300).picture("defence").click(START_BUTTON);
        } else {
            m.click(CANCEL_BUTTON).wait(BOX_READY_MS).key("Y");
        }
        // The rest of the turn: its boxes closed by a key every half second.
        for (int i = 0; i < 30; ++i) m.wait(450).key("SPACE");
        g.script = m.text();
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << k.what << r.out;
        EXPECT_EQ(g.trace(), k.trace) << k.what;
        // Ashford attacked: outlined and chosen, its defender in the list, the count box.
        if (k.defend) e2e::expect_reference(g, "defence", "strategic_defence.png");
        Campaign c;
        ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", c)) << k.what;
        EXPECT_EQ(word(c, AT_TURN), 1) << k.what << ": the turn went on after the attack";
        EXPECT_EQ(c.is_held(1), k.held_after) << k.what;
        EXPECT_TRUE(c.is_held(2)) << k.what;
        EXPECT_EQ(c.mission_of(1), "R0201") << "the attacker's mission";
        EXPECT_TRUE(c.b[AT_EVENT_FLAGS + 8 * 1] & 0x20) << k.what << ": the event is done";
        int32_t time;
        std::memcpy(&time, c.territory(1) + 40, 4);
        EXPECT_EQ(time, -1) << k.what;
    }
}

// With nobody to defend it, the attack takes the only territory held: the game is
// over, its work directory emptied, and the menu has no campaign to continue.
TEST(Strategic, TheLastTerritoryLostToAnAttackEndsTheGame) {
    Game g;
    REQUIRE_INSTALLED(g);
    Campaign c = attacked_campaign();
    c.held(2, false);
    uint16_t none = 0; // the one unit's slot freed
    std::memcpy(&c.b[e2e::AT_ARMY + 38], &none, 2);
    g.write_work("BIG_MAP.SAV", c.b);
    tvtest::MenuScript m(false);
    m.continue_game().wait(FRAME_AFTER_NEW_GAME_MS).move({200, 288});
    m.key("ENTER").wait(BOX_READY_MS).picture("nobody").key("SPACE");
    // The game over's talking head, then the menu; the pointer where a first start has it.
    m.wait(20000).move({198, 198}).picture("menu");
    g.script = m.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(g.trace().empty()) << "no battle";
    e2e::expect_reference(g, "nobody", "strategic_nobody_defends.png");
    e2e::expect_reference(g, "menu", "menu_no_save.png");
    EXPECT_EQ(g.work_file_count(), 0u);
}

} // namespace
