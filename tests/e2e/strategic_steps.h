// What the runs through the strategic screens share: how long the screens take on
// the virtual clock, a new game's campaign as the game saves it, and a run that must
// end cleanly.
#pragma once
#include "tests/support/game_run.h"

namespace e2e {

// After the menu's new game: the level's movie and talking head, then the frame faded in.
constexpr int FRAME_AFTER_NEW_GAME_MS = 5000;
// A strategic screen's fade out, its drawing and its fade in.
constexpr int SCREEN_MS = 1500;
// An end of turn shows its boxes by then; a key closes them once they take one.
constexpr int BOX_UP_MS = 700;
constexpr int BOX_OPEN_MS = 1100;

// A new game left to the menu at once: the campaign as the game saved it, for a test
// to change before it continues the game.
inline bool new_campaign(Game& g, Campaign& c) {
    tvtest::MenuScript m(true);
    m.new_game(1).wait(FRAME_AFTER_NEW_GAME_MS).key("ESC").wait(3000);
    g.script = m.text();
    GameResult r = g.run();
    return r.code == 0 && g.read_campaign("BIG_MAP.SAV", c);
}

// Runs the script: the game ends with exit code 0 and leaves no error log.
inline void run_cleanly(Game& g, const tvtest::MenuScript& m) {
    g.script = m.text();
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

} // namespace e2e
