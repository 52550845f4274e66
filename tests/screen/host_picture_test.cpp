// Pictures of the screen: the host's PNG of the displayed page, and a real
// window under Xvfb that keeps the picture's shape when scaled.
#include "tests/support/screen_fixture.h"

#include "host/video.h"
#include "tests/support/require.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace tvtest;

namespace {

// Writes "w h" and then, for each point, "r g b" of a PNG, one line each.
std::string png_samples(const std::string& python, const std::string& png, const std::string& points,
                        const std::string& out) {
    std::string cmd = python +
                      " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
                      "pts = [tuple(map(int, p.split(','))) for p in sys.argv[2].split()]; "
                      "f = open(sys.argv[3], 'w'); f.write('%d %d\\n' % im.size); "
                      "[f.write('%d %d %d\\n' % im.getpixel(p)) for p in pts]\" " +
                      png + " '" + points + "' " + out;
    if (std::system(cmd.c_str()) != 0) return "";
    std::FILE* f = std::fopen(out.c_str(), "r");
    if (!f) return "";
    std::string s;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) s += buf;
    std::fclose(f);
    return s;
}

// Four quadrants in colours 1 to 4 with distinct palette entries.
void draw_quadrants() {
    int w = screen_width, h = screen_height;
    std::vector<uint8_t> pic(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pic[size_t(y) * w + x] = uint8_t(1 + (x >= w / 2) + 2 * (y >= h / 2));
    screen_put_rect(0, 0, w, h, pic.data(), w);
    uint8_t pal[768] = {};
    const uint8_t colours[4][3] = {{252, 0, 0}, {0, 252, 0}, {0, 0, 252}, {252, 252, 0}};
    for (int c = 0; c < 4; ++c) std::memcpy(pal + (c + 1) * 3, colours[c], 3);
    palette_set(pal);
}

const char* const QUADRANT_RGB[4] = {"255 0 0", "0 255 0", "0 0 255", "255 255 0"};

// Runs the current test of this program again under xvfb-run, where the real window
// test runs.
void run_in_window_child() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    // The system's message-bus library keeps a buffer to the end, which the leak
    // checker reports; the window code's own memory is checked by the headless tests.
    std::string cmd = "TV_WINDOW_TEST_CHILD=1 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                      "xvfb-run -a -s '-screen 0 2100x1600x24' " +
                      std::string(self) + " --gtest_filter=" + test->test_suite_name() + "." + test->name();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// A window test runs itself again under xvfb-run; there (in_child) it has a real
// window on a host at scale 1 with the plain gamma.
class HostWindow : public ::testing::Test {
  protected:
    TempDir dir;
    std::string python = python_with_pil();
    bool in_child = std::getenv("TV_WINDOW_TEST_CHILD") != nullptr;

    void SetUp() override {
        if (!in_child) {
            TV_REQUIRE(have_command("xvfb-run"), "xvfb-run");
            TV_REQUIRE(!python.empty(), "python3 with Pillow");
            run_in_window_child();
            return;
        }
        HostOptions o = headless_options(dir.path());
        o.headless = false;
        o.scale = 1;
        host_stop();
        std::string error;
        ASSERT_TRUE(host_start(o, error)) << error;
        screen_reset_state();
        palette_load_gamma(nullptr, 0);
    }
};

} // namespace

TEST(HostPicture, PngOfTheDisplayedPage) {
    std::string python = python_with_pil();
    TV_REQUIRE(!python.empty(), "python3 with Pillow");
    TempDir dir;
    start_screen_host(dir.path());
    palette_load_gamma(nullptr, 0);
    EXPECT_FALSE(host_video_save_png(dir.file("text.png").c_str())); // text mode: no picture
    ASSERT_TRUE(enter_mode(0x103));
    draw_quadrants();
    screen_flip_page(); // the page shown is now page 2: draw there as well
    draw_quadrants();
    ASSERT_TRUE(host_video_save_png(dir.file("page.png").c_str()));
    std::string s =
        png_samples(python, dir.file("page.png"), "10,10 790,10 10,590 790,590", dir.file("s.txt"));
    EXPECT_EQ(s, std::string("800 600\n") + QUADRANT_RGB[0] + "\n" + QUADRANT_RGB[1] + "\n" +
                     QUADRANT_RGB[2] + "\n" + QUADRANT_RGB[3] + "\n");
    host_stop();
}

