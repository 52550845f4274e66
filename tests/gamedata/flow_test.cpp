// The program flow over the bundled game, each run in a child process so that it
// starts as a fresh program does: what a tutorial leaves the sound layer with, and
// the notice of a save that fails on the way to the menu.
#include "gamedata/flow/flow.h"
#include "host/dos_faults.h"
#include "tests/support/game_run.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "tests/support/game_binary.h"
#include "tests/support/menu_script.h"
#include "tests/support/require.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tutorial 1 chosen in the menu with the battle's answer, then the script's end
// leaves the menu. The sample volume override the program ended with, or -2 when
// the run failed.
int32_t override_after_tutorial(const char* battle) {
    tvtest::TempDir dir;
    if (!tvtest::install_bundled_game(dir)) return -2;
    dir.write("script.txt", tvtest::MenuScript(true).tutorial(1).text());
    pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(200); // the text screen's lines
        ::setenv("TARNVALE_BATTLE", battle, 1);
        archive_close_current();
        HostOptions o = tvtest::headless_options(dir.path(), tvtest::BUNDLED_CD);
        o.script = dir.file("script.txt");
        host_stop();
        std::string error;
        if (!host_start(o, error)) ::_exit(200);
        int code = game_main({});
        ::_exit(code == 0 ? int(sample_volume_override + 1) : 200);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
    int code = WEXITSTATUS(status);
    return code == 200 ? -2 : code - 1;
}

TEST(Flow, ATutorialThatFailsOrIsLeftGoesToTheMenuWithoutTheStrategicMusic) {
    REQUIRE_BUNDLED_DATA();
    struct Case {
        const char* battle;
        int32_t override_volume; // -1 none; 127 the strategic music's sample volume
    };
    const Case cases[] = {
        {"1", 127}, // won: the passes go on and start the music again
        {"0", 127}, // lost: the same
        {"-1", -1}, // not set up: the passes end at once
        {"2", -1},  // left to the menu: the same
    };
    for (const Case& c : cases) EXPECT_EQ(override_after_tutorial(c.battle), c.override_volume) << c.battle;
}

} // namespace

namespace {

const std::string REFERENCE = std::string(TV_SOURCE_DIR) + "/tests/gamedata/reference/";

// Runs the game in a child over g's directory with the answers in env ("NAME=value"
// pairs) and the script, the nth rename from the start failing. The exit code, -1
// when the run did not end.
int run_with_failing_rename(const e2e::Game& g, const std::vector<std::pair<std::string, std::string>>& env,
                            int32_t rename) {
    g.dir.write("script.txt", g.script);
    pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(200);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv("TARNVALE_TRACE", "C:\\TRACE.TXT", 1);
        archive_close_current();
        HostOptions o = tvtest::headless_options(g.dir.path(), tvtest::BUNDLED_CD);
        o.seed = 1;
        o.script = g.dir.file("script.txt");
        o.picture_dir = g.pictures.path();
        host_stop();
        std::string error;
        if (!host_start(o, error)) ::_exit(201);
        DosFaults faults;
        faults.watched = DOS_CALL_RENAME; // a state file is written whole, then renamed into place
        faults.fail_call = rename;
        dos_faults_arm(faults);
        ::_exit(game_main({}));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Level 2 with territory 3 held beside territory 5, whose mission is M02_05, and
// one unit to send there.
e2e::Campaign level2() {
    e2e::Campaign c(2);
    c.held(3).mission(1, "M02_01").mission(3, "M02_03").mission(5, "M02_05").money(500);
    c.neighbours(3, 1u << 5).neighbours(5, 1u << 3).rifle_unit();
    return c;
}

// After the menu's continue: the big map faded in.
constexpr int BIG_MAP_AFTER_CONTINUE_MS = 5000;
// From the campaign's end to the notice standing.
constexpr int NOTICE_UP_MS = 3000;
// Where the menu's continue left the pointer, as the notice's picture shows it.
const tvtest::MenuPoint NOTICE_POINTER = tvtest::menu_item(1);

// Continue in the menu (up after the logos, no intro with a campaign saved), the way
// to the menu on the big map; the notice waits for a key, then the menu stands again.
std::string notice_script(bool attack) {
    tvtest::MenuScript m(false);
    m.continue_game().wait(BIG_MAP_AFTER_CONTINUE_MS);
    if (attack)
        m.attack(5);
    else
        m.back_to_menu();
    m.move(NOTICE_POINTER).wait(NOTICE_UP_MS).picture("notice").wait(1000).key("ENTER").wait(3000);
    return m.picture("after").text();
}

TEST(Flow, AGameThatCannotBeSavedOnTheWayToTheMenuIsToldToThePlayer) {
    struct Case {
        const char* what;
        bool attack; // else back to the menu from the options
        const char* battle;
        int32_t rename;   // the failing one, counted from 0
        const char* lost; // the file not written
    };
    const Case cases[] = {
        // The campaign saved on the way to the menu is the run's first rename.
        {"the campaign", false, "", 0, "BIG_MAP.SAV"},
        // A battle left to the menu: its three pieces, then RET_DATA.CNT.
        {"the battle's return", true, "2", 3, "RET_DATA.CNT"},
    };
    for (const Case& c : cases) {
        e2e::Game g;
        REQUIRE_INSTALLED(g);
        e2e::Campaign before = level2();
        g.write_work("BIG_MAP.SAV", before.b);
        std::string saved = g.dir.read(g.work("BIG_MAP.SAV"));
        g.script = notice_script(c.attack);
        std::vector<std::pair<std::string, std::string>> env;
        if (*c.battle) env.push_back({"TARNVALE_BATTLE", c.battle});
        EXPECT_EQ(run_with_failing_rename(g, env, c.rename), 0) << c.what;
        if (std::string(c.lost) == "BIG_MAP.SAV")
            EXPECT_EQ(g.dir.read(g.work("BIG_MAP.SAV")), saved) << "the old campaign stays whole";
        else
            EXPECT_FALSE(g.dir.exists(g.work(c.lost))) << c.what;
        EXPECT_NE(g.dir.read("TARNVALE.ERR").find(c.lost), std::string::npos)
            << c.what << ": " << g.dir.read("TARNVALE.ERR");
        e2e::expect_reference(g, "notice", "save_failed.png", REFERENCE);
        EXPECT_TRUE(std::filesystem::exists(g.pictures.file("after.png"))) << c.what << ": the run went on";
        e2e::Picture after;
        ASSERT_TRUE(e2e::read_png(g.pictures.file("after.png"), after)) << c.what;
        EXPECT_GT(e2e::match(after, "MAINMENU"), 0.7) << c.what << ": then the menu";
    }
}

} // namespace
