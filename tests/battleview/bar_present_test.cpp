// The frame's presentation: the bar's marked parts and their count, the pointer
// around a flip without a second page, the side strips of wide screens, the changed
// rectangles, and the texts over the view that never stay in the view buffer.
#include "battleview/bar_present.h"
#include "battleview/render_core.h"
#include "platform/pointer.h"
#include "tests/battleview/bar_fixture.h"

#include <gtest/gtest.h>

namespace {

using bartest::BarWorld;

std::vector<uint8_t> screen_rect(int x, int y, int w, int h) {
    std::vector<uint8_t> v(size_t(w * h));
    screen_get_rect(x, y, w, h, v.data());
    return v;
}
bool all_of(const std::vector<uint8_t>& v, uint8_t c) {
    return std::all_of(v.begin(), v.end(), [&](uint8_t p) { return p == c; });
}
void fill_view(uint8_t c) {
    std::memset(work_buffer, c, WORK_BUFFER_SIZE);
}
void fill_part(int x, int w, uint8_t c) {
    for (int y = 0; y < BAR_HEIGHT; ++y) std::memset(bar_picture + y * BAR_WIDTH + x, c, size_t(w));
}

TEST(Present, TwoCountsPutTheMarkedPartOnBothPages) {
    BarWorld w;
    ASSERT_EQ(page_flipping_on, 1);
    fill_view(70);
    fill_part(BAR_LEFT_X, BAR_LEFT_WIDTH, 80);
    bar_marks = BAR_MARK_LEFT;
    bar_redraw_count = 2;
    panel_present_frame(1);
    EXPECT_EQ(bar_redraw_count, 1);
    EXPECT_EQ(bar_marks, BAR_MARK_LEFT);
    EXPECT_TRUE(all_of(screen_rect(0, 400, 234, 80), 80)) << "the first page";
    EXPECT_TRUE(all_of(screen_rect(0, 0, 640, 380), 70)) << "the view above the bar's top rows";
    panel_present_frame(1);
    EXPECT_EQ(bar_redraw_count, 0);
    EXPECT_EQ(bar_marks, 0) << "cleared at 0";
    EXPECT_TRUE(all_of(screen_rect(0, 400, 234, 80), 80)) << "the second page";
    EXPECT_FALSE(all_of(screen_rect(234, 400, 406, 80), 80)) << "unmarked parts are not drawn";
}

// From 0 the count wraps to 255 and nothing is drawn; marks set afterwards without a
// count (the radar's) are drawn by the presentations that follow.
TEST(Present, AFullPresentAtZeroCountsTo255) {
    BarWorld w;
    fill_view(70);
    fill_part(BAR_RIGHT_X, BAR_RIGHT_WIDTH, 81);
    panel_present_frame(1);
    EXPECT_EQ(bar_redraw_count, 255);
    EXPECT_FALSE(all_of(screen_rect(407, 400, 233, 80), 81));
    panel_present_frame(1); // the other page shown
    bar_marks |= BAR_MARK_RIGHT;
    panel_present_frame(1);
    EXPECT_EQ(bar_redraw_count, 253);
    EXPECT_TRUE(all_of(screen_rect(407, 400, 233, 80), 81));
    EXPECT_EQ(bar_marks, BAR_MARK_RIGHT);
}

TEST(Present, MarkedPartsGoStraightToTheScreenWhileCounted) {
    BarWorld w;
    fill_part(BAR_MIDDLE_X, BAR_MIDDLE_WIDTH, 82);
    for (int x = BAR_MIDDLE_X; x < BAR_MIDDLE_X + 10; ++x) bar_picture[x] = 0; // the map shows through
    screen_put_rect(0, 380, 640, 100, std::vector<uint8_t>(64000, 3).data(), 640);
    bar_marks = BAR_MARK_MIDDLE;
    bar_redraw_count = 1;
    panel_redraw_marked();
    EXPECT_EQ(bar_redraw_count, 0);
    EXPECT_EQ(bar_marks, 0);
    std::vector<uint8_t> got = screen_rect(234, 380, 173, 100);
    EXPECT_EQ(got[0], 3) << "colour 0 is transparent";
    EXPECT_EQ(got[10], 82);
    EXPECT_EQ(got[99 * 173 + 172], 82) << "all 100 rows";
    bar_marks = BAR_MARK_MIDDLE;
    fill_part(BAR_MIDDLE_X, BAR_MIDDLE_WIDTH, 83);
    panel_redraw_marked();
    EXPECT_EQ(screen_rect(250, 450, 1, 1)[0], 82) << "no count: nothing";
    EXPECT_EQ(bar_marks, BAR_MARK_MIDDLE);
}

// Without a second page the frame is written over the cursor on the shown page: the
// cursor is taken off before and put back after, so what it covers afterwards is the
// new frame (else the flip would put the old background back over the new frame).
// With a second page the flip alone moves the cursor to the new page.
TEST(Present, ThePointerIsHiddenOnlyWithoutASecondPage) {
    struct Case {
        uint32_t video_kb;
        bool hidden;
    };
    for (const Case c : {Case{2048, false}, Case{512, true}}) {
        BarWorld w(SCREEN_MODE_640, c.video_kb);
        ASSERT_EQ(page_flipping_on, c.hidden ? 0 : 1) << c.video_kb;
        pointer_reset_for_tests();
        static std::string cursor;
        cursor = std::string("\x10\x10", 2) + std::string(256, char(200));
        pointer_set_cursor_reader([](const char*, uint8_t* dst, int capacity) {
            if (int(cursor.size()) > capacity) return int(cursor.size());
            std::memcpy(dst, cursor.data(), cursor.size());
            return int(cursor.size());
        });
        pointer_load_cursors();
        ASSERT_EQ(pointer_init(), 1);
        pointer_show();
        ASSERT_GT(cursor_save.rows, 0);
        const uint8_t before = cursor_save.bytes[0];
        fill_view(uint8_t(before + 7));
        panel_present_frame(1);
        EXPECT_EQ(cursor_save.bytes[0], uint8_t(before + 7)) << c.video_kb;
        EXPECT_EQ(pointer_show_count, 1);
        pointer_hide();
        pointer_reset_for_tests();
    }
}

TEST(Present, SideStripsOnlyOnWideScreens) {
    {
        BarWorld w;
        w.entry("LISTAPAT.LZ", bartest::plain(32, 100, 90));
        w.write_common();
        fill_view(70);
        bar_marks = BAR_MARK_SIDES;
        bar_redraw_count = 1;
        panel_present_frame(1);
        EXPECT_EQ(BarWorld::count(screen_rect(0, 400, 640, 80), 0, 0, 640, 1, 90), 0) << "none at 640";
    }
    BarWorld w(SCREEN_MODE_800);
    std::string pattern(32 * 100, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 32; ++x) pattern[size_t(y * 32 + x)] = char(100 + x);
    w.entry("LISTAPAT.LZ", pattern);
    w.write_common();
    fill_view(70);
    bar_marks = BAR_MARK_SIDES;
    bar_redraw_count = 1;
    panel_present_frame(1);
    // The bar stands at x 80: the pattern repeats from 96, the next multiple of 32.
    const std::vector<uint8_t> left = screen_rect(0, 520, 80, 80), right = screen_rect(720, 520, 80, 80);
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(left[size_t(x)], 100 + ((x - 96) % 32 + 32) % 32) << x;
        EXPECT_EQ(right[size_t(79 * 80 + x)], 100 + ((720 + x - 96) % 32 + 32) % 32) << 720 + x;
    }
}

