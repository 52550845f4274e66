// Input through a real window under Xvfb: the pointer follows the host pointer
// at the window's scale, Alt+Enter stays with the host, the host's cursor is hidden.
#include "host/input.h"
#include "host/video.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/require.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using tvtest::TempDir;

namespace {

// Runs input through a window that SDL really opens, inside a virtual X display. The first process
// finds its own executable and starts it again under xvfb-run with an environment variable set;
// the second sees the variable and does the checks. Events are pushed into SDL's queue, host_yield
// gives the host its turns, and then the pointer_x, pointer_y and key queue globals are read. The
// cursor reader supplies a plain 16 x 16 shape, whose width sets the pointer's right limit.
int cursor16(const char*, uint8_t* dst, int capacity) {
    const int n = 2 + 16 * 16;
    if (n > capacity) return n;
    dst[0] = 16;
    dst[1] = 16;
    std::memset(dst + 2, 7, 16 * 16);
    return n;
}

// SDL copies the event into its queue, so the local may go out of scope. A pushed event leaves the
// position SDL itself keeps for the mouse unchanged.
void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// The modifier travels inside the event, so Alt+Enter needs no separate press of Alt.
void push_key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void settle() {
    for (int i = 0; i < 10; ++i) host_yield();
}

TEST(WindowInput, PointerFollowsTheHostPointerAtTheWindowScale) {
    if (!std::getenv("TV_WINDOW_TEST_CHILD")) {
        TV_REQUIRE(tvtest::have_command("xvfb-run"), "xvfb-run");
        char self[4096];
        // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = 0;
        // The 1600 x 1200 screen has room for the 1280 x 960 window. The child's output is thrown
        // away, so the exit code is all that tells the parent of a failure.
        std::string cmd = "TV_WINDOW_TEST_CHILD=1 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                          "xvfb-run -a -s '-screen 0 1600x1200x24' " +
                          std::string(self) + " --gtest_filter=WindowInput.* >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        return;
    }
    TempDir dir;
    HostOptions o = tvtest::headless_options(dir.path());
    o.headless = false;
    o.scale = 2;
    host_stop();
    std::string error;
    ASSERT_TRUE(host_start(o, error)) << error;
    screen_reset_state();
    ASSERT_TRUE(tvtest::enter_mode(SCREEN_MODE_640));
    ASSERT_TRUE(host_video_has_window());
    host_video_resize_window(1280, 960);
    key_reset_for_tests();
    pointer_reset_for_tests();
    ASSERT_EQ(key_install(), 1);
    pointer_set_cursor_reader(cursor16);
    pointer_load_cursors();
    ASSERT_EQ(pointer_init(), 1);
    key_set_mode(0);
    int vx, vy, vw, vh;
    ASSERT_TRUE(host_video_viewport(&vx, &vy, &vw, &vh));
    ASSERT_EQ(vw, 1280);

    // The viewport's corner is added because events carry window coordinates. At scale 2 the odd
    // offsets are truncated: 201 / 2 is 100 and 101 / 2 is 50.
    push_motion(vx + 201, vy + 101);
    settle();
    EXPECT_EQ(pointer_x, 100);
    EXPECT_EQ(pointer_y, 50);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "the game draws its own cursor";

    push_motion(vx + 641, vy + 481);
    settle();
    EXPECT_EQ(pointer_x, 320);
    EXPECT_EQ(pointer_y, 240);

    // The game holds its pointer at its right limit: the host pointer is moved there.
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_WarpMouseInWindow(window, vx + 641, vy + 481);
    // Focus arrives from the X server some time after the warp, so it is polled up to 50 times.
    for (int i = 0; i < 50 && SDL_GetMouseFocus() != window; ++i) {
        SDL_Delay(5);
        settle();
    }
    // Without a window system that gives the window the pointer, this part cannot be seen.
    if (SDL_GetMouseFocus() == window) {
        // 1279 / 2 would be 639, but a cursor 16 wide stops at 640 - 16 = 624; 601 / 2 gives 300.
        SDL_WarpMouseInWindow(window, vx + 1279, vy + 601); // the player's own move
        for (int i = 0; i < 20; ++i) {
            SDL_Delay(5);
            settle();
        }
        EXPECT_EQ(pointer_x, 624);
        EXPECT_EQ(pointer_y, 300);
        int mx = 0, my = 0;
        SDL_PumpEvents();
        SDL_GetMouseState(&mx, &my);
        int gx = -1, gy = -1;
        ASSERT_TRUE(host_video_window_to_screen(mx, my, &gx, &gy));
        EXPECT_EQ(gx, 624) << "the host pointer sits on the game's";
        EXPECT_EQ(gy, 300);
    }

    // Alt+Enter toggles fullscreen and never reaches the game; Enter alone does.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    settle();
    EXPECT_EQ(key_queue_count(), 0);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    settle();
    EXPECT_EQ(key_read_code(), 0x0D);

    key_reset_for_tests();
    pointer_reset_for_tests();
    host_stop();
}

} // namespace
