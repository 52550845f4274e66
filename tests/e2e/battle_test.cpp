// A mission's battle through the game program: it opens in deployment, and the keys
// that end it for now (W won, L lost, Esc leave to the menu, R the next resolution)
// lead to the real result screens, the files of the work directory and the resume.
// Pictures are compared with tests/e2e/reference/ (TV_UPDATE_REFERENCE=1 rewrites
// them).
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <algorithm>

using e2e::expect_reference;
using e2e::Game;
using e2e::GameResult;

namespace {

// Timed lines of an input script.
struct Timeline {
    std::string text;
    void at(int ms, const std::string& command) {
        text += "at " + std::to_string(ms) + "\n" + command + "\n";
    }
    void key(int ms, const std::string& name) {
        at(ms, "key down " + name);
        at(ms + 50, "key up " + name);
    }
};

void install_unit_library(const Game& g) {
    std::filesystem::copy_file(e2e::CD + "/DATA/UNITS.FSU", g.dir.file("DATA/UNITS.FSU"),
                               std::filesystem::copy_options::overwrite_existing);
}

// A new campaign whose movie and talking head Esc stops; returns when the battle
// shows its start text (M02_01 on territory 2).
Timeline new_campaign(int* war_map) {
    tvtest::MenuScript menu(true);
    menu.new_game(1);
    const int chosen = menu.now() - tvtest::MENU_SETTLE_MS;
    const int skip_movie = chosen + 2500, skip_head = skip_movie + 2500;
    Timeline t{menu.text()};
    t.key(skip_movie, "ESC");
    t.key(skip_head, "ESC");
    *war_map = skip_head + 9000;
    return t;
}

bool traced(const Game& g, const std::string& line) {
    std::vector<std::string> t = g.trace();
    return std::find(t.begin(), t.end(), line) != t.end();
}

bool has_pieces(const Game& g) {
    for (const char* f : {"MAP.CNT", "BIG_MAP.CNT", "MISSION.CNT"})
        if (!g.dir.exists(g.work(f))) return false;
    return true;
}

} // namespace

TEST(Battle, AWonMissionShowsItsPictureTextAndStatisticsAndKeepsTheMap) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    int w = 0;
    Timeline t = new_campaign(&w);
    t.key(w + 1000, "ENTER"); // the start text
    t.key(w + 2000, "W");
    t.at(w + 4000, "picture won_text");
    t.key(w + 4500, "ENTER");
    t.at(w + 6000, "picture won_statistics");
    t.key(w + 12000, "ENTER");
    t.at(w + 20000, "quit");
    g.env = "TARNVALE_SCREENS=2:2,1:0";
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "won_text", "battle_won_text.png");
    expect_reference(g, "won_statistics", "battle_won_statistics.png");
    EXPECT_TRUE(traced(g, "battle M02_01 1"));
    EXPECT_TRUE(g.dir.exists(g.work("ASHFORD.MAP")));
    EXPECT_FALSE(g.dir.exists(g.work("M02_01.MIS")));
    EXPECT_FALSE(has_pieces(g));
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(Battle, ALostMissionShowsItsPictureAndKeepsTheSurvivingEnemies) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    int w = 0;
    Timeline t = new_campaign(&w);
    t.key(w + 1000, "ENTER");
    t.key(w + 2000, "L");
    t.at(w + 4000, "picture lost_text");
    t.key(w + 4500, "ENTER");
    t.key(w + 12000, "ENTER");
    t.at(w + 20000, "quit");
    g.env = "TARNVALE_SCREENS=2:2,1:0";
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "lost_text", "battle_lost_text.png");
    EXPECT_TRUE(traced(g, "battle M02_01 0"));
    EXPECT_TRUE(g.dir.exists(g.work("M02_01.MIS"))) << "no follow-up mission on failure";
    EXPECT_FALSE(has_pieces(g));
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(Battle, ABattleLeftToTheMenuIsResumedAtTheNextStart) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    int w = 0;
    Timeline t = new_campaign(&w);
    t.key(w + 1000, "ENTER");
    t.at(w + 2000, "picture left");
    t.key(w + 2500, "ESC");
    t.at(w + 8000, "quit");
    g.env = "TARNVALE_SCREENS=2:2,1:0";
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(traced(g, "battle M02_01 2"));
    ASSERT_TRUE(has_pieces(g)) << "the battle saved itself";
    EXPECT_TRUE(g.dir.exists(g.work("RET_DATA.CNT")));
    EXPECT_FALSE(g.dir.exists(g.work("ASHFORD.MAP"))) << "a left battle keeps no map state";

    // The next start skips the menu and resumes: no start text, the same view.
    Timeline again;
    const int resumed = tvtest::STARTUP_MS + 6000;
    again.at(resumed, "picture resumed");
    again.key(resumed + 500, "W");
    again.key(resumed + 3000, "ENTER");
    again.key(resumed + 9000, "ENTER");
    again.at(resumed + 16000, "quit");
    g.script = again.text;
    g.env = "TARNVALE_SCREENS=1:0";
    r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "left", "battle_left.png");
    expect_reference(g, "resumed", "battle_resumed.png");
    EXPECT_TRUE(traced(g, "battle M02_01 1"));
    EXPECT_FALSE(has_pieces(g));
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(Battle, ANewResolutionEntersTheBattleAgainAt800x600) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    int w = 0;
    Timeline t = new_campaign(&w);
    t.key(w + 1000, "ENTER");
    t.key(w + 2000, "R");
    t.at(w + 5000, "picture entered_again");
    t.key(w + 5500, "ESC");
    t.at(w + 10000, "quit");
    g.env = "TARNVALE_SCREENS=2:2,1:0";
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::Picture shot;
    ASSERT_TRUE(e2e::read_png(g.pictures.file("entered_again.png"), shot));
    EXPECT_EQ(shot.w, 800);
    EXPECT_EQ(shot.h, 600);
    expect_reference(g, "entered_again", "battle_800.png");
    EXPECT_TRUE(traced(g, "battle M02_01 4"));
    EXPECT_TRUE(traced(g, "battle M02_01 2"));
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(Battle, ADefeatWithAMissionSaveOffersItsReload) {
    struct Case {
        const char* answer;
        const char* trace;
        const char* why;
    };
    const Case cases[] = {{"Y", "battle M02_01 1", "reloaded, the battle goes on and is won"},
                          {"N", "battle M02_01 0", "not reloaded, the battle is lost"}};
    for (const Case& c : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        install_unit_library(g);
        int w = 0;
        Timeline t = new_campaign(&w);
        t.key(w + 1000, "ENTER");
        t.key(w + 2000, "ESC");
        t.at(w + 8000, "quit");
        g.env = "TARNVALE_SCREENS=2:2,1:0";
        g.script = t.text;
        ASSERT_EQ(g.run().code, 0);
        ASSERT_TRUE(g.dir.exists(g.work("MAP.CNT")));
        // A mission save: the battle as it was left.
        std::filesystem::copy_file(g.dir.file(g.work("MAP.CNT")), g.dir.file(g.work("MISSION.SAV")));

        // Resumed at the next start, lost, the question answered; a reloaded battle is then won.
        Timeline again;
        const int resumed = tvtest::STARTUP_MS + 6000;
        again.key(resumed, "L");
        again.at(resumed + 2000, "picture reload_question");
        again.key(resumed + 2500, c.answer);
        again.key(resumed + 4000, "W");
        again.key(resumed + 6000, "ENTER");
        again.key(resumed + 12000, "ENTER");
        again.at(resumed + 20000, "quit");
        g.script = again.text;
        g.env = "TARNVALE_SCREENS=1:0";
        GameResult r = g.run();
        EXPECT_EQ(r.code, 0) << r.out;
        expect_reference(g, "reload_question", "battle_reload_question.png");
        EXPECT_TRUE(traced(g, c.trace)) << c.why;
        EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    }
}

