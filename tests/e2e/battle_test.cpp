// A mission's battle played through the game program: the deployment by clicks on
// the start squares and the start button, then real orders (moves, attacks, the
// retreat button, Esc and its question) lead to the result screens, the files of the
// work directory and the resume. Pictures are compared with tests/e2e/reference/
// (TV_UPDATE_REFERENCE=1 rewrites them).
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <algorithm>

using e2e::expect_reference;
using e2e::expect_references;
using e2e::Game;
using e2e::GameResult;
using e2e::run_script;
using tvtest::Timeline;

namespace {

// The units a new campaign sends to its first mission.
constexpr int FIRST_UNITS = 6;

// A new campaign whose movie and talking head Esc stops; returns when the battle
// shows its start text (M02_01 on territory 2).
Timeline new_campaign(int* war_map) {
    int chosen = 0;
    Timeline t = tvtest::new_game_chosen(&chosen);
    *war_map = tvtest::open_first_mission(t, chosen);
    return t;
}

// The new campaign to the first battle's start text, closed at *war_map + 1000, and
// its deployment; *play is when the battle has begun.
Timeline first_battle(int* war_map, int* play, tvtest::WarMapPoints& points) {
    Timeline t = new_campaign(war_map);
    t.key(*war_map + 1000, "ENTER"); // the start text
    *play = tvtest::deploy(t, *war_map + 2000, "M02_01", FIRST_UNITS, points);
    return t;
}

// Esc and yes: the battle is left to the menu.
int leave(Timeline& t, int ms) {
    t.key(ms, "ESC");
    t.key(ms + 1000, "Y");
    return ms + 3000;
}

// The retreat button and yes: the battle is lost. The question is pictured when
// a name is given.
int retreat(Timeline& t, int ms, const char* question = nullptr) {
    t.click(ms, tvtest::retreat_button());
    if (question) t.picture(ms + 1000, question);
    t.key(ms + 1500, "Y");
    return ms + 3500;
}

void expect_no_error_log(const Game& g) {
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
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

// M02_01 as the bundled file has it, with its objective replaced by seeing a cell
// that the deployed units see as soon as the battle begins: the first pass wins.
std::string mission_won_at_the_start() {
    std::ifstream f(std::string(TV_SOURCE_DIR) + "/datakit/content/fs/COMMON/M02_01.DEF");
    std::stringstream ss;
    ss << f.rdbuf();
    std::string s = ss.str();
    const std::string objective = "AddMissionObjective(DestroyUnit,50,Destroy the picket at the ford)";
    const size_t at = s.find(objective);
    EXPECT_NE(at, std::string::npos) << "M02_01 names its objective otherwise";
    if (at != std::string::npos)
        s.replace(at, objective.size(), "AddMissionObjective(SeePlace,2179,Reach the ford)");
    return s;
}

} // namespace

TEST(Battle, AWonMissionShowsItsPictureTextAndStatisticsAndKeepsTheMap) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    g.add_common_entry("M02_01.DEF", mission_won_at_the_start());
    tvtest::WarMapPoints points;
    int w = 0, play = 0;
    Timeline t = first_battle(&w, &play, points);
    t.picture(play + 1000, "won_text");
    t.key(play + 1500, "ENTER");
    t.picture(play + 3000, "won_statistics");
    t.key(play + 9000, "ENTER");
    t.at(play + 17000, "quit");
    GameResult r = run_script(g, t);
    EXPECT_EQ(r.code, 0) << r.out;
    expect_references(g,
                      {{"won_text", "battle_won_text.png"}, {"won_statistics", "battle_won_statistics.png"}});
    EXPECT_TRUE(traced(g, "battle M02_01 1"));
    EXPECT_TRUE(g.dir.exists(g.work("ASHFORD.MAP")));
    EXPECT_FALSE(g.dir.exists(g.work("M02_01.MIS")));
    EXPECT_FALSE(has_pieces(g));
    expect_no_error_log(g);
}

TEST(Battle, ARetreatLosesTheMissionAndKeepsTheSurvivingEnemies) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    tvtest::WarMapPoints points;
    int w = 0, play = 0;
    Timeline t = first_battle(&w, &play, points);
    const int lost = retreat(t, play, "retreat_question");
    t.picture(lost, "lost_text");
    t.key(lost + 500, "ENTER");
    t.key(lost + 8000, "ENTER");
    t.at(lost + 16000, "quit");
    GameResult r = run_script(g, t);
    EXPECT_EQ(r.code, 0) << r.out;
    expect_references(
        g, {{"retreat_question", "battle_retreat_question.png"}, {"lost_text", "battle_lost_text.png"}});
    EXPECT_TRUE(traced(g, "battle M02_01 0"));
    EXPECT_TRUE(g.dir.exists(g.work("M02_01.MIS"))) << "no follow-up mission on failure";
    EXPECT_FALSE(has_pieces(g));
    expect_no_error_log(g);
}

