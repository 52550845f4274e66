/*
 * Drives the mouse pointer through the host's emulated mouse and compares video memory pixel by
 * pixel with a known background. Motion and buttons go from the host to the pointer's handler,
 * which updates the global position and click latches and redraws the cursor if it is shown and
 * not locked or frozen. Cursor images come through a replaceable reader, here a map in memory.
 * Drawing saves the pixels underneath and puts them back, also across 64 KB banks and around
 * blits. Pointer state is global, so the tests reset it, load cursors and then call pointer_init,
 * in that order.
 */
#include "host/mouse_driver.h"
#include "host/vesa.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "tests/support/screen_fixture.h"
#include "platform/tick.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using tvtest::TempDir;

namespace {

std::map<std::string, std::string> g_files; // cursor files the reader serves

// Stands in for the archive when cursors are loaded. It answers -1 for an unknown name and
// otherwise the full size, even when nothing was copied because the buffer is too small, so the
// caller can tell the two apart.
int fixture_reader(const char* name, uint8_t* dst, int capacity) {
    auto it = g_files.find(name);
    if (it == g_files.end()) return -1;
    int n = int(it->second.size());
    if (n <= capacity) std::memcpy(dst, it->second.data(), size_t(n));
    return n;
}

// A cursor file: a frame of colour c with a transparent inside.
std::string cursor_file(int w, int h, uint8_t c) {
    // Layout: one byte width, one byte height, then the pixels row by row, so 16 x 20 gives 2 +
    // 320 = 322 bytes. The frame marks the cursor's edges and the zero inside lets the background
    // show.
    std::string f;
    f.push_back(char(w));
    f.push_back(char(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.push_back(char(x == 0 || y == 0 || x == w - 1 || y == h - 1 ? c : 0));
    return f;
}

// Reads video memory by its linear offset, so a check neither depends on the bank window nor moves
// it.
uint8_t pixel(int x, int y) {
    return tvtest::vram()[y * 640 + x];
}
// Yields 40h to 71h (64 to 113), clear of the cursor colours from 200 up and of the blit colours
// 5, 7 and 9. Neighbouring pixels differ, so a restore that is off by one pixel or row shows. At
// (198, 198): 792 % 50 = 42, giving 106.
uint8_t background(int x, int y) {
    return uint8_t(0x40 + (x + 3 * y) % 50);
}

// Paints the background into video memory through the banked window, two rows
// below the screen included.
void paint_background() {
    // 482 rows are 308480 bytes, so the loop visits banks 0 to 4 and stops partway through the
    // last.
    const uint32_t end = 482 * 640;
    for (uint32_t bank = 0; bank << 16 < end; ++bank) {
        screen_set_bank_for_offset(bank << 16);
        uint8_t* w = screen_write_ptr();
        for (uint32_t i = 0; i < 0x10000 && (bank << 16) + i < end; ++i) {
            uint32_t at = (bank << 16) + i;
            w[i] = background(int(at % 640), int(at / 640));
        }
    }
}

// Sets up a 640 x 480 screen with the background painted, nine cursors loaded and the pointer
// started but not yet shown.
class Pointer : public ::testing::Test {
  protected:
    void SetUp() override {
        tvtest::start_screen_host(dir.path());
        ASSERT_TRUE(tvtest::enter_mode(SCREEN_MODE_640));
        pointer_reset_for_tests();
        g_files.clear();
        // Slot 2 is 32 wide and the others 16, for the tests that change width. Each slot has its
        // own frame colour, 200 + i, so a pixel tells which cursor was drawn.
        for (int i = 0; i < CURSOR_FILES; ++i)
            g_files[std::string(cursor_names[i]) + ".CUR"] =
                cursor_file(i == 2 ? 32 : 16, 20, uint8_t(200 + i));
        // The reader must be in place before the load, or the cursors would not come from g_files.
        pointer_set_cursor_reader(fixture_reader);
        pointer_load_cursors();
        paint_background();
        ASSERT_EQ(pointer_init(), 1);
    }
    void TearDown() override { pointer_reset_for_tests(); }

    // Motion is relative and adds up from the start position (198, 198). Nothing reaches the
    // pointer until the host delivers the event.
    static void move(int dx, int dy) {
        host_mouse_add_motion(dx, dy);
        host_mouse_deliver();
    }
    static void button(int b, bool down) {
        host_mouse_set_button(b, down);
        host_mouse_deliver();
    }
    // The cursor's frame colour at its top-left corner means it is drawn there.
    static bool drawn_at(int x, int y, uint8_t colour = 200) { return pixel(x, y) == colour; }
    // Compares the 480 visible rows only. The two painted rows below them are checked where a test
    // needs them.
    static bool screen_clean() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (pixel(x, y) != background(x, y)) return false;
        return true;
    }
    TempDir dir;
};

TEST_F(Pointer, StartState) {
    EXPECT_EQ(pointer_x, 198);
    EXPECT_EQ(pointer_y, 198);
    EXPECT_EQ(pointer_limits.width, 640);
    EXPECT_EQ(pointer_limits.height, 480);
    EXPECT_EQ(cursor_size.width, 16) << "slot 0";
    EXPECT_EQ(cursor_size.height, 20);
    EXPECT_EQ(pointer_show_count, 0);
    EXPECT_EQ(pointer_redraw_lock, 0);
    // The highest slot index, not the number of cursors: nine slots run from 0 to 8.
    EXPECT_EQ(cursor_highest, 8);
    EXPECT_EQ(left_click.latched, 0);
    EXPECT_EQ(pointer_init(), 1) << "a second init only answers 1";
    EXPECT_TRUE(screen_clean()) << "nothing is drawn before the first show";
}

// At the right the whole cursor must fit, 640 - 16 = 624, but at the bottom the start limits let
// it hang over until four rows are left, 480 - 4 = 476.
TEST_F(Pointer, LimitsHoldTheCursorOnTheScreen) {
    move(5000, 5000);
    EXPECT_EQ(pointer_x, 624);
    EXPECT_EQ(pointer_y, 476);
    move(-9000, -9000);
    EXPECT_EQ(pointer_x, 0);
    EXPECT_EQ(pointer_y, 0);
    move(30, 40);
    EXPECT_EQ(pointer_x, 30);
    EXPECT_EQ(pointer_y, 40) << "one mickey is one pixel";
    // Limits set by a call keep the whole cursor inside in both directions: 20 - 16 = 4 and 30 -
    // 20 = 10. The pointer at (30, 40) is pulled in at once, without waiting for motion.
    pointer_set_limits(20, 30); // pulls in to width - cursor width, height - cursor height
    EXPECT_EQ(pointer_x, 4);
    EXPECT_EQ(pointer_y, 10);
    int gx, gy;
    host_mouse_game_position(&gx, &gy);
    EXPECT_EQ(gx, 4) << "the driver learns where the game keeps its pointer";
    EXPECT_EQ(gy, 10);
}

// A latch keeps the first click until its reader clears it. The second left click, at x 250, is
// therefore lost, and left_click still says 200 until latched is set back to 0.
TEST_F(Pointer, OneLatchedClickPerButtonWithTheFirstPosition) {
    // A value other than 0, so that the reset by the mouse event can be seen.
    idle_ticks = 77;
    move(2, 2); // (200, 200)
    EXPECT_EQ(idle_ticks, 0u) << "every mouse event counts as activity";
    button(MOUSE_BUTTON_LEFT, true);
    EXPECT_EQ(pointer_buttons[0], 1);
    button(MOUSE_BUTTON_LEFT, false);
    EXPECT_EQ(pointer_buttons[0], 0);
    move(50, 0);
    button(MOUSE_BUTTON_LEFT, true);
    button(MOUSE_BUTTON_LEFT, false);
    ASSERT_EQ(left_click.latched, 1);
    EXPECT_EQ(left_click.x, 200);
    EXPECT_EQ(left_click.y, 200);
    EXPECT_EQ(right_click.latched, 0);
    left_click.latched = 0; // the screen takes the click
    button(MOUSE_BUTTON_RIGHT, true);
    EXPECT_EQ(pointer_buttons[1], 1);
    button(MOUSE_BUTTON_LEFT, true);
    EXPECT_EQ(right_click.latched, 1);
    EXPECT_EQ(right_click.x, 250);
    EXPECT_EQ(left_click.latched, 1);
    EXPECT_EQ(left_click.x, 250);
}

TEST_F(Pointer, DrawsThroughTheMaskAndRestoresWhatWasUnder) {
    pointer_show();
    EXPECT_TRUE(drawn_at(198, 198));
    EXPECT_EQ(pixel(198 + 5, 198 + 5), background(203, 203)) << "pixel 0 is transparent";
    // The last pixel of the 16 x 20 frame, followed by the first column to its right, which must
    // still be background.
    EXPECT_EQ(pixel(198 + 15, 198 + 19), 200);
    EXPECT_EQ(pixel(198 + 16, 198), background(214, 198));
    move(10, 0);
    EXPECT_TRUE(drawn_at(208, 198)) << "movement redraws at the new place";
    EXPECT_EQ(pixel(198, 198), background(198, 198));
    pointer_hide();
    EXPECT_TRUE(screen_clean());
}

// 102 x 640 = 65280, so x 250 is offset 65530 in bank 0, and x 256 is 65536, the first byte of
// bank 1. One row of the cursor needs both banks, for drawing and for restoring.
TEST_F(Pointer, DrawsAcrossA64KBankBoundary) {
    // Row 102 starts at 65280: the cursor's first row crosses into bank 1.
    pointer_set_limits(640, 480);
    move(250 - 198, 102 - 198);
    pointer_show();
    EXPECT_EQ(pixel(250, 102), 200);
    EXPECT_EQ(pixel(265, 102), 200) << "past the boundary at x = 256";
    EXPECT_EQ(pixel(265, 121), 200);
    pointer_hide();
    EXPECT_TRUE(screen_clean());
}

TEST_F(Pointer, ShowAndHidePutTheWindowBackWhereTheyFoundIt) {
    // The cursor lies in banks 0 and 1, so a window left where the drawing ended could not pass
    // for bank 5.
    screen_set_bank_for_offset(5u << 16);
    uint16_t before = screen_bank;
    move(250 - 198, 102 - 198); // redrawn across the first bank boundary
    pointer_show();
    EXPECT_EQ(screen_bank, before);
    pointer_hide();
    EXPECT_EQ(screen_bank, before);
    // Asks the host's card as well, because screen_bank is only the program's own record of the
    // position.
    EXPECT_EQ(host_vesa_window_position(0), before);
}

// The blit covers 190 to 229 both ways and so the whole cursor. If the cursor stayed on, its saved
// pixels would be out of date and hiding it would put old background into the new block.
TEST_F(Pointer, BlitsOverTheCursorLeaveItOnTop) {
    pointer_show();
    std::vector<uint8_t> block(40 * 40, 9);
    screen_put_rect(190, 190, 40, 40, block.data(), 40);
    EXPECT_TRUE(drawn_at(198, 198)) << "hidden for the blit and shown again";
    EXPECT_EQ(pixel(203, 203), 9) << "the blit shows through the transparent inside";
    pointer_hide();
    EXPECT_EQ(pixel(198, 198), 9) << "what lies under the cursor is the blit's";
}

TEST_F(Pointer, ABlitAwayFromTheCursorLeavesItShownAndUntouched) {
    pointer_show();
    std::vector<uint8_t> block(20 * 20, 9);
    host_vesa_clear_bank_log();
    screen_put_rect(400, 10, 20, 20, block.data(), 20); // all in bank 0, far from (198, 198)
    // The blit ends at offset 29 x 640 + 419 = 18979, inside bank 0. The cursor covers rows 198 to
    // 217 in banks 1 and 2, so taking it off and drawing it again would add switches to the log.
    EXPECT_EQ(host_vesa_bank_switches(), 1) << "the blit's own bank: the cursor was not taken off";
    EXPECT_TRUE(drawn_at(198, 198));
    EXPECT_EQ(pixel(400, 10), 9);
}

// An interrupt of the mouse that arrives while a blit walks the banks.
bool g_interrupt_due = false;
// Runs inside a bank switch. The flag is cleared before delivery, so a switch made during the
// delivery cannot enter the mouse event a second time.
void mouse_interrupt_at_bank_switch() {
    if (!g_interrupt_due) return;
    g_interrupt_due = false;
    host_mouse_deliver();
}

// The handler may draw at any interrupt, and drawing moves the bank window. In the middle of a
// blit that would send the rest of the blit to the wrong bank, so each blit must hold the lock
// while it walks.
TEST_F(Pointer, BlitsHoldTheDrawingLockWhileTheyWalkTheBanks) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the source pixels as an
        // argument.
        void (*blit)(const uint8_t*);
    };
    // Rows 300 to 319, clear of the cursor at (198, 198), crossing from bank 2 into bank 3.
    const Case cases[] = {
        {"put", [](const uint8_t* s) { screen_put_rect(0, 300, 640, 20, s, 640); }},
        {"masked put", [](const uint8_t* s) { screen_put_rect_masked(0, 300, 640, 20, s, 640); }},
        {"hidden put", [](const uint8_t* s) { screen_put_rect_hidden(0, 300, 640, 20, s, 640); }},
        {"get",
         [](const uint8_t*) {
             static std::vector<uint8_t> out(640 * 20);
             screen_get_rect(0, 300, 640, 20, out.data());
         }},
        {"remap", [](const uint8_t*) { screen_remap_rect(0, 300, 640, 20); }},
    };
    // Rows 300 to 319 span offsets 192000 to 204799, and bank 3 begins at 196608, inside row 307.
    // So each blit has a switch at which the hook can fire.
    std::vector<uint8_t> src(640 * 20, 7);
    host_vesa_set_bank_switch_hook(mouse_interrupt_at_bank_switch);
    int dx = 40;
    for (const Case& c : cases) {
        pointer_show();
        uint16_t x = pointer_x, drawn = pointer_drawn_x;
        ASSERT_TRUE(drawn_at(x, 198)) << c.what;
        // The motion is only added here. The hook delivers it once the blit changes banks.
        host_mouse_add_motion(dx, 0);
        g_interrupt_due = true;
        c.blit(src.data());
        // A flag still set would mean that no interrupt came during the blit, and the checks below
        // would prove nothing.
        EXPECT_FALSE(g_interrupt_due) << c.what << ": the blit switched no bank";
        // The handler took the motion but drew nothing in the middle of the blit.
        EXPECT_EQ(pointer_x, x + dx) << c.what;
        EXPECT_EQ(pointer_drawn_x, drawn) << c.what;
        EXPECT_TRUE(drawn_at(x, 198)) << c.what;
        EXPECT_EQ(pointer_redraw_lock, 0) << c.what << ": the lock is given back";
        pointer_hide(); // the next show draws at the new place
        // Turns the motion round, so the pointer goes between x 198 and 238 and stays clear of the
        // blitted rows.
        dx = -dx;
    }
    host_vesa_set_bank_switch_hook(nullptr);
}

