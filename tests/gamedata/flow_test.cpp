// The program flow over the bundled game, each run in a child process so that it
// starts as a fresh program does: what a tutorial leaves the sound layer with.
#include "gamedata/flow/flow.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "tests/support/game_binary.h"
#include "tests/support/menu_script.h"
#include "tests/support/require.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