TEST(Battle, AMissionStartEventShowsItsTextBeforeTheStartText) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    // M02_02 plays no briefing: one Esc stops the campaign's movie.
    tvtest::MenuScript menu(true);
    menu.new_game(1);
    const int chosen = menu.now() - tvtest::MENU_SETTLE_MS;
    Timeline t{menu.text()};
    t.key(chosen + 2500, "ESC");
    t.at(chosen + 5000, "picture event_text");
    t.key(chosen + 5500, "ENTER");
    t.at(chosen + 7000, "picture start_text");
    t.key(chosen + 7500, "ENTER");
    t.key(chosen + 8500, "ESC");
    t.at(chosen + 14000, "quit");
    g.env = "TARNVALE_SCREENS=2:3,1:0";
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "event_text", "battle_event_text.png");
    expect_reference(g, "start_text", "battle_start_text.png");
    EXPECT_TRUE(traced(g, "battle M02_02 2"));
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
}

TEST(Battle, TheFirstTutorialShowsItsStartAndItsWonTexts) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    tvtest::MenuScript menu(true);
    menu.tutorial(1);
    const int w = menu.now() + 4000;
    Timeline t{menu.text()};
    t.at(w, "picture tutorial_start");
    t.key(w + 500, "ENTER");
    t.key(w + 1500, "W");
    t.at(w + 3500, "picture tutorial_won");
    t.key(w + 4000, "ENTER");
    t.at(w + 12000, "quit");
    g.script = t.text;
    GameResult r = g.run();
    EXPECT_EQ(r.code, 0) << r.out;
    expect_reference(g, "tutorial_start", "battle_tutorial_start.png");
    expect_reference(g, "tutorial_won", "battle_tutorial_won.png");
    EXPECT_TRUE(traced(g, "battle TUT01 1"));
    EXPECT_FALSE(g.dir.exists(g.work("ASHFORD.MAP"))) << "a tutorial keeps no state";
}

TEST(Battle, AMissingMapLogsItsTwoLinesAndTheBattleIsNotPlayed) {
    Game g;
    REQUIRE_INSTALLED(g);
    install_unit_library(g);
    g.add_common_entry("M02_01.DEF", "MissionParameters {\r\n    Time(0)\r\n}\r\nMissionData {\r\n"
                                     "    MissionMap(NOWHERE)\r\n}\r\n");
    int w = 0;
    Timeline t = new_campaign(&w);
    t.at(w + 4000, "quit");
    g.env = "TARNVALE_SCREENS=2:2,1:0";
    g.script = t.text;
    g.run();
    EXPECT_TRUE(traced(g, "battle M02_01 -1"));
    const std::string log = g.dir.read("TARNVALE.ERR");
    const size_t first = log.find("Error reading map file !!!!");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find_first_not_of("\r\n", first + 27), log.find("-> Cannot find file with map data."))
        << log;
}