// Fills the screen with one colour, so a cursor pixel in the saved picture would break the even
// runs of its line.
TEST_F(Pointer, TheCursorIsNotInAScreenshot) {
    std::vector<uint8_t> fill(640 * 480, 5);
    screen_put_rect(0, 0, 640, 480, fill.data(), 640);
    pointer_show();
    ASSERT_TRUE(drawn_at(198, 198));
    screen_reset_screenshot_name();
    screen_save_screenshot();
    std::string pcx = dir.read("QORN0000.PCX");
    // Every line of colour 5 alone: ten runs of 63 (FFh 05h) and one of 10 (CAh 05h).
    std::string line;
    // In PCX a run byte is C0h plus the length, so 63 is FFh and 10 is CAh. Ten runs of 63 and one
    // of 10 make the 640 pixels of a line.
    for (int i = 0; i < 10; ++i) line += "\xFF\x05";
    line += "\xCA\x05";
    std::string image;
    for (int y = 0; y < 480; ++y) image += line;
    // A 128-byte header, 480 lines of 22 bytes, then the palette: one marker byte and 256 x 3
    // colour bytes.
    ASSERT_EQ(pcx.size(), 128 + image.size() + 769);
    EXPECT_EQ(pcx.substr(128, image.size()), image);
    EXPECT_TRUE(drawn_at(198, 198)) << "shown again afterwards";
}