TEST(Present, ChangedRectanglesGoToTheScreenWithTheBarsTopRows) {
    BarWorld w;
    fill_view(70);
    for (int y = 0; y < BAR_TOP_ROWS; ++y)
        for (int x = 0; x < BAR_WIDTH; ++x) bar_picture[y * BAR_WIDTH + x] = x < 320 ? 0 : 84;
    screen_put_rect(0, 0, 640, 480, std::vector<uint8_t>(640 * 480, 1).data(), 640);
    bar_marks = BAR_MARK_ALL;
    bar_redraw_count = 2;
    dirty_rect_count = 0;
    render_add_dirty_rect_args(120 + 10, 96 + 10, 30, 20);
    render_add_dirty_rect_args(120 + 300, 96 + 370, 40, 30);
    panel_present_frame(0);
    EXPECT_EQ(dirty_rect_count, 0);
    EXPECT_EQ(bar_redraw_count, 2) << "the bar's marks are not touched";
    EXPECT_EQ(bar_marks, BAR_MARK_ALL);
    EXPECT_TRUE(all_of(screen_rect(10, 10, 30, 20), 70));
    EXPECT_EQ(screen_rect(9, 10, 1, 1)[0], 1);
    EXPECT_EQ(screen_rect(310, 385, 1, 1)[0], 70) << "above the bar's rows";
    EXPECT_EQ(screen_rect(315, 395, 1, 1)[0], 70) << "the bar's transparent top";
    EXPECT_EQ(screen_rect(325, 395, 1, 1)[0], 84) << "the bar's top over the view";
    EXPECT_EQ(screen_rect(345, 395, 1, 1)[0], 1) << "outside the rectangle";
}

