// The battle's own screens on the way through a whole mission, through the game
// program: a new campaign from the menu, Ashford attacked from the big map, the army
// deployed, then the overview (Tab and a pick), the go-to list and a card, the unit
// information, the options (a save, the music a step louder, the load), the help
// (F1) and a change to 800x600, which ends the battle and enters it again in that
// mode; then an Enter a turn while the computer plays its side, until the picket is
// shot and the battle is won. Each screen is pictured against its reference, and two
// runs leave the same results and campaign files.
#include "battle/state/view_geometry.h"
#include "battleview/overview_map.h"
#include "platform/buffers.h"
#include "tests/support/battle_script.h"
#include "tests/support/game_run.h"
#include "tests/support/menu_script.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using e2e::Game;
using e2e::GameResult;
using tvtest::ScreenPoint;
using tvtest::Timeline;

namespace {

constexpr int FIRST_UNITS = 6;  // the new campaign's army
constexpr int SCREEN_MS = 1500; // a screen's fades, or time for its next click
constexpr int TURN_MS = 3000;   // the computer's turn is over by the next Enter
// The Enters until the turn in which the computer's picket walks into the company's
// fire and is shot.
constexpr int TURNS_TO_THE_WIN = 116;

// The options dialog at 640 x 480 (the view 640 x 400): its origin and the places of
// its buttons and rows, each a point inside.
constexpr int OPTIONS_X = (640 - 436) / 2, OPTIONS_Y = (400 - 355) / 2 - 10;
constexpr ScreenPoint in_options(int x, int y) {
    return {OPTIONS_X + x, OPTIONS_Y + y};
}
constexpr ScreenPoint OPTIONS_SAVE = in_options(34 + 23, 284 + 12);
constexpr ScreenPoint OPTIONS_LOAD = in_options(121 + 23, 284 + 12);
constexpr ScreenPoint OPTIONS_BACK = in_options(370 + 23, 307 + 12);
constexpr ScreenPoint OPTIONS_MUSIC_PLUS = in_options(148 + 8, 182 + 8);
constexpr ScreenPoint OPTIONS_800 = in_options(270, 292 + 16 + 8);

// The bar's buttons at 640 x 480 and at 800 x 600 (the bar's record places, plus half
// a button, from the bar's corner in the mode).
ScreenPoint bar_button(int width, int height, int x, int y) {
    ViewGeometry g{};
    view_geometry_compute(&g, uint32_t(width), uint32_t(height), WORK_BUFFER_SIZE);
    return {int(g.panel_x) + x + 17, int(g.panel_y) + y + 14};
}
constexpr int GOTO_LIST_X = 485, GOTO_LIST_Y = 29;
constexpr int UNIT_INFO_X = 449, UNIT_INFO_Y = 63;
constexpr int OPTIONS_BUTTON_X = 485, OPTIONS_BUTTON_Y = 63;

// The point of the overview's picture at 640 x 480 that picks (col, row) of the map
// loaded last (the deployment's): the overview's own picking scanned over the view.
ScreenPoint overview_point(int col, int row) {
    const OverviewGeometry g = overview_geometry(map_width, map_height, 640, 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            int32_t c = -1, r = -1;
            if (overview_pick(g, x, y, &c, &r) && c == col && r == row) return {x + 2, y + 2};
        }
    return {};
}

// A script's timeline from a moment on: each step waits its time after it.
struct Steps {
    Timeline t;
    int ms = 0;
    std::vector<std::string> pictures; // in the order taken

