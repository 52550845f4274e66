// The put family, get, remap, clear, the doubled blit and the present routines.
#include "tests/support/screen_fixture.h"

using namespace tvtest;

namespace {

// Fixture for the drawing tests, in mode 0x101 with one byte per pixel. Pixel (x, y) of the shown
// page is byte y * 640 + x. The routines draw through 64 KB banks, while vram() exposes the same
// memory as one flat array, so a wrong bank shows up as a misplaced byte.
class BlitTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test draws without the
        // mode.
        ASSERT_TRUE(enter_mode(0x101));
    }
    // Page 0 of the 640 x 480 mode as a flat picture.
    std::vector<uint8_t> page0() const { return std::vector<uint8_t>(vram(), vram() + 640 * 480); }
};

} // namespace

TEST_F(BlitTest, RowsAcrossABankBoundaryHaveNoSeamAtEveryWidth) {
    // Row 102 starts at 65280: the 64 KB boundary falls 256 bytes into it.
    std::vector<uint8_t> expect = page0();
    for (int32_t w = 1; w <= 640; ++w) {
        // Centres the rectangle on column 256, where row 102 changes bank. Width 100 gives x =
        // 206, with 50 bytes on each side. From width 512 up x stays at 0.
        int32_t x = std::clamp(256 - w / 2, 0, 640 - w);
        std::vector<uint8_t> src = pattern(size_t(w) * 3, uint32_t(w));
        screen_put_rect(x, 101, w, 3, src.data(), w);
        // The expected page accumulates the rectangles of all widths so far, because nothing is
        // cleared between them. Comparing the whole page then also catches bytes written outside
        // the current rectangle.
        for (int r = 0; r < 3; ++r) std::memcpy(&expect[(101 + r) * 640 + x], &src[r * w], w);
        ASSERT_EQ(std::memcmp(vram(), expect.data(), expect.size()), 0) << "width " << w;
    }
}

TEST_F(BlitTest, ARectangleEndingOnABoundaryStaysInItsBank) {
    std::vector<uint8_t> src = pattern(256 * 3, 5);
    struct Case {
        int32_t y, h;
        int switches;
    };
    // Rows 101 and 102 end at or before 65536; row 103 needs bank 1.
    const Case cases[] = {{102, 1, 1}, {101, 2, 1}, {101, 3, 2}};
    // The log is cleared for each case, and selecting the first bank counts as a switch even if
    // the previous case ended in it. Row 102 fills bytes 65280 to 65535, the last of bank 0, so a
    // move to bank 1 after it is due only if another row follows.
    for (const Case& c : cases) {
        host_vesa_clear_bank_log();
        screen_put_rect(0, c.y, 256, c.h, src.data(), 256);
        EXPECT_EQ(host_vesa_bank_switches(), c.switches) << "y " << c.y << " h " << c.h;
        EXPECT_EQ(host_vesa_bank_switch(0), 0);
    }
    // Left by the last case, which starts at row 101: its second source row, at offset 256, lies
    // on screen row 102.
    EXPECT_EQ(std::memcmp(vram() + 102 * 640, src.data() + 256, 256), 0);
}

TEST_F(BlitTest, EmptyRectanglesWriteNothing) {
    // The source is filled with 7 rather than 0, since a masked put skips zeros and a stray write
    // would go unnoticed.
    std::vector<uint8_t> before = page0(), src(640 * 480, 7);
    screen_put_rect(10, 10, 0, 5, src.data(), 640);
    screen_put_rect(10, 10, 5, 0, src.data(), 640);
    screen_put_rect_masked(10, 10, 0, 0, src.data(), 640);
    screen_put_rect_doubled(10, 10, 0, 4, src.data(), 640);
    EXPECT_EQ(page0(), before);
}

