// The action picture beside the pointer, the radar's frames and the statistics panel.
#include "battleview/hud_panels.h"
#include "platform/pointer.h"
#include "platform/tick.h"
#include "tests/battleview/bar_fixture.h"

#include <gtest/gtest.h>

namespace {

using bartest::BarWorld;

// The corner is held at 0 on the left and top, and at 579 and 354 on the right and bottom, one
// short of 640 - 60 and 400 - 45. Pointer x 600 would give 584 and is cut to 579; x 564 gives 548
// and stays.
TEST(ActionPicture, PlacedBesideThePointerInsideTheView) {
    struct Case {
        int px, py, want_x, want_y;
    };
    // The view is 640 x 400: the picture (60 x 45) 16 left of and 14 above the pointer.
    const Case cases[] = {
        {100, 100, 84, 86}, {5, 3, 0, 0}, {600, 100, 579, 86}, {100, 390, 84, 354}, {564, 341, 548, 327},
    };
    for (const Case& c : cases) {
        BarWorld w;
        pointer_x = uint16_t(c.px);
        pointer_y = uint16_t(c.py);
        // Starting at -1, which no case expects, shows up an output that was never written.
        int32_t x = -1, y = -1;
        panel_compose_cursor(0, 1, &x, &y);
        EXPECT_EQ(x, c.want_x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.want_y) << c.px << "," << c.py;
    }
}

TEST(ActionPicture, TwoIconsOnTheTab) {
    BarWorld w;
    w.entry("I_TAB", bartest::plain(60, 45, 50));
    w.entry("I_ATTACK", bartest::plain(20, 20, 52));
    w.entry("I_UPPER", bartest::plain(20, 20, 54));
    w.write_common();
    panel_load_pictures();
    int32_t x, y;
    // Code 7 has no icon of its own here, so in the second pair the left place keeps the tab's
    // colour 50 while the right one gets 52.
    const int pairs[2][2] = {{ACTION_ICON_ATTACK, ACTION_ICON_UPPER}, {7, ACTION_ICON_ATTACK}};
    for (const auto& [a, b] : pairs) {
        panel_compose_cursor(a, b, &x, &y);
        for (int r = 0; r < 45; ++r)
            for (int k = 0; k < 60; ++k) {
                uint8_t want = 50;
                // The left icon covers columns 6 to 25 and the right one 34 to 53, both in rows 4
                // to 23; everything else must remain tab.
                if (r >= 4 && r < 24 && k >= 6 && k < 26) want = a == ACTION_ICON_ATTACK ? 52 : 50;
                if (r >= 4 && r < 24 && k >= 34 && k < 54) want = b == ACTION_ICON_UPPER ? 54 : 52;
                ASSERT_EQ(action_picture[r * 60 + k], want) << a << " " << b << " at " << k << "," << r;
            }
    }
}

// Frame f is filled with colour 100 + f, so a single pixel tells which frame was drawn last.
struct RadarWorld : BarWorld {
    explicit RadarWorld(int frames) {
        for (int f = 0; f < frames; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "RAD%02d.LZ", f);
            entry(name, bartest::plain(78, 76, uint8_t(100 + f)));
        }
        write_common();
        std::snprintf(radar_frame_name, sizeof radar_frame_name, "RAD00.LZ");
    }
    // Samples the frame's top left corner in the bar; the result is a frame number only once a
    // frame has been drawn.
    static int shown() { return bar_picture[21 * BAR_WIDTH + 543] - 100; }
    static void tick() {
        // The radar moves on only when this countdown is at 0, and drawing reloads it, so it is
        // cleared before each call.
        slow_countdowns[4] = 0;
        hud_animate_radar(0);
    }
};

TEST(Radar, FramesWrapFromTheFirstMissingOneToTheFirst) {
    RadarWorld w(3);
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i) {
        RadarWorld::tick();
        frames.push_back(RadarWorld::shown());
    }
    // After RAD02 there is no RAD03, so the fourth call already shows frame 0 again, without an
    // empty call between.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(slow_countdowns[4], 8) << "reloaded with 8 game ticks";
    EXPECT_EQ(bar_marks, BAR_MARK_LEFT | BAR_MARK_MIDDLE | BAR_MARK_RIGHT);
    EXPECT_EQ(bar_redraw_count, 0) << "the count is left alone";
}

