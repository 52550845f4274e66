// The info and statistics screens end to end: Field Drill researched in a new game's
// first turns, then read on the info screen by its keys and a click on its row, and
// the campaign's counters and the player's rank on the statistics screen.
#include "tests/e2e/strategic_steps.h"

namespace {

// Research points from the production screen and Field Drill chosen as on the
// research screen's run: the third end of turn finishes it, and the info list holds
// it under its heading. Its row opens its text; a second click closes it.
TEST(InfoScreens, AFinishedResearchIsReadOnTheInfoScreenAndTheRankOnTheStatistics) {
    e2e::Game g;
    REQUIRE_INSTALLED(g);
    tvtest::MenuScript m(true);
    m.new_game(1).wait(e2e::FRAME_AFTER_NEW_GAME_MS).key("F7").line("move 40 476");
    m.wait(e2e::SCREEN_MS).picture("empty");
    m.key("F8").wait(e2e::SCREEN_MS).click({238, 430}, "right").key("F6").wait(e2e::SCREEN_MS);
    m.click({470, 29}).click({304 + 35, 436 + 14}).line("move 40 476").wait(300);
    for (int k = 1; k <= 3; ++k) {
        m.line("key down ENTER").wait(50).line("key up ENTER").wait(e2e::BOX_UP_MS);
        for (int i = 0; i < 4; ++i) m.wait(e2e::BOX_OPEN_MS).key("SPACE");
    }
    m.key("F7").wait(e2e::SCREEN_MS).picture("listed");
    m.click({470, 29}).line("move 40 476").wait(300).picture("read"); // Field Drill, the second row
    m.click({470, 29}).line("move 40 476").wait(300).picture("closed");
    m.key("F9").wait(e2e::SCREEN_MS).picture("statistics");
    m.line("key down ESC").wait(50).line("key up ESC");
    e2e::run_cleanly(g, m);
    e2e::expect_references(g, {{"empty", "info_empty.png"},
                               {"listed", "info_listed.png"},
                               {"read", "info_read.png"},
                               {"closed", "info_listed.png"},
                               {"statistics", "statistics.png"}});
}

} // namespace