// The position and the drawn place are kept apart. Under the lock pointer_x goes to 298 while
// pointer_drawn_x stays 198, and the next move, by 1, redraws straight at 299 and restores the old
// place.
TEST_F(Pointer, MotionUnderTheDrawingLockWaitsForTheNextShowOrMove) {
    pointer_show();
    pointer_lock_redraw();
    move(100, 0);
    EXPECT_EQ(pointer_x, 298);
    EXPECT_EQ(pointer_drawn_x, 198);
    EXPECT_TRUE(drawn_at(198, 198));
    EXPECT_FALSE(drawn_at(298, 198));
    pointer_unlock_redraw();
    EXPECT_TRUE(drawn_at(198, 198)) << "releasing the lock draws nothing by itself";
    move(1, 0);
    EXPECT_TRUE(drawn_at(299, 198));
    EXPECT_EQ(pixel(198, 198), background(198, 198));

    // The same through a hide and show of the main code.
    pointer_lock_redraw();
    // From 299 back to 199, again without drawing. This time the show draws the cursor at the new
    // place.
    move(-100, 0);
    pointer_unlock_redraw();
    pointer_hide();
    pointer_show();
    EXPECT_TRUE(drawn_at(199, 198));
}

// Shows and hides are counted. Show, hide, hide, show come out even, as at the start, so the
// cursor is off, and one more show turns it on.
TEST_F(Pointer, NestedHideAndShowBalance) {
    pointer_show();
    pointer_hide();
    pointer_hide();
    pointer_show();
    EXPECT_TRUE(screen_clean()) << "two hides need two shows";
    pointer_show();
    EXPECT_TRUE(drawn_at(198, 198));
}