TEST_F(HostWindow, EachModeScaledWithItsShape) {
    if (!in_child) return;
    struct Case {
        uint16_t mode;
        int win_w, win_h;
        int vx, vy, vw, vh; // where the picture must lie
    };
    const Case cases[] = {
        {0x101, 1000, 600, 100, 0, 800, 600}, // wider window: bars left and right, sharp scaling
        {0x101, 1280, 960, 0, 0, 1280, 960},  // exactly twice: integer scaling, no bars
        {0x103, 800, 900, 0, 150, 800, 600},  // taller window: bars above and below
        {0x105, 1100, 768, 38, 0, 1024, 768}, // the mode's own size, centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << std::hex << c.mode << std::dec << " window " << c.win_w << "x" << c.win_h);
        ASSERT_TRUE(enter_mode(c.mode));
        ASSERT_TRUE(host_video_has_window());
        draw_quadrants();
        for (int i = 0; i < 20; ++i) host_yield();
        host_video_resize_window(c.win_w, c.win_h);
        int x, y, w, h;
        ASSERT_TRUE(host_video_viewport(&x, &y, &w, &h));
        EXPECT_EQ(x, c.vx);
        EXPECT_EQ(y, c.vy);
        EXPECT_EQ(w, c.vw);
        EXPECT_EQ(h, c.vh);
        std::string png = dir.file("window.png");
        ASSERT_TRUE(host_video_save_window_png(png.c_str()));
        // Quadrant centres, points just inside each corner of the picture, and the bars.
        auto pt = [](int px, int py) { return std::to_string(px) + "," + std::to_string(py) + " "; };
        std::string points = pt(c.vx + c.vw / 4, c.vy + c.vh / 4) + pt(c.vx + 3 * c.vw / 4, c.vy + c.vh / 4) +
                             pt(c.vx + c.vw / 4, c.vy + 3 * c.vh / 4) +
                             pt(c.vx + 3 * c.vw / 4, c.vy + 3 * c.vh / 4) + pt(c.vx + 1, c.vy + 1) +
                             pt(c.vx + c.vw - 2, c.vy + c.vh - 2);
        std::string want = std::to_string(c.win_w) + " " + std::to_string(c.win_h) + "\n";
        for (int q = 0; q < 4; ++q) want += std::string(QUADRANT_RGB[q]) + "\n";
        want += std::string(QUADRANT_RGB[0]) + "\n" + QUADRANT_RGB[3] + "\n";
        if (c.vx > 0) {
            points += pt(c.vx / 2, c.win_h / 2) + pt(c.win_w - 1 - c.vx / 2, c.win_h / 2);
            want += "0 0 0\n0 0 0\n";
        }
        if (c.vy > 0) {
            points += pt(c.win_w / 2, c.vy / 2) + pt(c.win_w / 2, c.win_h - 1 - c.vy / 2);
            want += "0 0 0\n0 0 0\n";
        }
        EXPECT_EQ(png_samples(python, png, points, dir.file("s.txt")), want);
        // A window point maps back to the screen pixel under it.
        int sx = -1, sy = -1;
        ASSERT_TRUE(host_video_window_to_screen(c.vx + c.vw - 1, c.vy + c.vh - 1, &sx, &sy));
        EXPECT_EQ(sx, screen_width - 1);
        EXPECT_EQ(sy, screen_height - 1);
    }
    screen_set_text_mode();
    EXPECT_FALSE(host_video_has_window());
    host_stop();
}

// The window's texture follows rows written straight into the card: only the rows of
// the written blocks are compared, and only the changed ones converted and uploaded.
TEST_F(HostWindow, RowsWrittenStraightIntoTheCardReachTheWindow) {
    if (!in_child) return;
    ASSERT_TRUE(enter_mode(0x101));
    draw_quadrants();
    for (int i = 0; i < 20; ++i) host_yield();
    host_video_resize_window(640, 480);
    std::string png = dir.file("window.png");
    const std::string points = "100,150 100,151 100,152 500,151 100,300";
    ASSERT_TRUE(host_video_save_window_png(png.c_str()));
    EXPECT_EQ(png_samples(python, png, points, dir.file("s.txt")),
              std::string("640 480\n") + QUADRANT_RGB[0] + "\n" + QUADRANT_RGB[0] + "\n" + QUADRANT_RGB[0] +
                  "\n" + QUADRANT_RGB[1] + "\n" + QUADRANT_RGB[2] + "\n");
    // Row 151 (bytes 96640 to 97279, bank 1) in colour 4, through the write window.
    screen_set_bank_realmode(1);
    uint8_t* window = screen_write_ptr();
    ASSERT_NE(window, nullptr);
    std::memset(window + 151 * 640 - 65536, 4, 640);
    for (int i = 0; i < 20; ++i) host_yield();
    ASSERT_TRUE(host_video_save_window_png(png.c_str()));
    EXPECT_EQ(png_samples(python, png, points, dir.file("s.txt")),
              std::string("640 480\n") + QUADRANT_RGB[0] + "\n" + QUADRANT_RGB[3] + "\n" + QUADRANT_RGB[0] +
                  "\n" + QUADRANT_RGB[3] + "\n" + QUADRANT_RGB[2] + "\n");
    screen_set_text_mode();
    host_stop();
}
