// The info and statistics screens end to end: Field Drill researched in a new game's
// first turns, then read on the info screen by its keys and a click on its row, and
// the campaign's counters and the player's rank on the statistics screen.
#include "tests/support/game_run.h"

using e2e::Game;
using e2e::GameResult;

namespace {

// After the menu's new game: the level's movie and talking head, then the frame.
constexpr int FRAME_AFTER_NEW_GAME_MS = 5000;
constexpr int SCREEN_SETTLE_MS = 1500; // the fade out, the screen drawn, the fade in
constexpr int BOX_UP_MS = 700;
constexpr int BOX_OPEN_MS = 1100;

// Research points from the production screen and Field Drill chosen as on the
// research screen's run: the third end of turn finishes it, and the info list holds
// it under its heading. Its row opens its text; a second click closes it.
TEST(InfoScreens, AFinishedResearchIsReadOnTheInfoScreenAndTheRankOnTheStatistics) {
    Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).key("F7").line("move 40 476");
    m.wait(SCREEN_SETTLE_MS).picture("empty");
    m.key("F8").wait(SCREEN_SETTLE_MS).click({238, 430}, "right").key("F6").wait(SCREEN_SETTLE_MS);
    m.click({470, 29}).click({304 + 35, 436 + 14}).line("move 40 476").wait(300);
    for (int k = 1; k <= 3; ++k) {
        m.line("key down ENTER").wait(50).line("key up ENTER").wait(BOX_UP_MS);
        for (int i = 0; i < 4; ++i) m.wait(BOX_OPEN_MS).key("SPACE");
    }
    m.key("F7").wait(SCREEN_SETTLE_MS).picture("listed");
    m.click({470, 29}).line("move 40 476").wait(300).picture("read"); // Field Drill, the second row
    m.click({470, 29}).line("move 40 476").wait(300).picture("closed");
    m.key("F9").wait(SCREEN_SETTLE_MS).picture("statistics");
    m.line("key down ESC").wait(50).line("key up ESC");
    g.script = m.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    e2e::expect_reference(g, "empty", "info_empty.png");
    e2e::expect_reference(g, "listed", "info_listed.png");
    e2e::expect_reference(g, "read", "info_read.png");
    e2e::expect_reference(g, "closed", "info_listed.png");
    e2e::expect_reference(g, "statistics", "statistics.png");
}

} // namespace
