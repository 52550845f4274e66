// The launcher's real window under Xvfb: a shaped window in the middle of the
// screen showing the reviewed picture, the screen's own black where the outline
// cuts it away; closing it (as the system does at the end of a session) ends it.
#include "launcher_fixture.h"
#include "tests/support/require.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr int SCREEN_W = 800, SCREEN_H = 600;

// A picture as raw RGB through ImageMagick.
bool rgb_of(const std::string& png, std::vector<uint8_t>& rgb, int w, int h) {
    std::string raw = png + ".rgb";
    if (std::system(("convert " + png + " -depth 8 rgb:" + raw).c_str()) != 0) return false;
    std::ifstream f(raw, std::ios::binary);
    rgb.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return rgb.size() == size_t(w) * size_t(h) * 3;
}

TEST(LauncherWindow, AShapedWindowInTheMiddleOfTheScreen) {
    for (const char* tool : {"xvfb-run", "import", "convert"}) TV_REQUIRE(tvtest::have_command(tool), tool);
    ltest::Env env;
    // The launcher in the background; the screen is taken once it shows, then
    // the launcher is told to end as a closing session does.
    std::string inner = std::string(TV_LAUNCHER_BINARY) + " --cd-dir " + env.cd + " --c-dir " + env.c +
                        " --store " + env.store + " > " + env.root.file("out.txt") +
                        " 2>&1 & pid=$!; sleep 5; import -window root " + env.root.file("shot.png") +
                        "; kill -TERM $pid; wait $pid";
    std::string cmd =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
        "'-screen 0 " +
        std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + "x24' sh -c '" + inner + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << env.root.read("out.txt");
    std::vector<uint8_t> shot, want;
    ASSERT_TRUE(rgb_of(env.root.file("shot.png"), shot, SCREEN_W, SCREEN_H));
    std::string reference = std::string(TV_SOURCE_DIR) + "/tests/launcher/reference/not_installed.png";
    ASSERT_TRUE(rgb_of(reference, want, LAUNCHER_WINDOW_W, LAUNCHER_WINDOW_H));
    int left = (SCREEN_W - LAUNCHER_WINDOW_W) / 2, top = (SCREEN_H - LAUNCHER_WINDOW_H) / 2;
    size_t inside = 0, outside = 0, wrong = 0;
    for (int y = 0; y < LAUNCHER_WINDOW_H; ++y)
        for (int x = 0; x < LAUNCHER_WINDOW_W; ++x) {
            const uint8_t* w = &want[(size_t(y) * LAUNCHER_WINDOW_W + size_t(x)) * 3];
            const uint8_t* s = &shot[(size_t(top + y) * SCREEN_W + size_t(left + x)) * 3];
            // The reference shows the desktop's colour where the window is cut away.
            bool cut = (uint32_t(w[0]) << 16 | uint32_t(w[1]) << 8 | w[2]) == 0x2F4F6Fu;
            (cut ? outside : inside) += 1;
            bool same =
                cut ? (s[0] == 0 && s[1] == 0 && s[2] == 0) : (s[0] == w[0] && s[1] == w[1] && s[2] == w[2]);
            wrong += !same;
        }
    EXPECT_GT(outside, 1000u);
    EXPECT_GT(inside, 100000u);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