// When the new cursor would reach past the limit, the pointer is pulled back. From the old border,
// 640 - 16 = 624, it goes to the new one, 640 - 32 = 608. From 620 it goes to 607, and at 600 it
// stays, since 600 + 32 = 632 still fits.
TEST_F(Pointer, SelectingAWiderCursorKeepsItOnTheScreen) {
    struct Case {
        int x;
        int slot;
        int want;
    };
    // Slot 2 is 32 wide, the others 16; the limit is 640.
    const Case cases[] = {
        {300, 1, 300}, // same width: unchanged
        {624, 2, 608}, // at the right border: stays at the border
        {620, 2, 607}, // near it: one left of the new edge
        {600, 2, 600}, // far enough: unchanged
    };
    for (const Case& c : cases) {
        // Goes back to the 16-wide cursor before x is set, so each case starts from the same width
        // and the selection cannot move the x under test.
        pointer_select_cursor(0);
        pointer_x = uint16_t(c.x);
        pointer_select_cursor(c.slot);
        EXPECT_EQ(pointer_x, c.want) << "x " << c.x << " slot " << c.slot;
        EXPECT_EQ(cursor_size.width, cursor_table[c.slot].width);
    }
    // Width 0 marks an empty slot. The last case left the 32-wide slot 2 selected, so a width of
    // 32 shows that both refused selections changed nothing.
    cursor_table[5].width = 0;
    pointer_select_cursor(5);
    EXPECT_EQ(cursor_size.width, 32) << "an empty slot is never selected";
    pointer_select_cursor(9);
    EXPECT_EQ(cursor_size.width, 32) << "above the highest index";
}

