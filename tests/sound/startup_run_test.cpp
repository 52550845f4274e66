// The game's start-up with and without sound drivers, run as a program.
#include "tests/support/test_host.h"
#include "tests/support/game_binary.h"
#include "tests/support/require.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {
struct GameRun {
    int code;
    std::string out;
};

GameRun run_game(const std::string& env, const std::string& args) {
    // A script that ends at once: the menu leaves at the host's request to end, also
    // in a window. The system's window libraries keep buffers to the end, which the
    // leak checker would report; the game's own memory is checked by the headless runs.
    tvtest::TempDir script;
    script.write("script.txt", "wait 100\n");
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + env + " " + tvtest::GAME_BINARY + " " + args +
                      " --script " + script.file("script.txt") + " 2>&1";
    tvtest::CommandResult c = tvtest::run_command(cmd);
    return GameRun{c.code, c.out};
}

// The game reads its data from the bundled CD tree. The unit types are read
// before the CD marker file, on the archive layer's first CD letter X.
std::string game_dirs(const tvtest::TempDir& dir) {
    dir.write("TARNVALE.CD", "X");
    return "--game-dir " + dir.path() + " --cd-letter X --cd-dir " + tvtest::BUNDLED_CD;
}
} // namespace

TEST(SoundStartup, SdlDummyDriverFindsTheCardAndTheGameRuns) {
    REQUIRE_GAME();
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir dir;
    dir.write("DRIVERS/DIG.INI", "driver=sdl\n");
    dir.write("DRIVERS/MDI.INI", "driver=none\n");
    GameRun r = run_game("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy",
                         game_dirs(dir) + " --window --clock virtual --audio-driver dummy");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(" ■ no midi card specified (run setup.bat)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ■ sound card for playing sound effects was found\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ■ initializing timer service\n"), std::string::npos) << r.out;
}

TEST(SoundStartup, NoDriverFileRunsSilent) {
    REQUIRE_GAME();
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir dir;
    GameRun r = run_game("SDL_AUDIODRIVER=dummy", game_dirs(dir) + " --headless");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(" ■ no digi card specified (run setup.bat)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" ■ no midi card specified (run setup.bat)\n"), std::string::npos) << r.out;
}

TEST(SoundStartup, HeadlessRunTakesTheSilentDriver) {
    REQUIRE_GAME();
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir dir;
    dir.write("DRIVERS/DIG.INI", "driver=sdl\n");
    GameRun r = run_game("SDL_AUDIODRIVER=nosuchdriver", game_dirs(dir) + " --headless");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(" ■ sound card for playing sound effects was found\n"), std::string::npos) << r.out;
}

TEST(SoundStartup, DriverThatCannotStartRunsSilent) {
    REQUIRE_GAME();
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir dir;
    dir.write("DRIVERS/DIG.INI", "driver=sdl\n");
    GameRun r = run_game("SDL_AUDIODRIVER=nosuchdriver SDL_VIDEODRIVER=dummy",
                         game_dirs(dir) + " --window --clock virtual --audio-driver nosuchdriver");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(" ■ error initializing specified sound card !!!!\n"), std::string::npos) << r.out;
}
