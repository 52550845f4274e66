// The program flow over the bundled game, each run in a child process so that it
// starts as a fresh program does: what a tutorial leaves the sound layer with.
#include "gamedata/flow/flow.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "tests/support/game_binary.h"
#include "tests/support/require.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Menu choice 100 (tutorial 1) with the battle's answer, then exit. The sample
// volume override the program ended with, or -2 when the run failed.
int32_t override_after_tutorial(const char* battle) {
    tvtest::TempDir dir;
    if (!tvtest::install_bundled_game(dir)) return -2;
    pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(200); // the text screen's lines
        ::setenv("TARNVALE_MENU", "100,0", 1);
        ::setenv("TARNVALE_BATTLE", battle, 1);
        archive_close_current();
        tvtest::start_headless(dir.path(), tvtest::BUNDLED_CD);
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