TEST_F(Pointer, CursorAtTheBottomDrawsOnlyItsRowsOnTheScreen) {
    move(0, 1000);
    ASSERT_EQ(pointer_y, 476);
    pointer_show();
    // 480 - 476 = 4 rows are saved and drawn out of 20. Without the cut the other 16 would go into
    // video memory below the screen, where rows 480 and 481 were painted to show it.
    EXPECT_EQ(cursor_save.rows, 4);
    EXPECT_EQ(pixel(198, 476), 200);
    for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(pixel(x, 480), background(x, 480)) << "below the last row, x " << x;
        ASSERT_EQ(pixel(x, 481), background(x, 481));
    }
    pointer_hide();
    EXPECT_TRUE(screen_clean());
}

// While frozen, the motion of (40, 30) is not kept for later: unfreezing returns both the pointer
// and the host's mouse to where the cursor stands. The move by 2 then starts from 198, not from
// 238.
TEST_F(Pointer, MotionWhileFrozenIsDropped) {
    pointer_show();
    pointer_freeze();
    move(40, 30);
    EXPECT_TRUE(drawn_at(198, 198)) << "the frozen cursor stays";
    EXPECT_FALSE(drawn_at(238, 228));
    pointer_unfreeze();
    EXPECT_EQ(pointer_x, 198);
    EXPECT_EQ(pointer_y, 198);
    int gx, gy;
    host_mouse_game_position(&gx, &gy);
    EXPECT_EQ(gx, 198) << "the host pointer is sent back too";
    move(2, 0);
    EXPECT_TRUE(drawn_at(200, 198));
}

