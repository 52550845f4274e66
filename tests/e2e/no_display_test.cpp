// A window nobody can see: the game and ./play.sh stop with one clear line when
// SDL would only find a driver that shows nothing, and start when the user named
// such a driver on purpose.
#include "tests/support/game_run.h"

namespace {

// Every file under dir with its size, to see that a run left the directory alone.
std::string listing(const std::string& dir) {
    std::string out;
    std::vector<std::string> lines;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        lines.push_back(e.path().string() + (e.is_regular_file() ? " " + std::to_string(e.file_size()) : ""));
    std::sort(lines.begin(), lines.end());
    for (auto& l : lines) out += l + "\n";
    return out;
}

// Hang guards: the fault is a game that runs on forever; a start that stops ends
// long before the first, a started game's scripted run before the second (a
// sanitizer build included).
constexpr const char* HANG_GUARD = "timeout 10 ";
constexpr const char* RUN_GUARD = "timeout 120 ";
constexpr int TIMED_OUT = 124;
// A session with no display, as over ssh without -X: its runtime directory is
// there (the Wayland client library complains without one) but nothing listens.
std::string no_display_env(const tvtest::TempDir& runtime) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + runtime.path() +
           " SDL_AUDIODRIVER=dummy ";
}

TEST(NoDisplay, TheWindowStartsOnlyOnADriverThatShowsOneOrWasNamed) {
    tvtest::TempDir runtime;
    const std::string NO_DISPLAY_ENV = no_display_env(runtime);
    struct Case {
        const char* name;
        std::string env;
        std::string args;
        bool starts;
    } cases[] = {
        {"no display, no driver named", NO_DISPLAY_ENV, "", false},
        // The window libraries' own leaks are not the game's.
        {"SDL_VIDEODRIVER=offscreen",
         NO_DISPLAY_ENV + "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 ", "", true},
        {"--video-driver offscreen", NO_DISPLAY_ENV + "ASAN_OPTIONS=detect_leaks=0 ",
         "--video-driver offscreen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Game g;
        ASSERT_TRUE(g.installed) << "the bundled data is not built";
        g.dir.write("quit.txt", "wait 100\nquit\n");
        std::string before = listing(g.dir.path());
        std::string cmd = "cd " + g.dir.path() + " && " + c.env + (c.starts ? RUN_GUARD : HANG_GUARD) +
                          e2e::GAME + " --window " + c.args + " --clock virtual --game-dir " + g.dir.path() +
                          " --cd-dir " + e2e::CD + " --script " + g.dir.file("quit.txt") + " 2>&1";
        tvtest::CommandResult r = tvtest::run_command(cmd);
        ASSERT_NE(r.code, TIMED_OUT) << r.out;
        if (c.starts) {
            EXPECT_EQ(r.code, 0) << r.out;
            EXPECT_EQ(r.out.find("no display"), std::string::npos) << r.out;
            EXPECT_TRUE(g.dir.exists("TARNVALE.CFG")) << "the game ran and wrote its settings";
        } else {
            EXPECT_EQ(r.code, HOST_EXIT_NO_DISPLAY) << r.out;
            EXPECT_EQ(r.out, std::string("tarnvale: ") + HOST_NO_DISPLAY + "\n");
            EXPECT_EQ(listing(g.dir.path()), before) << "nothing was written to the game directory";
        }
    }
}

TEST(NoDisplay, PlayShSaysHowToPlayBeforePreparingAnything) {
    tvtest::TempDir home, runtime;
    std::string cmd = no_display_env(runtime) + "TARNVALE_SKIP_BUILD=1 XDG_DATA_HOME=" + home.path() + " " +
                      HANG_GUARD + TV_SOURCE_DIR + "/play.sh 2>&1";
    tvtest::CommandResult r = tvtest::run_command(cmd);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ssh -X"), std::string::npos) << r.out;
    EXPECT_FALSE(home.exists("tarnvale")) << "no game directory was prepared";
}

} // namespace