TEST(Battle, ABattleLeftToTheMenuIsResumedAtTheNextStart) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    tvtest::WarMapPoints points;
    int w = 0, play = 0;
    Timeline t = first_battle(&w, &play, points);
    t.picture(play, "left");
    t.key(play + 500, "ESC");
    t.picture(play + 1500, "leave_question");
    t.key(play + 2000, "Y");
    t.at(play + 8000, "quit");
    GameResult r = run_script(g, t);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(traced(g, "battle M02_01 2"));
    ASSERT_TRUE(has_pieces(g)) << "the battle saved itself";
    EXPECT_TRUE(g.dir.exists(g.work("RET_DATA.CNT")));
    EXPECT_FALSE(g.dir.exists(g.work("ASHFORD.MAP"))) << "a left battle keeps no map state";

    // The next start skips the menu and resumes: no start text, no deployment, the
    // same view; a retreat then loses it.
    Timeline again;
    const int resumed = tvtest::STARTUP_MS + 6000;
    again.picture(resumed, "resumed");
    const int lost = retreat(again, resumed + 500);
    again.key(lost, "ENTER");
    again.key(lost + 7000, "ENTER");
    again.at(lost + 15000, "quit");
    r = run_script(g, again);
    EXPECT_EQ(r.code, 0) << r.out;
    expect_references(g, {{"left", "battle_left.png"},
                          {"leave_question", "battle_leave_question.png"},
                          {"resumed", "battle_resumed.png"}});
    EXPECT_TRUE(traced(g, "battle M02_01 0"));
    EXPECT_FALSE(has_pieces(g));
    expect_no_error_log(g);
}

TEST(Battle, ABattleAt800x600IsPlayedInThatResolution) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    g.dir.write("TARNVALE.CFG", "OtherSettings {\r\n    WarMapResolution(800x600)\r\n}\r\n");
    int w = 0;
    Timeline t = new_campaign(&w);
    t.key(w + 1000, "ENTER"); // the start text
    t.picture(w + 2000, "at_800");
    t.at(w + 6000, "quit");
    GameResult r = run_script(g, t);
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::Picture shot;
    ASSERT_TRUE(e2e::read_png(g.pictures.file("at_800.png"), shot));
    EXPECT_EQ(shot.w, 800);
    EXPECT_EQ(shot.h, 600);
    expect_reference(g, "at_800", "battle_800.png");
    EXPECT_TRUE(traced(g, "battle M02_01 2")) << "the end of the program leaves the battle stored";
    expect_no_error_log(g);
}

TEST(Battle, ADefeatWithAMissionSaveOffersItsReload) {
    struct Case {
        const char* answer;
        const char* trace;
        const char* why;
    };
    const Case cases[] = {{"Y", "battle M02_01 2", "reloaded, the battle goes on and is left to the menu"},
                          {"N", "battle M02_01 0", "not reloaded, the battle is lost"}};
    for (const Case& c : cases) {
        Game g;
        REQUIRE_INSTALLED(g);
        g.install_unit_library();
        tvtest::WarMapPoints points;
        int w = 0, play = 0;
        Timeline t = first_battle(&w, &play, points);
        leave(t, play);
        t.at(play + 8000, "quit");
        ASSERT_EQ(run_script(g, t).code, 0);
        ASSERT_TRUE(g.dir.exists(g.work("MAP.CNT")));
        // A mission save: the battle as it was left.
        std::filesystem::copy_file(g.dir.file(g.work("MAP.CNT")), g.dir.file(g.work("MISSION.SAV")));

        // Resumed at the next start, retreated, the question answered; a reloaded
        // battle then goes on until it is left.
        Timeline again;
        const int resumed = tvtest::STARTUP_MS + 6000;
        const int lost = retreat(again, resumed);
        again.picture(lost, "reload_question");
        again.key(lost + 500, c.answer);
        leave(again, lost + 2500);
        again.key(lost + 6000, "ENTER");
        again.key(lost + 12000, "ENTER");
        again.at(lost + 20000, "quit");
        GameResult r = run_script(g, again);
        EXPECT_EQ(r.code, 0) << r.out;
        expect_reference(g, "reload_question", "battle_reload_question.png");
        EXPECT_TRUE(traced(g, c.trace)) << c.why;
        expect_no_error_log(g);
    }
}

