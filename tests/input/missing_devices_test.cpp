// The game program itself, run headless: a missing mouse or keyboard ends it
// with its own message and exit code.
#include "tests/support/test_host.h"
#include "tests/support/game_binary.h"
#include "tests/support/require.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

using tvtest::TempDir;

namespace {

struct GameRun {
    int code;
    std::string out;
};

// Runs the game to its end and returns its exit code and output. Standard error is merged into the
// output, so a message is found whichever stream it was written to.
GameRun run_game(const std::string& args) {
    std::string cmd = tvtest::GAME_BINARY + " " + args + " 2>&1";
    tvtest::CommandResult c = tvtest::run_command(cmd);
    return GameRun{c.code, c.out};
}

TEST(MissingDevices, NoMouseEndsWith2AndNoKeyboardWith7) {
    REQUIRE_GAME();
    REQUIRE_BUNDLED_DATA();
    TempDir dir;
    // The start-up reads its tables from the bundled data first, from the CD's default letter.
    const std::string& cd = tvtest::BUNDLED_CD;
    // Ends in a space because each run appends its own option.
    std::string base = "--headless --seed 1 --game-dir " + dir.path() + " --cd-letter X --cd-dir " + cd + " ";
    GameRun mouse = run_game(base + "--no-mouse");
    EXPECT_EQ(mouse.code, 2);
    EXPECT_NE(mouse.out.find("Error initializing mouse driver !!!!"), std::string::npos) << mouse.out;
    GameRun keys = run_game(base + "--no-keyboard");
    EXPECT_EQ(keys.code, 7);
    EXPECT_NE(keys.out.find("Error initializing keyboard !!!!"), std::string::npos) << keys.out;
    // A control run with both devices present: exit code 0 shows that the 2 and 7 above come from
    // the missing device and not from the shared options.
    dir.write("s.txt", "move 10 10\nbutton down left\nkey down ESC\nkey up ESC\nwait 100\n");
    GameRun scripted = run_game(base + "--script " + dir.file("s.txt"));
    EXPECT_EQ(scripted.code, 0) << scripted.out;
    // A directory and a device can both be opened by name, so the file type has to be checked.
    // /dev/zero has no end, and reading it whole would never finish.
    struct Bad {
        std::string script;
        const char* why;
    } bad_scripts[] = {
        {dir.file("missing.txt"), "cannot be read"},
        {dir.path(), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
    };
    for (const Bad& b : bad_scripts) {
        GameRun bad = run_game(base + "--script " + b.script);
        // Code 1 keeps a bad script apart from the device errors 2 and 7.
        EXPECT_EQ(bad.code, 1) << "a script that cannot be read stops the start: " << b.script;
        EXPECT_NE(bad.out.find(b.why), std::string::npos) << bad.out;
    }
}

} // namespace
