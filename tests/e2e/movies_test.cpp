// The movies and talking heads the program flow plays, seen on the screen of a
// headless run: the intro at the first start, the game-over clip, and a new
// campaign's opening movie and talking head. Pictures are compared with the
// references in tests/e2e/reference/ (TV_UPDATE_REFERENCE=1 rewrites them).
#include "tests/support/game_run.h"

using e2e::Campaign;
using e2e::Game;
using e2e::GameResult;

namespace {

const std::string REFERENCE = std::string(TV_SOURCE_DIR) + "/tests/e2e/reference/";

// Compares the run's picture with its reference, or rewrites the reference.
void expect_reference(const Game& g, const std::string& picture, const std::string& reference) {
    const std::string shot = g.pictures.file(picture + ".png");
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && *update == '1') {
        std::filesystem::create_directories(REFERENCE);
        std::filesystem::copy_file(shot, REFERENCE + reference,
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    e2e::Picture got, want;
    ASSERT_TRUE(e2e::read_png(shot, got)) << picture << " was not taken";
    ASSERT_TRUE(e2e::read_png(REFERENCE + reference, want)) << "no reference; run with TV_UPDATE_REFERENCE=1";
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    size_t differ = 0;
    for (size_t i = 0; i < want.rgb.size(); ++i) differ += want.rgb[i] != got.rgb[i];
    EXPECT_EQ(differ, 0u) << picture << " no longer matches " << reference;
}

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
    g.env = "TARNVALE_MENU=0";
    const int t = e2e::STARTUP_MS;
    // Esc 3 s into the intro; the closing movie (5 s) follows and the program ends,
    // long before the intro and the closing movie would have ended together.
    g.script = at(t + 2500, "picture intro") + at(t + 3000, "key down ESC") + at(t + 3050, "key up ESC") +
               at(t + 10000, "picture after_the_end") + at(t + 20000, "quit");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "intro", "intro.png");
    EXPECT_FALSE(std::filesystem::exists(g.pictures.file("after_the_end.png")))
        << "the intro was stopped: the program had ended";
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"menu 0 (page flipping on)"}));
}

TEST(Movies, GameOverShowsItsTalkingHeadWhileTheSpeechPlays) {
    Game g;
    REQUIRE_INSTALLED(g);
    with_sound(g);
    Campaign start(2);
    start.mission(1, "M02_01").held(1);
    g.write_interrupted_battle(start, e2e::mission_record("M02_01"));
    g.env = "TARNVALE_MENU=0 TARNVALE_BATTLE=0";
    // A saved campaign: no intro; the battle resumes after the logos and its briefing movie (3.5 s).
    g.script = at(e2e::STARTUP_MS + 6500, "picture s_over") + at(e2e::STARTUP_MS + 30000, "quit");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "s_over", "s_over.png");
    EXPECT_EQ(g.trace(), (std::vector<std::string>{"battle M02_01 0", "menu 0 (page flipping on)"}));
}

TEST(Movies, ANewCampaignPlaysTheLevelsMovieAndTalkingHead) {
    Game g;
    REQUIRE_INSTALLED(g);
    with_sound(g);
    g.env = "TARNVALE_MENU=1,0 TARNVALE_SCREENS=0";
    const int t = e2e::MENU_AFTER_INTRO_MS;
    g.script = at(t + 2000, "picture valley") + at(t + 7000, "picture head01") + at(t + 40000, "quit");
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "valley", "valley.png");
    expect_reference(g, "head01", "head01.png");
}

} // namespace