    void key(const std::string& name, int wait = SCREEN_MS) {
        t.key(ms, name);
        ms += wait;
    }
    void click(ScreenPoint p, const char* button = "left", int wait = SCREEN_MS) {
        t.click(ms, p, button);
        ms += wait;
    }
    // The pointer off the bar and the buttons, so that no quick help stands in the
    // next picture.
    void rest() {
        t.at(ms,
             "move " + std::to_string(tvtest::QUIET_POINT.x) + " " + std::to_string(tvtest::QUIET_POINT.y));
        ms += 300;
    }
    void picture(const std::string& name) {
        t.picture(ms, name);
        pictures.push_back(name);
        ms += 100;
    }
};

// A new campaign to Ashford's battle, deployed: the steps from the battle's start.
Steps deployed() {
    int chosen = 0;
    Steps s;
    s.t = tvtest::new_game_chosen(&chosen);
    const int deploy_at = tvtest::enter_mission(s.t, chosen, tvtest::FIRST_MISSION_TERRITORY);
    tvtest::WarMapPoints points;
    s.ms = tvtest::deploy(s.t, deploy_at, "M02_01", FIRST_UNITS, points);
    return s;
}

// Every screen of the battle at 640 x 480, then 800 x 600 chosen.
void visit_the_screens(Steps& s) {
    // The overview by Tab, and a pick by the ford.
    s.key("TAB");
    s.picture("overview");
    const ScreenPoint ford = overview_point(20, 40);
    EXPECT_GE(ford.x, 0) << "the ford lies on the overview's picture";
    s.click(ford);
    s.rest();
    s.picture("overview_picked");
    // The go-to list by its button, and its third card: the grenadiers.
    s.click(bar_button(640, 480, GOTO_LIST_X, GOTO_LIST_Y));
    s.picture("goto_list");
    s.click({2 + 163 * 2 + 20, 3 + 20});
    s.rest();
    s.picture("goto_picked");
    // The selected unit's information by the right button on the info button.
    s.click(bar_button(640, 480, UNIT_INFO_X, UNIT_INFO_Y), "right", SCREEN_MS * 2);
    s.picture("unit_info");
    s.key("ESC", SCREEN_MS * 2);
    s.rest();
    // The options: a save, the music a step louder, back; the next unit chosen; then
    // the load brings back the battle as it was saved.
    const ScreenPoint options = bar_button(640, 480, OPTIONS_BUTTON_X, OPTIONS_BUTTON_Y);
    s.click(options);
    s.picture("options");
    s.click(OPTIONS_SAVE);
    s.click(OPTIONS_MUSIC_PLUS);
    s.picture("options_saved");
    s.click(OPTIONS_BACK);
    s.rest();
    s.key("N");
    s.picture("next_unit");
    s.click(options);
    s.click(OPTIONS_LOAD);
    s.rest();
    s.picture("loaded");
    // The help.
    s.key("F1", SCREEN_MS * 2);
    s.picture("help");
    s.key("ESC", SCREEN_MS * 2);
    // 800 x 600 chosen, the options closed by their back button: the battle ends and
    // is entered again in that mode.
    s.click(options);
    s.click(OPTIONS_800);
    s.picture("options_800");
    s.click(OPTIONS_BACK, "left", SCREEN_MS * 3);
    s.picture("at_800");
    // The options there: the counter and the load kept, any key closes them.
    s.click(bar_button(800, 600, OPTIONS_BUTTON_X, OPTIONS_BUTTON_Y));
    s.rest();
    s.picture("options_at_800");
    s.key("SPACE");
}

// The script of the whole run, and its pictures in the order taken.
struct ScreensRun {
    std::string script;
    std::vector<std::string> pictures;
};

ScreensRun screens_run() {
    Steps s = deployed();
    visit_the_screens(s);
    // An Enter a turn until the computer's turn in which the picket is shot.
    for (int turn = 0; turn < TURNS_TO_THE_WIN; ++turn) s.key("ENTER", TURN_MS);
    s.picture("won_text");
    s.key("ENTER", TURN_MS);
    s.picture("won_statistics");
    s.key("ENTER", SCREEN_MS * 2);
    s.t.at(s.ms, "move " + std::to_string(tvtest::STRATEGIC_CORNER.x) + " " +
                     std::to_string(tvtest::STRATEGIC_CORNER.y));
    s.ms += SCREEN_MS;
    s.picture("big_map");
    // The end of the script closes the window: the campaign is saved.
    s.t.at(s.ms + 1000, "quit");
    return {s.t.text, s.pictures};
}

// The work directory's files as the flow left them.
std::map<std::string, std::string> work_files(const Game& g) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(g.dir.file("SAVE/WORKDIR"), ec))
        if (e.is_regular_file())
            files[e.path().filename().string()] = g.dir.read(g.work(e.path().filename()));
    return files;
}

std::vector<std::string> battle_lines(const Game& g) {
    std::vector<std::string> out;
    for (const std::string& s : g.trace())
        if (s.rfind("battle ", 0) == 0) out.push_back(s);
    return out;
}

} // namespace

TEST(BattleScreens, EveryScreenOnTheWayToAWonAshfordAndTheSameTwice) {
    Game g;
    REQUIRE_INSTALLED(g);
    g.install_unit_library();
    const ScreensRun run = screens_run();
    g.script = run.script;
    GameResult r = g.run();
    ASSERT_EQ(r.code, 0) << r.out;
    // Left for 800 x 600 (saved and entered again at once), then won.
    EXPECT_EQ(battle_lines(g), (std::vector<std::string>{"battle M02_01 4", "battle M02_01 1"}));
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR")) << g.dir.read("TARNVALE.ERR");
    for (const std::string& p : run.pictures) e2e::expect_reference(g, p, "screens_" + p + ".png");
    // The settings changed in the battle reach the configuration at the end.
    const std::string cfg = g.config();
    EXPECT_NE(cfg.find("WarMapMusicVolume(75)"), std::string::npos) << "64 and one step of 11\n" << cfg;
    EXPECT_NE(cfg.find("WarMapResolution(800x600)"), std::string::npos) << cfg;
    // The won battle leaves its map's state and the campaign, and nothing of the
    // battle (no pieces to resume, no mission save).
    const std::map<std::string, std::string> files = work_files(g);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.first);
    EXPECT_EQ(names, (std::vector<std::string>{"ASHFORD.MAP", "BIG_MAP.SAV"}));
    e2e::Campaign before = e2e::new_campaign_state(), after;
    ASSERT_TRUE(g.read_campaign("BIG_MAP.SAV", after));
    EXPECT_FALSE(before.is_held(2));
    EXPECT_TRUE(after.is_held(2)) << "Brackenfold is taken";
    EXPECT_EQ(after.money(), before.money() + 300) << "the mission's reward, EndOK(300,10)";
    EXPECT_EQ(after.prestige(), before.prestige() + 10);

    Game again;
    again.install_unit_library();
    again.script = run.script;
    ASSERT_EQ(again.run().code, 0);
    EXPECT_EQ(battle_lines(again), battle_lines(g));
    EXPECT_TRUE(work_files(again) == files) << "two runs wrote different files";
    EXPECT_EQ(again.config(), cfg);
    for (const std::string& p : run.pictures)
        EXPECT_EQ(again.pictures.read(p + ".png"), g.pictures.read(p + ".png")) << p;
}