TEST(Battle, AMissionStartEventShowsItsTextBeforeTheStartText) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    // M02_02 plays no briefing: one Esc stops the campaign's movie.
    int chosen = 0;
    Timeline t = tvtest::new_game_chosen(&chosen);
    t.key(chosen + 2500, "ESC");
    const int started = tvtest::attack_territory(t, chosen + 6000, 3);
    t.picture(started + 2500, "event_text");
    t.key(started + 3000, "ENTER");
    t.picture(started + 4500, "start_text");
    t.key(started + 5000, "ENTER");
    t.at(started + 11500, "quit");
    GameResult r = run_script(g, t);
    EXPECT_EQ(r.code, 0) << r.out;
    expect_references(g, {{"event_text", "battle_event_text.png"}, {"start_text", "battle_start_text.png"}});
    EXPECT_TRUE(traced(g, "battle M02_02 2"));
    expect_no_error_log(g);
}

TEST(Battle, TheFirstTutorialIsPlayedToItsEndAndWon) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    tvtest::WarMapPoints points;
    ASSERT_TRUE(points.load("ASHFORD.DTA", 640, 480));
    // Its two tanks stand on cells 808 (selected) and 807; the view opens on 808; the
    // fuel dump stands on 567.
    int col = 0, row = 0;
    points.centred_origin(808, &col, &row);
    const tvtest::ScreenPoint second = points.point(807, col, row), north = points.point(728, col, row),
                              dump = points.point(567, col, row);
    tvtest::MenuScript menu(true);
    menu.tutorial(1);
    const int w = menu.now() + 4000;
    Timeline t{menu.text()};
    const tvtest::ScreenPoint quiet = tvtest::QUIET_POINT;
    t.picture(w, "tutorial_start");
    t.key(w + 500, "ENTER");  // the start text
    t.click(w + 2500, quiet); // closes the first step's text
    t.click(w + 4000, quiet); // the click it waits for
    t.picture(w + 5000, "tutorial_move");
    t.click(w + 5500, quiet);   // closes the text of the move step
    t.click(w + 9000, north);   // the first tank moves two rows north
    t.click(w + 14500, quiet);  // closes the text: the dump is seen
    t.click(w + 16000, quiet);  // closes the text asking for a click on the dump
    t.click(w + 18500, dump);   // the click fires at it
    t.click(w + 20000, quiet);  // closes the text asking to destroy it
    t.click(w + 24000, second); // the second tank fires twice
    t.click(w + 25500, dump);
    t.click(w + 29500, dump);
    t.picture(w + 33500, "tutorial_over");
    t.click(w + 34000, quiet); // closes the last text
    t.key(w + 35500, "C");     // the key it waits for
    t.picture(w + 37000, "tutorial_won");
    t.key(w + 37500, "ENTER");
    t.at(w + 45000, "quit");
    GameResult r = run_script(g, t);
    EXPECT_EQ(r.code, 0) << r.out;
    expect_references(g, {{"tutorial_start", "battle_tutorial_start.png"},
                          {"tutorial_move", "battle_tutorial_move.png"},
                          {"tutorial_over", "battle_tutorial_over.png"},
                          {"tutorial_won", "battle_tutorial_won.png"}});
    EXPECT_TRUE(traced(g, "battle TUT01 1"));
    EXPECT_NE(g.config().find("TutorialsDone(1)"), std::string::npos) << g.config();
    EXPECT_FALSE(g.dir.exists(g.work("ASHFORD.MAP"))) << "a tutorial keeps no state";
    expect_no_error_log(g);
}

TEST(Battle, AMissingMapLogsItsTwoLinesAndTheBattleIsNotPlayed) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    g.add_common_entry("M02_01.DEF", "MissionParameters {\r\n    Time(0)\r\n}\r\nMissionData {\r\n"
                                     "    MissionMap(NOWHERE)\r\n}\r\n");
    int w = 0;
    Timeline t = new_campaign(&w);
    t.at(w + 4000, "quit");
    run_script(g, t);
    EXPECT_TRUE(traced(g, "battle M02_01 -1"));
    const std::string log = g.dir.read("TARNVALE.ERR");
    const size_t first = log.find("Error reading map file !!!!");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find_first_not_of("\r\n", first + 27), log.find("-> Cannot find file with map data."))
        << log;
}
