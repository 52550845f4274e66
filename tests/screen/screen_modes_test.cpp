// Mode sets, the page-2 rules, bank arithmetic and the two-window card.
#include "tests/support/screen_fixture.h"

#include "host/dpmi.h"
#include "host/timer.h"

#include <vector>

using namespace tvtest;

TEST_F(ScreenTest, SecondPageFollowsMemoryAndSwitch) {
    struct Case {
        uint16_t mode;
        uint16_t units;
        bool s3;
        int32_t width, height;
        uint16_t base, column, line, flipping;
    };
    // Memory is counted in 64 KB units and a second page needs room for two whole pages: 5 + 5
    // units in mode 0x101, 8 + 8 in 0x103 and 12 + 12 in 0x105. One unit less gives no second
    // page. The S3 rows have ample memory but still get none, because bank_window_allowed is 0.
    const Case cases[] = {
        {0x101, 9, false, 640, 480, 0, 0, 0, 0},   {0x101, 10, false, 640, 480, 5, 0, 512, 1},
        {0x103, 15, false, 800, 600, 0, 0, 0, 0},  {0x103, 16, false, 800, 600, 8, 288, 655, 1},
        {0x105, 23, false, 1024, 768, 0, 0, 0, 0}, {0x105, 24, false, 1024, 768, 12, 0, 768, 1},
        {0x101, 64, true, 640, 480, 0, 0, 0, 0},   {0x105, 64, true, 1024, 768, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        bank_window_allowed = c.s3 ? 0 : 1;
        // A previous mode's page must not survive.
        screen_set_resolution(0x105, 64);
        screen_set_resolution(c.mode, c.units);
        SCOPED_TRACE(testing::Message()
                     << "mode " << std::hex << c.mode << std::dec << " units " << c.units << " S3 " << c.s3);
        EXPECT_EQ(screen_width, c.width);
        EXPECT_EQ(screen_height, c.height);
        EXPECT_EQ(second_page[0], c.base);
        EXPECT_EQ(second_page[1], c.column);
        EXPECT_EQ(second_page[2], c.line);
        EXPECT_EQ(page_flipping_on, c.flipping);
        // The bank base and the line and column pair must name the same byte, as drawing uses one
        // and the display start the other. For mode 0x103, 8 * 65536 = 524288 = 655 * 800 + 288.
        if (c.flipping) {
            EXPECT_EQ(uint32_t(c.base) * 65536, uint32_t(c.line) * c.width + c.column);
        }
    }
}

TEST_F(ScreenTest, OtherModeKeepsGeometryAndHasNoSecondPage) {
    screen_set_resolution(0x103, 32);
    ASSERT_EQ(page_flipping_on, 1);
    // Mode 0x100 leaves width and height from the previous call but clears the second page, so
    // flipping cannot go on with a page laid out for another mode.
    screen_set_resolution(0x100, 32);
    EXPECT_EQ(screen_width, 800);
    EXPECT_EQ(screen_height, 600);
    EXPECT_EQ(page_flipping_on, 0);
    EXPECT_EQ(second_page[0], 0);
}

TEST_F(ScreenTest, DetectionReadsTotalMemory) {
    // Detection returns 0 on success; 1 and 2 tell its failures apart.
    ASSERT_EQ(screen_detect_vesa(), 0);
    EXPECT_EQ(screen_vbe_total_memory(), 32); // 2048 KB
}

// Uses plain TEST because each failure needs a host started in its own way, so the test also stops
// the host itself.
TEST(ScreenStart, DetectionFailures) {
    TempDir dir;
    start_screen_host(dir.path(), 2048, false, true);
    EXPECT_EQ(screen_detect_vesa(), 2);
    start_screen_host(dir.path());
    // The host was just started with its defaults, so the limit of 0 is what makes detection
    // return 1.
    host_dpmi_set_limit(0);
    EXPECT_EQ(screen_detect_vesa(), 1);
    host_stop();
}

TEST_F(ScreenTest, ModeSetTakesGeometryFromTheCard) {
    ASSERT_EQ(screen_detect_vesa(), 0);
    ASSERT_EQ(screen_set_mode(0x105), 1);
    EXPECT_EQ(screen_width, 1024);
    EXPECT_EQ(screen_height, 768);
    // A 2048 KB card has banks 0 to 31, so after a mode set this value names none of them.
    EXPECT_EQ(screen_bank, 4444);
    // The shift turns a 64 KB bank number into window units. It is 0 when the card's granularity
    // is itself 64 KB.
    EXPECT_EQ(screen_bank_shift, 0);
    EXPECT_EQ(screen_read_window, 0xA0000u);
    EXPECT_EQ(screen_two_windows, 0);
    EXPECT_EQ(host_vesa_mode(), 0x105);
}

TEST_F(ScreenTest, RefusedModeLeavesGeometry) {
    ASSERT_TRUE(enter_mode(0x101));
    EXPECT_EQ(screen_set_mode(0x100), 0);
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(screen_height, 480);
    EXPECT_EQ(host_vesa_mode(), 0x101);
}

TEST(ScreenCard, TooLittleMemoryRefusesTheMode) {
    TempDir dir;
    start_screen_host(dir.path(), 512);
    ASSERT_EQ(screen_detect_vesa(), 0);
    // 1024 x 768 needs 768 KB, more than the card's 512, while 640 x 480 needs only 300. A refusal
    // does not stop a smaller mode from being set afterwards.
    EXPECT_EQ(screen_set_mode(0x105), 0);
    EXPECT_EQ(screen_set_mode(0x101), 1);
    host_stop();
}

TEST(ScreenCard, GranularityZeroIsAFailedModeSet) {
    TempDir dir;
    HostVesaCard card;
    // Window positions are counted in units of the granularity, so with 0 no bank can be
    // addressed. The mode set reports failure, leaves the card in text mode 3 and writes the error
    // file.
    card.granularity_kb = 0;
    start_screen_host(dir.path(), 2048, false, false, card);
    ASSERT_EQ(screen_detect_vesa(), 0);
    EXPECT_EQ(screen_set_mode(0x101), 0);
    EXPECT_EQ(host_vesa_mode(), 3);
    EXPECT_TRUE(dir.exists("TARNVALE.ERR"));
    host_stop();
}

TEST(ScreenCard, FourKilobyteGranularity) {
    TempDir dir;
    HostVesaCard card;
    card.granularity_kb = 4;
    start_screen_host(dir.path(), 2048, false, false, card);
    ASSERT_TRUE(enter_mode(0x101));
    EXPECT_EQ(screen_bank_shift, 4);
    // 64 KB is 16 units of 4 KB, hence the shift of 4. Offset 65543 is bank 1, so the window moves
    // to 1 << 4 = 16, and the call returns the 7 bytes left within the bank. The next bank is 16
    // units on, at 32.
    EXPECT_EQ(screen_set_bank_for_offset(65536 + 7), 7u);
    EXPECT_EQ(host_vesa_window_position(0), 16);
    screen_next_bank();
    EXPECT_EQ(host_vesa_window_position(0), 32);
    // A row across the first boundary lands where a linear card would put it.
    std::vector<uint8_t> src = pattern(640, 3);
    screen_put_rect(0, 102, 640, 1, src.data(), 640);
    EXPECT_EQ(std::memcmp(vram() + 102 * 640, src.data(), 640), 0);
    host_stop();
}

TEST(ScreenCard, WriteOnlyWindowAReadsThroughB) {
    TempDir dir;
    HostVesaCard card;
    card.window_a_readable = false;
    card.window_b_present = true;
    card.window_b_readable = true;
    card.window_b_segment = 0xB000;
    start_screen_host(dir.path(), 2048, false, false, card);
    ASSERT_TRUE(enter_mode(0x101));
    EXPECT_EQ(screen_read_window, 0xB0000u);
    // With separate windows for writing and reading, each bank change has to move both, or a read
    // would come from a different bank than the last write. The three ways of moving are checked
    // in turn: by offset, to the next bank and by position.
    EXPECT_EQ(screen_two_windows, 1);
    screen_set_bank_for_offset(3 * 65536);
    EXPECT_EQ(host_vesa_window_position(0), 3);
    EXPECT_EQ(host_vesa_window_position(1), 3);
    screen_next_bank();
    EXPECT_EQ(host_vesa_window_position(1), 4);
    screen_set_window_position(7);
    EXPECT_EQ(host_vesa_window_position(0), 7);
    EXPECT_EQ(host_vesa_window_position(1), 7);
    EXPECT_EQ(screen_bank, 7);
    std::vector<uint8_t> src = pattern(200 * 300, 9), back(200 * 300);
    // This area crosses a bank boundary inside rows 102 and 307. The put writes through window A
    // and the get reads through B, so equal data shows that the two stayed together.
    screen_put_rect(100, 90, 200, 300, src.data(), 200);
    screen_get_rect(100, 90, 200, 300, back.data());
    EXPECT_EQ(back, src);
    host_stop();
}

TEST(ScreenCard, RefusedDisplayStartTurnsFlippingOffForGood) {
    TempDir dir;
    // The third argument makes the card refuse to move the display start, though the mode set
    // itself still turns flipping on.
    start_screen_host(dir.path(), 2048, true);
    ASSERT_TRUE(enter_mode(0x101));
    ASSERT_EQ(page_flipping_on, 1);
    // The refusal is found only here, on the first attempt to show page 1. Both page bases then
    // drop to 0, so hidden writers draw where the user can see it, and later flips leave the
    // display start at 0.
    screen_set_page(1);
    EXPECT_EQ(screen_page_base[0], 0);
    EXPECT_EQ(screen_page_base[1], 0);
    EXPECT_EQ(second_page[0], 0);
    EXPECT_EQ(second_page[2], 0);
    // Both pages are now the visible memory.
    std::vector<uint8_t> src = pattern(64, 1);
    screen_put_rect_hidden(0, 0, 64, 1, src.data(), 64);
    EXPECT_EQ(std::memcmp(vram(), src.data(), 64), 0);
    screen_flip_page();
    EXPECT_EQ(host_vesa_display_offset(), 0u);
    host_stop();
}

TEST_F(ScreenTest, FlipShowsTheOtherPage) {
    ASSERT_TRUE(enter_mode(0x103));
    screen_flip_page();
    EXPECT_EQ(display_page, 1);
    EXPECT_EQ(host_vesa_display_offset(), 8u * 65536);
    // Entry 0 is the base bank of the page being shown and entry 1 that of the hidden one, so a
    // flip swaps them.
    EXPECT_EQ(screen_page_base[0], 8);
    EXPECT_EQ(screen_page_base[1], 0);
    uint64_t before = host_time_ns();
    screen_flip_page();
    EXPECT_EQ(display_page, 0);
    EXPECT_EQ(host_vesa_display_offset(), 0u);
    // A flip waits for the next retrace, never more than about one period.
    EXPECT_LE(host_time_ns() - before, 2 * 1000000000ull / 70 + 2000000);
}

TEST_F(ScreenTest, TextModeReturnsTheCardToText) {
    ASSERT_TRUE(enter_mode(0x101));
    screen_set_text_mode();
    EXPECT_EQ(host_vesa_mode(), 3);
}

namespace {
std::vector<uint32_t> g_display_starts; // what each timer call saw
// Runs from the timer 600 times a second, so it samples the display start while screen_set_page is
// still waiting. The test could otherwise see only the state after the call returns.
void note_display_start(uint32_t) {
    g_display_starts.push_back(host_vesa_display_offset());
}
} // namespace

TEST_F(ScreenTest, APageIsShownOutsideARetraceAndTheCallEndsAsTheNextBegins) {
    ASSERT_TRUE(enter_mode(0x101));
    ASSERT_EQ(page_flipping_on, 1);
    int h = host_timer_register(note_display_start);
    host_timer_set_frequency(h, 600);
    host_timer_start(h);
    struct Case {
        bool in_retrace; // the call comes while a retrace is on
        uint16_t page;
        bool moved_at_once; // the display start moved before the first 1/600 s of the call
    };
    // Found in a retrace, the call first waits for the display time, so the first timer
    // call still sees the old start; found in the display time, it moves the start at once.
    const Case cases[] = {{true, 1, false}, {false, 0, true}, {false, 1, true}, {true, 0, false}};
    // The pages alternate 1, 0, 1, 0, so each call really moves the display start and the old and
    // new values differ. The order matters too, since each case starts from the moment at which
    // the previous call returned.
    for (const Case& c : cases) {
        uint32_t before = host_vesa_display_offset();
        if (c.in_retrace) {
            uint32_t r = host_vesa_retrace_count();
            while (host_vesa_retrace_count() == r) host_yield(); // a retrace has just begun
        } else {
            host_yield(); // the last call ended as a retrace began: 3.3 ms on is display time
            host_yield();
        }
        // Taken after the wait above, so a retrace already under way is counted here and only the
        // one that ends the call is added.
        uint32_t retraces = host_vesa_retrace_count();
        uint64_t t0 = host_time_ns();
        // The yields above also let the timer run; clearing now makes the first entry a sample
        // from inside the call.
        g_display_starts.clear();
        screen_set_page(c.page);
        uint32_t want = c.page ? 5u * 65536 : 0u;
        SCOPED_TRACE(testing::Message() << "page " << c.page << (c.in_retrace ? " in a retrace" : ""));
        EXPECT_EQ(host_vesa_display_offset(), want);
        // Must be fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(g_display_starts.empty());
        EXPECT_EQ(g_display_starts.front(), c.moved_at_once ? want : before);
        // It returns as the next retrace begins: one more retrace, within one period of 1/70 s.
        EXPECT_EQ(host_vesa_retrace_count(), retraces + 1);
        // The limit is one retrace period plus one timer period, about 14.3 + 1.7 = 16 ms.
        EXPECT_LE(host_time_ns() - t0, 1000000000ull / 70 + 1000000000ull / 600);
    }
    host_timer_release(h);
}
