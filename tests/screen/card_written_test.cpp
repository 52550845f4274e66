// The card's account of the blocks of its memory that may have been written since the
// window last looked: what a window shows, a bank switched away from, a mode set.
#include "host/video_frame.h"
#include "tests/support/screen_fixture.h"

using namespace tvtest;

namespace {

// 2 MB of card memory: 32 blocks, and the window's slack past the end.
class CardWrittenTest : public ScreenTest {
  protected:
    std::vector<int> take() {
        std::vector<uint8_t> w(static_cast<size_t>(host_vesa_block_count()));
        host_vesa_take_written_blocks(w.data());
        std::vector<int> on;
        for (size_t b = 0; b < w.size(); ++b)
            if (w[b]) on.push_back(int(b));
        return on;
    }
};

} // namespace

TEST_F(CardWrittenTest, AWindowCountsFromWhenItIsShownUntilTheNextTakeAndWhileItIsShown) {
    ASSERT_TRUE(enter_mode(0x105));
    EXPECT_EQ(take().size(), size_t(host_vesa_block_count())) << "the mode set cleared every block";
    EXPECT_EQ(take(), std::vector<int>{0}) << "window A still shows bank 0";
    screen_set_bank_realmode(5);
    EXPECT_EQ(take(), (std::vector<int>{0, 5})) << "bank 0 left, bank 5 shown";
    screen_set_bank_realmode(6);
    ASSERT_NE(screen_write_ptr(), nullptr);
    screen_set_bank_realmode(7);
    EXPECT_EQ(take(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(take(), std::vector<int>{7});
}

TEST(CardWritten, AFineGranularityWindowReachesIntoTwoBlocksAndWindowBCounts) {
    TempDir dir;
    HostVesaCard card;
    card.granularity_kb = 4;
    card.window_b_present = true;
    card.window_b_readable = true;
    start_screen_host(dir.path(), 2048, false, false, card);
    ASSERT_TRUE(enter_mode(0x101));
    std::vector<uint8_t> w(static_cast<size_t>(host_vesa_block_count()));
    host_vesa_take_written_blocks(w.data());
    HostVideoRegs r;
    r.ax = 0x4F05;
    r.bx = 0x0001; // window B
    r.dx = 16 * 3; // 192 KB: block 3
    host_int10(r);
    ASSERT_EQ(r.ax, 0x004F);
    r = HostVideoRegs{};
    r.ax = 0x4F05;
    r.dx = 20; // window A at 80 KB: blocks 1 and 2
    host_int10(r);
    ASSERT_EQ(r.ax, 0x004F);
    host_vesa_take_written_blocks(w.data());
    host_vesa_take_written_blocks(w.data());
    std::vector<int> on;
    for (size_t b = 0; b < w.size(); ++b)
        if (w[b]) on.push_back(int(b));
    EXPECT_EQ(on, (std::vector<int>{1, 2, 3}));
    host_stop();
}

// The window's look at a retrace: the page's rows in the written blocks compared.
TEST_F(CardWrittenTest, APixelWrittenStraightThroughTheWindowIsFound) {
    ASSERT_TRUE(enter_mode(0x105));
    std::vector<uint8_t> src = pattern(1024 * 768, 3);
    screen_present_1024(src.data(), 1024, 768, 1024);
    HostFrameKeeper kept;
    std::vector<uint8_t> written(static_cast<size_t>(host_vesa_block_count())), suspect(768);
    auto look = [&] {
        host_vesa_take_written_blocks(written.data());
        host_frame_rows_in_blocks(written.data(), int(written.size()), HOST_VESA_BLOCK,
                                  host_vesa_display_offset(), 1024, 768, suspect.data());
        const uint8_t* page = host_vesa_memory() + host_vesa_display_offset();
        HostFrameRows rows = host_frame_find_changes(kept, page, 1024, 768, host_vesa_dac(), suspect.data());
        host_frame_keep_rows(kept, page, 1024, 768, host_vesa_dac(), rows, nullptr, 0);
        return rows;
    };
    EXPECT_EQ(look().count, 768);
    EXPECT_EQ(look().count, 0);
    // Row 300 lies in bank 4 of the displayed page.
    uint32_t at = host_vesa_display_offset() + 300 * 1024 + 17;
    screen_set_bank_realmode(uint16_t(at / 65536));
    uint8_t* window = screen_write_ptr();
    ASSERT_NE(window, nullptr);
    window[at % 65536] ^= 0x55;
    HostFrameRows r = look();
    EXPECT_EQ(r.first, 300);
    EXPECT_EQ(r.count, 1);
    // Written again through the pointer while the bank is still shown.
    window[at % 65536] ^= 0x55;
    r = look();
    EXPECT_EQ(r.first, 300);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(look().count, 0);
}
