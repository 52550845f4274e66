// ./play.sh under Xvfb: the game directory it prepares, and the window showing
// the logos and then the menu.
#include "tests/support/game_run.h"
#include "tests/support/require.h"

#include <cstdlib>

namespace {

// The shots are half a second apart, so 52 of them take at least 26 seconds, which roughly fills
// the time until the script's quit at 27000 ms.
constexpr int SHOTS = 52;

// The window's picture as raw RGB (ImageMagick).
bool screenshot_rgb(const std::string& png, std::vector<uint8_t>& rgb, int& w, int& h) {
    // ImageMagick writes the size and the raw pixels to two files beside the picture. False means
    // that convert failed, the size could not be read, or the bytes are not exactly w * h * 3; the
    // caller then skips the shot.
    std::string size_file = png + ".size";
    std::string cmd = "convert " + png + " -format '%w %h' info: > " + size_file + " && convert " + png +
                      " -depth 8 rgb:" + png + ".rgb";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream sf(size_file);
    if (!(sf >> w >> h)) return false;
    std::ifstream f(png + ".rgb", std::ios::binary);
    rgb.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return rgb.size() == size_t(w) * size_t(h) * 3;
}

// The fraction of pixels that pass the test, 0 for an empty picture. The test is a plain function
// pointer, so a lambda given here cannot capture.
double share(const std::vector<uint8_t>& rgb, bool (*test)(int r, int g, int b)) {
    size_t n = rgb.size() / 3, hits = 0;
    for (size_t i = 0; i < n; ++i)
        if (test(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2])) ++hits;
    return n ? double(hits) / double(n) : 0.0;
}

TEST(Window, PlayShPreparesTheGameDirectoryAndShowsTheLogosAndTheMenu) {
    for (const char* tool : {"xvfb-run", "import", "convert"}) TV_REQUIRE(tvtest::have_command(tool), tool);
    REQUIRE_GAME();
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir home;
    home.write("quit.txt", "at 27000\nquit\n");
    // The game runs in the background on the real clock, in a window as large as
    // the virtual display; the screen is taken every half second and the script
    // ends the game.
    std::string inner =
        "TARNVALE_SKIP_BUILD=1 TARNVALE_BUILD_DIR=" + tvtest::BUILD_DIR + " XDG_DATA_HOME=" + home.path() +
        " " + TV_SOURCE_DIR + "/play.sh --scale 1 --script " + home.file("quit.txt") + " > " +
        home.file("out.txt") + " 2>&1 & pid=$!; i=0; while [ $i -lt " + std::to_string(SHOTS) +
        " ]; do sleep 0.5; import -window root " + home.path() + "/shot_$i.png; i=$((i+1)); done; wait $pid";
    // The inner script stands in single quotes, so $!, $i and $pid reach the inner shell
    // unexpanded, and no path put into it may hold a single quote. Its last command is wait $pid,
    // which makes the game's exit code the result asserted below. Leak detection is off so that a
    // leak report cannot change that code.
    std::string cmd =
        "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 640x480x24' "
        "sh -c '" +
        inner + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << home.read("out.txt");

    std::string game = home.path() + "/tarnvale";
    EXPECT_TRUE(std::filesystem::exists(game + "/DATA/COMMON.FS"));
    EXPECT_EQ(home.read("tarnvale/TARNVALE.CD"), "D");
    EXPECT_NE(home.read("tarnvale/DRIVERS/DIG.INI").find("driver=sdl"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(game + "/TARNVALE.CFG")) << home.read("out.txt");
    EXPECT_TRUE(std::filesystem::is_directory(game + "/SAVE/WORKDIR"));

    // The first logo's warm diamond, and later the menu's own picture around its column.
    std::ifstream pf(e2e::GEN_COMMON + "/MAINMENU.LZ", std::ios::binary);
    // Despite its extension the file is read as it stands: one palette index for each of the 640 x
    // 480 pixels, with 256 colours of three bytes in the palette.
    const std::string menu_px((std::istreambuf_iterator<char>(pf)), std::istreambuf_iterator<char>());
    std::ifstream lf(e2e::GEN_COMMON + "/MAINMENU.PAL", std::ios::binary);
    const std::string menu_pal((std::istreambuf_iterator<char>(lf)), std::istreambuf_iterator<char>());
    ASSERT_EQ(menu_px.size(), 640u * 480u);
    ASSERT_EQ(menu_pal.size(), 768u);
    int logo_at = -1, menu_at = -1;
    for (int i = 0; i < SHOTS; ++i) {
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        // The shell loop does not look at import's result, so a missing or broken shot is passed
        // over here instead of failing the test.
        if (!screenshot_rgb(home.file("shot_" + std::to_string(i) + ".png"), rgb, w, h)) continue;
        EXPECT_EQ(w, 640);
        bool logo =
            share(rgb, [](int r, int g, int b) { return r > 100 && r > g + 20 && g > b + 10; }) > 0.05;
        size_t same = 0;
        // Pixel p is at the same place in both pictures only when the widths agree; at another
        // width nothing is counted and the shot cannot pass as the menu.
        for (size_t p = 0; w == 640 && p < menu_px.size() && 3 * p + 2 < rgb.size(); ++p) {
            uint32_t want = e2e::shown(menu_pal, uint8_t(menu_px[p]));
            same += (uint32_t(rgb[3 * p]) << 16 | uint32_t(rgb[3 * p + 1]) << 8 | rgb[3 * p + 2]) == want;
        }
        // More than half of the 307200 pixels must have exactly the menu's colour, which leaves
        // room for what is drawn over the picture.
        bool menu = same > menu_px.size() / 2;
        if (logo && logo_at < 0) logo_at = i;
        // The menu counts only from the first logo on. A shot taken for both would give equal
        // indices and fail the strict comparison below.
        if (menu && logo_at >= 0 && menu_at < 0) menu_at = i;
    }
    EXPECT_GE(logo_at, 0) << "the first logo was seen";
    EXPECT_GT(menu_at, logo_at) << "then the menu";

    // A second run keeps the directory and its settings.
    std::string settings = home.read("tarnvale/TARNVALE.CFG");
    // The marker file would disappear if the second run made the directory anew.
    home.write("tarnvale/SAVE/WORKDIR/KEEP.SAV", "x");
    std::string again = "TARNVALE_SKIP_BUILD=1 TARNVALE_BUILD_DIR=" + tvtest::BUILD_DIR +
                        " XDG_DATA_HOME=" + home.path() + " " + TV_SOURCE_DIR +
                        "/play.sh --clock virtual --script " + home.file("quit.txt") + " > " +
                        home.file("out2.txt") + " 2>&1";
    ASSERT_EQ(
        std::system(
            ("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a sh -c '" + again + "'").c_str()),
        0)
        << home.read("out2.txt");
    EXPECT_EQ(home.read("tarnvale/TARNVALE.CFG"), settings);
    EXPECT_TRUE(std::filesystem::exists(game + "/SAVE/WORKDIR/KEEP.SAV"));
}

} // namespace
