// The movies and talking heads the program flow plays, seen on the screen of a
// headless run: the intro at the first start, the game-over clip, and a new
// campaign's opening movie and talking head. Pictures are compared with the
// references in tests/e2e/reference/ (TV_UPDATE_REFERENCE=1 rewrites them).
#include "tests/support/game_run.h"

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;

namespace {

void with_sound(Game& g) {
    g.dir.write("DRIVERS/DIG.INI", "driver=silent\nrate=11025\n");
}

std::string at(int ms, const std::string& command) {
    return "at " + std::to_string(ms) + "\n" + command + "\n";
}

TEST(Movies, TheIntroPlaysAtTheFirstStartAndEscEndsIt) {
    Game g;
    REQUIRE_INSTALLED(g);
    with_sound(g);
    const int t = tvtest::STARTUP_MS;
    // Esc 3 s into the intro, which would run for 5 s more: the menu stands at once.
    g.script = at(t + 2500, "picture intro") + at(t + 3000, "key down ESC") + at(t + 3050, "key up ESC") +
               at(t + 3050 + tvtest::MENU_SETTLE_MS, "picture menu");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::expect_reference(g, "intro", "intro.png");
    e2e::expect_reference(g, "menu", "menu_no_save.png");
    EXPECT_TRUE(g.trace().empty());
}

TEST(Movies, GameOverShowsItsTalkingHeadWhileTheSpeechPlays) {
    Game g;
    REQUIRE_INSTALLED(g);
    with_sound(g);
    Campaign start(2);
    start.mission(1, "M02_01").held(1);
    g.write_interrupted_battle(start, e2e::mission_record("M02_01"));
    g.env = "TARNVALE_BATTLE=0";
    // A saved campaign: no intro; the battle resumes after the logos and its briefing movie (3.5 s).
    g.script = at(tvtest::STARTUP_MS + 6500, "picture s_over") + at(tvtest::STARTUP_MS + 30000, "quit");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::expect_reference(g, "s_over", "s_over.png");
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle M02_01 0"}));
}

TEST(Movies, ANewCampaignPlaysTheLevelsMovieAndTalkingHead) {
    Game g;
    REQUIRE_INSTALLED(g);
    with_sound(g);
    tvtest::MenuScript s(true);
    s.new_game(1);
    // Counted from the click that chose the difficulty; the dialog fades out first.
    const int t = s.now() - tvtest::MENU_SETTLE_MS;
    g.script =
        s.text() + at(t + 2285, "picture valley") + at(t + 7280, "picture head01") + at(t + 40000, "quit");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::expect_reference(g, "valley", "valley.png");
    e2e::expect_reference(g, "head01", "head01.png");
}

} // namespace