// pointer_move_frozen acts only on a frozen cursor. The place it sets, (198, 250), replaces both
// the old position and the mouse motion made meanwhile once the pointer is unfrozen.
TEST_F(Pointer, AFrozenCursorMovedByItsOwnerIsWhereThePointerComesBack) {
    pointer_show();
    pointer_move_frozen(50, 60);
    EXPECT_TRUE(drawn_at(198, 198)) << "not frozen: the cursor stays with the pointer";
    pointer_freeze();
    move(40, 30);
    pointer_move_frozen(198, 250);
    EXPECT_TRUE(drawn_at(198, 250));
    EXPECT_FALSE(drawn_at(198, 198)) << "the screen under the old place is put back";
    pointer_unfreeze();
    EXPECT_EQ(pointer_x, 198);
    EXPECT_EQ(pointer_y, 250);
    pointer_hide();
    EXPECT_TRUE(screen_clean());
}

// After the shutdown motion no longer reaches the pointer. The second half restarts the host
// without a mouse, where pointer_init must answer 0 instead of 1.
TEST_F(Pointer, ShutdownRemovesTheHandler) {
    pointer_shutdown();
    move(10, 10);
    EXPECT_EQ(pointer_x, 198);
    pointer_reset_for_tests();
    HostOptions o = tvtest::headless_options(dir.path());
    o.no_mouse = true;
    host_stop();
    std::string error;
    ASSERT_TRUE(host_start(o, error));
    EXPECT_EQ(pointer_init(), 0) << "no mouse";
}

// Repeats drawing and restoring across the bank boundary on two unusual cards. With window A not
// readable, the pixels under the cursor must be read through window B. With 4 KB granularity,
// window positions count in smaller steps, sixteen for each 64 KB.
TEST(PointerCards, SavesThroughTheReadWindowAndSmallGranularity) {
    struct Case {
        const char* what;
        HostVesaCard card;
    };
    HostVesaCard two_windows;
    two_windows.window_a_readable = false;
    two_windows.window_b_present = true;
    two_windows.window_b_readable = true;
    HostVesaCard small;
    small.granularity_kb = 4;
    const Case cases[] = {{"window B reads", two_windows}, {"4 KB granularity", small}};
    for (const Case& c : cases) {
        // The card is chosen when the host starts, so each case does the whole setup itself
        // instead of using the fixture.
        TempDir dir;
        tvtest::start_screen_host(dir.path(), 2048, false, false, c.card);
        ASSERT_TRUE(tvtest::enter_mode(SCREEN_MODE_640)) << c.what;
        pointer_reset_for_tests();
        g_files.clear();
        // Slot 0 is the one drawn after pointer_init. The other files are missing, which only
        // leaves their slots empty.
        g_files["SIPKA.CUR"] = cursor_file(16, 20, 200);
        pointer_set_cursor_reader(fixture_reader);
        pointer_load_cursors();
        paint_background();
        ASSERT_EQ(pointer_init(), 1);
        host_mouse_add_motion(250 - 198, 102 - 198);
        host_mouse_deliver();
        pointer_show();
        EXPECT_EQ(pixel(250, 102), 200) << c.what;
        EXPECT_EQ(pixel(265, 121), 200) << c.what;
        EXPECT_EQ(pixel(255, 110), background(255, 110)) << c.what;
        pointer_hide();
        // Covers the cursor's area, x 250 to 265 and y 102 to 121, with a margin of at least two
        // pixels, so a restore that writes beside it is caught too.
        for (int y = 100; y < 125; ++y)
            for (int x = 248; x < 268; ++x)
                ASSERT_EQ(pixel(x, y), background(x, y)) << c.what << " " << x << "," << y;
        // The pointer is reset while its host is still running, before the stop.
        pointer_reset_for_tests();
        host_stop();
    }
}

