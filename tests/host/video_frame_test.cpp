#include "host/video_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int W = 20, H = 12;

struct Screen {
    std::vector<uint8_t> page = std::vector<uint8_t>(W * H);
    uint8_t dac[HOST_DAC_BYTES] = {};
    Screen() {
        for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7);
        for (int i = 0; i < HOST_DAC_BYTES; ++i) dac[i] = uint8_t(i % 64);
    }
};

} // namespace

TEST(FrameKeeper, ReportsTheRowsThatChangedSinceTheLastTake) {
    struct Case {
        const char* name;
        void (*change)(Screen&);
        int first, count;
    };
    const Case cases[] = {
        {"nothing", [](Screen&) {}, 0, 0},
        {"one pixel", [](Screen& s) { s.page[5 * W + 3] ^= 1; }, 5, 1},
        {"first and last pixel",
         [](Screen& s) {
             s.page[0] ^= 1;
             s.page[W * H - 1] ^= 1;
         },
         0, H},
        {"rows 2 and 7",
         [](Screen& s) {
             s.page[2 * W] ^= 1;
             s.page[7 * W + W - 1] ^= 1;
         },
         2, 6},
        {"one colour of the DAC", [](Screen& s) { s.dac[200 * 3 + 1] ^= 1; }, 0, H},
    };
    for (const Case& c : cases) {
        Screen s;
        HostFrameKeeper k;
        HostFrameRows all = host_frame_take_changes(k, s.page.data(), W, H, s.dac);
        EXPECT_EQ(all.first, 0) << c.name;
        EXPECT_EQ(all.count, H) << c.name << ": the first take is the whole page";
        c.change(s);
        HostFrameRows r = host_frame_take_changes(k, s.page.data(), W, H, s.dac);
        EXPECT_EQ(r.count, c.count) << c.name;
        if (c.count) {
            EXPECT_EQ(r.first, c.first) << c.name;
        }
        EXPECT_EQ(host_frame_take_changes(k, s.page.data(), W, H, s.dac).count, 0) << c.name << ": kept";
    }
}

TEST(FrameKeeper, ANewSizeOrAForgottenKeeperTakesEveryRow) {
    Screen s;
    HostFrameKeeper k;
    host_frame_take_changes(k, s.page.data(), W, H, s.dac);
    HostFrameRows r = host_frame_take_changes(k, s.page.data(), W / 2, H, s.dac);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.count, H);
    host_frame_forget(k);
    EXPECT_EQ(host_frame_take_changes(k, s.page.data(), W / 2, H, s.dac).count, H);
}

TEST(FrameKeeper, ConvertsTheKeptRowsThroughTheDac) {
    Screen s;
    s.dac[9 * 3] = 63; // colour 9: red 63 -> 255, green 0, blue 1 -> 4
    s.dac[9 * 3 + 1] = 0;
    s.dac[9 * 3 + 2] = 1;
    s.dac[4 * 3] = 32; // colour 4: 32 -> 130 in every channel
    s.dac[4 * 3 + 1] = 32;
    s.dac[4 * 3 + 2] = 32;
    HostFrameKeeper k;
    host_frame_take_changes(k, s.page.data(), W, H, s.dac);
    s.page[3 * W + 0] = 9;
    s.page[3 * W + 17] = 4; // past the last step of eight, so the tail loop converts it
    s.page[4 * W + 8] = 4;
    HostFrameRows r = host_frame_take_changes(k, s.page.data(), W, H, s.dac);
    ASSERT_EQ(r.first, 3);
    ASSERT_EQ(r.count, 2);
    constexpr int PITCH = W + 4;
    std::vector<uint32_t> out(PITCH * 2, 0x12345678u);
    host_frame_convert_rows(k, r, out.data(), PITCH);
    EXPECT_EQ(out[0], 0xFFFF0004u);
    EXPECT_EQ(out[17], 0xFF828282u);
    EXPECT_EQ(out[PITCH + 8], 0xFF828282u);
    EXPECT_EQ(out[W], 0x12345678u) << "nothing past a row's width";
    uint32_t colours[256];
    host_frame_build_colours(s.dac, colours);
    for (int x = 0; x < W; ++x) EXPECT_EQ(out[x], colours[s.page[3 * W + x]]) << x;
}