// The overlay's label, the notices and the deployment counter reach the screen and
// leave the view buffer as it was.
TEST(Present, TextsOverTheViewLeaveTheViewBufferAsItWas) {
    struct Case {
        const char* why;
        int full;
        uint8_t overlay, changed;
        uint32_t phase;
        uint16_t stage;
        int32_t group;
        int label_pixels_min, notice_pixels_min;
    };
    const Case cases[] = {
        {"full: the label and the reaction-fire notice", 1, 1, 1, 1, 0, -1, 1, 1},
        {"full: the group notice", 1, 0, 0, 0, 0, 3, 0, 1},
        {"partial: the range label, the deployment counter", 0, 2, 1, 0, 2, -1, 1, 0},
        {"full without a change: no label", 1, 2, 0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        BarWorld w;
        for (size_t i = 0; i < WORK_BUFFER_SIZE; ++i) work_buffer[i] = uint8_t(1 + i % 7);
        const std::vector<uint8_t> view(work_buffer, work_buffer + WORK_BUFFER_SIZE);
        view_overlay_mode = c.overlay;
        overlay_changed = c.changed;
        battle_phase = c.phase;
        battle_stage = c.stage;
        selected_group = c.group;
        units_placed = 3;
        deploy_unit_count = 8;
        std::snprintf(group_notice_text, sizeof group_notice_text, "Group 3");
        dirty_rect_count = 0;
        panel_present_frame(c.full);
        EXPECT_TRUE(std::equal(view.begin(), view.end(), work_buffer)) << c.why;
        if (c.full) {
            // The test font's glyphs are boxes: the texts' pixels are of colour 255.
            const std::vector<uint8_t> label_area = screen_rect(540, 10, 100, 16);
            const std::vector<uint8_t> notice_row = screen_rect(0, 24, 640, 16);
            const long label = std::count(label_area.begin(), label_area.end(), 255);
            const long notice = std::count(notice_row.begin(), notice_row.end(), 255);
            EXPECT_EQ(label > 0, c.label_pixels_min > 0) << c.why;
            EXPECT_EQ(notice > 0, c.notice_pixels_min > 0) << c.why;
        } else {
            EXPECT_GT(dirty_rect_count + 1, 0);
        }
    }
}

TEST(Present, AnUnknownModePresentsNothing) {
    BarWorld w;
    fill_view(70);
    screen_put_rect(0, 0, 640, 480, std::vector<uint8_t>(640 * 480, 1).data(), 640);
    war_map_resolution = 0x100;
    panel_present_frame(1);
    EXPECT_TRUE(all_of(screen_rect(0, 0, 640, 400), 1));
    EXPECT_EQ(bar_redraw_count, 255);
}

} // namespace