TEST(Radar, AfterNinetyNineComesZero) {
    RadarWorld w(1);
    w.entry("RAD99.LZ", bartest::plain(78, 76, 199));
    // The constructor wrote the archive before RAD99 was added, so it is written again.
    w.write_common();
    std::snprintf(radar_frame_name, sizeof radar_frame_name, "RAD99.LZ");
    RadarWorld::tick();
    EXPECT_EQ(RadarWorld::shown(), 99);
    // The name is advanced in the same call that draws, so it holds the next frame, not the one
    // shown.
    EXPECT_STREQ(radar_frame_name, "RAD00.LZ");
    RadarWorld::tick();
    EXPECT_EQ(RadarWorld::shown(), 0);
}

TEST(Radar, NothingWhileItsCountdownRuns) {
    RadarWorld w(2);
    slow_countdowns[4] = 3;
    hud_animate_radar(0);
    EXPECT_NE(bar_picture[21 * BAR_WIDTH + 543], 100);
    EXPECT_EQ(bar_marks, 0);
    EXPECT_EQ(slow_countdowns[4], 3);
}

TEST(Radar, AWrongSizedOrMissingFrameDrawsNothing) {
    RadarWorld w(0);
    // One row short of 76, but in colour 100, so drawing it in spite of its size would be seen at
    // the sampled pixel.
    w.entry("RAD00.LZ", bartest::plain(78, 75, 100));
    w.write_common();
    RadarWorld::tick();
    EXPECT_NE(bar_picture[21 * BAR_WIDTH + 543], 100);
    EXPECT_EQ(bar_marks, 0);
}

TEST(Radar, ToTheScreenAsWell) {
    RadarWorld w(1);
    slow_countdowns[4] = 0;
    hud_animate_radar(1);
    std::vector<uint8_t> got(78 * 76);
    // The bar starts at screen row 380, so its row 21 is screen row 401.
    screen_get_rect(543, 380 + 21, 78, 76, got.data());
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t p) { return p == 100; }));
}

// The panel centred across the screen at row y: the headings, the row labels and the
// counters as the Part places them, in 136 and 142.
TEST(MissionStats, ThePanelAsPlaced) {
    BarWorld w;
    w.entry("WM_STAT.LZ", bartest::plain(408, 175, 60));
    w.write_common();
    // The other side's three classes destroyed, the player's three lost, officers lost.
    const uint32_t counters[7] = {1, 22, 3, 44, 5, 66, 7};
    const BattleStats stats = {1, 22, 3, 44, 5, 66, 7};
    screen_put_rect(0, 0, 640, 480, std::vector<uint8_t>(640 * 480, 1).data(), 640);
    hud_show_mission_stats(&stats, 100);
    // The expected panel is built with the same text routines on a plain 408 x 175 ground, then
    // compared pixel by pixel.
    std::vector<uint8_t> want(408 * 175, 60);
    picture_register_buffer(want.data(), 408, 175);
    // The expected text is drawn without a shadow, and the setting is put back to 1 afterwards.
    text_shadow = 0;
    auto centred = [&](int x, int y, int width, const char* s, uint8_t c) {
        text_draw_centred(s, want.data() + y * 408 + x, width, 408, c);
    };
    centred(112, 27, 132, "T49", 136);
    centred(250, 27, 132, "T50", 136);
    const int rows[4] = {51, 78, 106, 134};
    for (int i = 0; i < 4; ++i)
        text_draw(("T" + std::to_string(45 + i)).c_str(), want.data() + rows[i] * 408 + 27, 408, 136);
    // The left column takes counters 3 to 6 (44, 5, 66, 7) and the right one 0 to 2 (1, 22, 3), so
    // the fourth row has no number on the right.
    for (int i = 0; i < 4; ++i) centred(121, rows[i], 114, std::to_string(counters[3 + i]).c_str(), 142);
    for (int i = 0; i < 3; ++i) centred(258, rows[i], 114, std::to_string(counters[i]).c_str(), 142);
    text_shadow = 1;
    picture_unregister_buffer(want.data());
    std::vector<uint8_t> got(408 * 175);
    // Centring puts the left edge at (640 - 408) / 2 = 116.
    screen_get_rect(116, 100, 408, 175, got.data());
    EXPECT_TRUE(got == want);
    EXPECT_EQ(text_shadow, 1);
}

} // namespace