// The lower bounds are inclusive and the upper ones exclusive: cx counts from x - cw up to but not
// including x + w, here 84 to 149, and cy from 84 to 139. Near the top or left edge x - cw would
// go below 0, which a uint16_t cannot hold, so the last check uses a rectangle at 5 with a 16
// pixel cursor.
TEST(ScreenCursor, OverlapTest) {
    struct Case {
        uint16_t cx, cy, cw, ch;
        bool overlaps;
    };
    // Rectangle (100, 100, 50, 40).
    const Case cases[] = {
        {96, 110, 16, 16, true},   // 4 pixels left, reaching in
        {84, 110, 16, 16, true},   // exactly cw to the left: its last column touches
        {83, 110, 16, 16, false},  // one further
        {150, 110, 16, 16, false}, // right of the rectangle
        {149, 139, 16, 16, true},  // the last pixel
        {120, 140, 16, 16, false}, // below
        {120, 84, 16, 16, true},   // above, reaching in
        {120, 83, 16, 16, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen_cursor_overlaps(100, 100, 50, 40, c.cx, c.cy, c.cw, c.ch), c.overlaps)
            << c.cx << "," << c.cy;
    // Near the left edge the lower bound stays at 0.
    EXPECT_TRUE(screen_cursor_overlaps(5, 5, 10, 10, 0, 0, 16, 16));
}

TEST_F(BlitTest, MaskedPutSkipsZeros) {
    std::vector<uint8_t> fill = pattern(640 * 480, 11);
    screen_put_rect(0, 0, 640, 480, fill.data(), 640);
    std::vector<uint8_t> before = page0(), zeros(300 * 200, 0);
    screen_put_rect_masked(200, 50, 300, 200, zeros.data(), 300);
    EXPECT_EQ(page0(), before);
    // Columns 254 and 255 are the last of bank 0, 256 and 257 the first of bank 1, so each side of
    // the boundary gets one skipped and one drawn pixel.
    std::vector<uint8_t> sprite = {0, 9, 0, 9};
    screen_put_rect_masked(254, 102, 4, 1, sprite.data(), 4); // across the boundary
    EXPECT_EQ(vram()[102 * 640 + 254], before[102 * 640 + 254]);
    EXPECT_EQ(vram()[102 * 640 + 255], 9);
    EXPECT_EQ(vram()[102 * 640 + 256], before[102 * 640 + 256]);
    EXPECT_EQ(vram()[102 * 640 + 257], 9);
}

TEST_F(BlitTest, GetThenPutRestoresTheScreen) {
    std::vector<uint8_t> fill = pattern(640 * 480, 21);
    screen_put_rect(0, 0, 640, 480, fill.data(), 640);
    std::vector<uint8_t> before = page0(), saved(333 * 211);
    // A get takes no pitch: rows are packed at the rectangle's width, so the put that restores
    // them passes 333. The area crosses one bank boundary inside row 102 and another between two
    // rows.
    screen_get_rect(150, 90, 333, 211, saved.data());
    std::vector<uint8_t> box(333 * 211, 1);
    screen_put_rect(150, 90, 333, 211, box.data(), 333);
    // Without a visible change here, the final comparison would pass even if the restore did
    // nothing.
    ASSERT_NE(page0(), before);
    screen_put_rect(150, 90, 333, 211, saved.data(), 333);
    EXPECT_EQ(page0(), before);
}

TEST_F(BlitTest, RectanglesAreClippedToTheScreen) {
    std::vector<uint8_t> before = page0(), src(100 * 100, 4);
    screen_put_rect(600, 470, 100, 100, src.data(), 100);
    screen_put_rect(-50, -50, 100, 100, src.data(), 100);
    std::vector<uint8_t> expect = before;
    // From (600, 470) only 40 columns and 10 rows are on the screen.
    for (int y = 470; y < 480; ++y) std::memset(&expect[y * 640 + 600], 4, 40);
    // The rectangle at (-50, -50) keeps its lower right 50 x 50 pixels.
    for (int y = 0; y < 50; ++y) std::memset(&expect[y * 640], 4, 50);
    EXPECT_EQ(page0(), expect);
    // Nothing past the page either.
    EXPECT_EQ(vram()[640 * 480], 0);
    // A sample read of a clipped rectangle keeps the packed layout.
    std::vector<uint8_t> got(100 * 100, 0xEE);
    // Clipping does not close up the rows: they stay 100 bytes apart in the buffer. Bytes 0 to 39
    // of the first are filled, and byte 40 and the eleventh row, at 1000, keep the 0xEE.
    screen_get_rect(600, 470, 100, 100, got.data());
    EXPECT_EQ(got[0], 4);
    EXPECT_EQ(got[39], 4);
    EXPECT_EQ(got[40], 0xEE);
    EXPECT_EQ(got[10 * 100], 0xEE);
}

TEST_F(BlitTest, HiddenWritersReachThePageNotShown) {
    std::vector<uint8_t> src = pattern(640 * 3, 31);
    screen_put_rect_hidden(0, 101, 640, 3, src.data(), 640);
    // The hidden page starts at bank 5. The rows are as wide as the screen, so the three of them
    // lie in one run, which crosses into bank 6.
    EXPECT_EQ(std::memcmp(vram() + 5 * 65536 + 101 * 640, src.data(), src.size()), 0);
    std::vector<uint8_t> mask = {0, 3, 3, 0};
    screen_put_rect_hidden_masked(0, 101, 4, 1, mask.data(), 4);
    EXPECT_EQ(vram()[5 * 65536 + 101 * 640], src[0]);
    EXPECT_EQ(vram()[5 * 65536 + 101 * 640 + 1], 3);
    // The shown page is untouched.
    EXPECT_EQ(vram()[101 * 640 + 5], 0);
}

TEST_F(BlitTest, RemapClearAndDoubled) {
    for (int i = 0; i < 256; ++i) colour_remap_table[i] = uint8_t(255 - i);
    std::vector<uint8_t> src = pattern(64 * 8, 41);
    screen_put_rect(230, 100, 64, 8, src.data(), 64);
    // Each pixel is read, looked up in colour_remap_table and written back in place. Row 102 of
    // the area spans the bank boundary.
    screen_remap_rect(230, 100, 64, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 64; ++c) ASSERT_EQ(vram()[(100 + r) * 640 + 230 + c], 255 - src[r * 64 + c]);

    screen_clear();
    EXPECT_EQ(page0(), std::vector<uint8_t>(640 * 480, 0));

    const uint8_t movie[] = {1, 2, 3, 4, 5, 6};
    // Each pixel is doubled across, but source rows go to every second screen row, here 101 and
    // 103, which lie in banks 0 and 1.
    screen_put_rect_doubled(250, 101, 3, 2, movie, 3);
    const uint8_t row0[] = {1, 1, 2, 2, 3, 3}, row1[] = {4, 4, 5, 5, 6, 6};
    EXPECT_EQ(std::memcmp(vram() + 101 * 640 + 250, row0, 6), 0);
    EXPECT_EQ(std::memcmp(vram() + 103 * 640 + 250, row1, 6), 0);
    EXPECT_EQ(std::memcmp(vram() + 102 * 640 + 250, "\0\0\0\0\0\0", 6), 0); // left as it was
    // Half of the last source pixel still fits at the right edge.
    screen_put_rect_doubled(637, 0, 3, 1, movie, 3);
    EXPECT_EQ(vram()[637], 1);
    EXPECT_EQ(vram()[638], 1);
    EXPECT_EQ(vram()[639], 2);
    EXPECT_EQ(vram()[640], 0);
}

TEST_F(BlitTest, PresentFillsTheHiddenPageAndFlips) {
    struct Case {
        uint16_t mode;
        int32_t width, height;
        void (*present)(const uint8_t*, int32_t, int32_t, int32_t);
        uint16_t base;
        int banks;
    };
    // The bank count is the page size rounded up to 64 KB: 307200 bytes take 5 banks, 480000 take
    // 8 and 786432 exactly 12. The hidden page starts right after the shown page's banks, so base
    // equals banks.
    const Case cases[] = {
        {0x101, 640, 480, screen_present_640, 5, 5},
        {0x103, 800, 600, screen_present_800, 8, 8},
        {0x105, 1024, 768, screen_present_1024, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode);
        ASSERT_TRUE(enter_mode(c.mode));
        // The frame's pitch is 16 bytes more than its width, so a present that ignored the pitch
        // would shift each row after the first.
        std::vector<uint8_t> frame = pattern(size_t(c.width + 16) * c.height, c.mode);
        host_vesa_clear_bank_log();
        c.present(frame.data(), c.width, c.height, c.width + 16);
        ASSERT_EQ(host_vesa_bank_switches(), c.banks);
        for (int i = 0; i < c.banks; ++i) EXPECT_EQ(host_vesa_bank_switch(i), c.base + i);
        EXPECT_EQ(display_page, 1);
        EXPECT_EQ(host_vesa_display_offset(), uint32_t(c.base) * 65536);
        const uint8_t* page = vram() + uint32_t(c.base) * 65536;
        for (int r = 0; r < c.height; ++r)
            ASSERT_EQ(std::memcmp(page + size_t(r) * c.width, &frame[size_t(r) * (c.width + 16)], c.width), 0)
                << "row " << r;
        // Nothing beyond the page.
        EXPECT_EQ(page[size_t(c.width) * c.height], 0);
        // The next present goes to page 0 and flips back.
        c.present(frame.data(), c.width, 10, c.width + 16);
        EXPECT_EQ(display_page, 0);
        EXPECT_EQ(std::memcmp(vram(), frame.data(), c.width), 0);
    }
    // 480 rows of 640 fill exactly five banks of the hidden page: 307200 bytes from bank 5.
    ASSERT_TRUE(enter_mode(0x101));
    std::vector<uint8_t> frame(640 * 480, 0xAB);
    screen_present_640(frame.data(), 640, 480, 640);
    // The count, first and last positions together prove one unbroken run. This relies on the mode
    // set leaving no 0xAB behind from the patterns drawn above.
    size_t written = 0, first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < host_vesa_memory_size(); ++i)
        if (vram()[i] == 0xAB) {
            ++written;
            first = std::min(first, i);
            last = i;
        }
    EXPECT_EQ(written, 307200u);
    EXPECT_EQ(first, 5u * 65536);
    EXPECT_EQ(last, 5u * 65536 + 307199);
}

TEST_F(BlitTest, PresentRoundsTheWidthDownToFourBytes) {
    std::vector<uint8_t> frame(640 * 2, 9);
    // 639 rounds down to 636, so columns 0 to 635 are drawn and 636 onwards stay 0 in both rows.
    screen_present_640(frame.data(), 639, 2, 640);
    const uint8_t* page = vram() + 5 * 65536;
    EXPECT_EQ(page[635], 9);
    EXPECT_EQ(page[636], 0);
    EXPECT_EQ(page[640 + 635], 9);
    EXPECT_EQ(page[640 + 636], 0);
}