// A loaded cursor takes its two size bytes, its pixels and a mask of equal size, so 32 x 32 needs
// 2 + 1024 + 1024 = 2050 bytes. A refused or missing file leaves width 0 in its slot and uses no
// space, and the files after it still load.
TEST(CursorLoader, ChecksEveryFileAgainstItsFormatAndTheSpaceLeft) {
    TempDir dir;
    tvtest::start_headless(dir.path());
    pointer_reset_for_tests();
    g_files.clear();
    std::string truncated = cursor_file(16, 20, 201);
    // The size bytes promise 320 pixels, but only 98 are left after the cut.
    truncated.resize(100);
    g_files["SIPKA.CUR"] = cursor_file(32, 32, 200);      // 2050 bytes with its mask
    g_files["TARGT_U.CUR"] = cursor_file(30, 8, 201);     // width not a multiple of 4
    g_files["TARGT_D.CUR"] = cursor_file(36, 8, 202);     // wider than 32
    g_files["TARGT_UD.CUR"] = std::string("\x10\x00", 2); // height 0
    g_files["DOJAZD.CUR"] = truncated;
    // OTAZNIK missing
    g_files["SELECT.CUR"] = cursor_file(32, 32, 206);
    g_files["WAIT.CUR"] = cursor_file(32, 32, 207);
    // The file's own 1026 bytes would still fit into 1850. It is the mask, built in the same area,
    // that makes it too large.
    g_files["UNT_INF.CUR"] = cursor_file(32, 32, 208); // 3 x 2050 used: 1850 left
    pointer_set_cursor_reader(fixture_reader);
    pointer_load_cursors();
    const int want_width[CURSOR_FILES] = {32, 0, 0, 0, 0, 0, 32, 32, 0};
    for (int i = 0; i < CURSOR_FILES; ++i) EXPECT_EQ(cursor_table[i].width, want_width[i]) << cursor_names[i];
    // Slot 6 is only the second cursor loaded, so it begins at 2050, right after slot 0. Its image
    // follows the two size bytes, and its mask the 1024 pixels after those.
    EXPECT_EQ(cursor_table[6].image, cursor_area + 2050 + 2);
    EXPECT_EQ(cursor_table[6].mask, cursor_area + 2050 + 1026);
    // Index 32 + 1 is the pixel at (1, 1), the first inside the frame. FFh marks a transparent
    // pixel and 00h one that is drawn.
    EXPECT_EQ(cursor_table[0].mask[32 + 1], 0xFF) << "transparent inside";
    EXPECT_EQ(cursor_table[0].mask[0], 0x00);
    // One line for each refused file; the missing one only leaves its slot empty.
    EXPECT_EQ(dir.read("TARNVALE.ERR"), "Cursor TARGT_U.CUR is malformed\r\n"
                                        "Cursor TARGT_D.CUR is malformed\r\n"
                                        "Cursor TARGT_UD.CUR is malformed\r\n"
                                        "Cursor DOJAZD.CUR is malformed\r\n"
                                        "Cursor UNT_INF.CUR does not fit in the cursor area\r\n");
    pointer_reset_for_tests();
}

} // namespace

#include "platform/archive.h"
#include "tests/support/require.h"

#include <filesystem>

namespace {

// No reader is set after the reset, so the load goes to the bundled data and not to the g_files
// map used by the tests above.
TEST(CursorLoader, LoadsTheBundledCursorsFromTheCommonArchive) {
    REQUIRE_BUNDLED_DATA();
    const std::string& cd = tvtest::BUNDLED_CD;
    TempDir dir;
    tvtest::start_headless(dir.path(), cd);
    // An archive left open by an earlier test would still belong to that test's host, so it is
    // closed before the CD letter is set.
    archive_close_current();
    archive_set_cd_letter('D');
    pointer_reset_for_tests();
    pointer_load_cursors();
    for (int i = 0; i < CURSOR_FILES; ++i) {
        EXPECT_EQ(cursor_table[i].width, 16) << cursor_names[i];
        EXPECT_EQ(cursor_table[i].height, 16) << cursor_names[i];
    }
    // A 16 x 16 cursor takes 2 + 256 + 256 = 514 bytes, written here as 2 x 258 - 2. The end of
    // the last mask must therefore lie at 9 x 514 = 4626, with no gaps between cursors.
    EXPECT_EQ(cursor_table[8].mask + 256, cursor_area + 9 * (2 * 258 - 2)) << "back to back";
    EXPECT_FALSE(dir.exists("TARNVALE.ERR"));
    archive_close_current();
    pointer_reset_for_tests();
}

} // namespace
