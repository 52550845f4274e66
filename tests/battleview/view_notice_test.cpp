// A notice over the war map (an officer's loss, an event's text): drawn into the
// view buffer, centred over the whole view above the bar, put on the screen while it
// waits, and taken away again when dismissed.
#include "battleview/view_notice.h"

#include "battle/state/view_geometry.h"
#include "platform/buffers.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/ui_box.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class Notice : public uitest::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        std::memset(work_buffer, 33, WORK_BUFFER_SIZE);
        for (int i = 0; i < 256; ++i) colour_remap_table[i] = uint8_t(i / 2);
        const std::vector<uint8_t> view(640 * 480, 33);
        screen_put_rect(0, 0, 640, 480, view.data(), 640);
    }
};

TEST_F(Notice, ACentredBoxOverTheViewUntilDismissed) {
    std::vector<uint8_t> during(640 * 480);
    uitest::at_tick(2, [&] { screen_get_rect(0, 0, 640, 480, during.data()); });
    uitest::click_at(BOX_MIN_TIME + 5, true, 10, 10); // a notice takes clicks after its minimum time
    const char text[] = "~Sergeant Ames lost\r\n~Captain Hale lost";
    view_show_notice(text);
    EXPECT_STREQ(text, "~Sergeant Ames lost\r\n~Captain Hale lost") << "the caller's text stays whole";

    // The box: every pixel that changed, as its bounding rectangle on the screen.
    int left = 640, right = -1, top = 480, bottom = -1, text_pixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t p = during[size_t(y * 640 + x)];
            if (p == 33) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            text_pixels += p == 255;
        }
    ASSERT_GE(right, left) << "the notice was shown";
    EXPECT_GT(text_pixels, 0) << "its lines in the buffer form's colour";
    EXPECT_LE(std::abs((left + right) - 639), 2) << "centred across the view";
    // A centred box in a tall area stands 20 rows above the middle.
    EXPECT_LE(std::abs((top + bottom) - int(view_geometry.view_height - 1 - 40)), 2) << "centred in the view";
    EXPECT_LT(bottom, int(view_geometry.view_height)) << "nothing over the bar";

    std::vector<uint8_t> after(640 * 480);
    screen_get_rect(0, 0, 640, 480, after.data());
    EXPECT_EQ(after, std::vector<uint8_t>(640 * 480, 33)) << "the screen as it was";
    EXPECT_TRUE(std::all_of(work_buffer, work_buffer + WORK_BUFFER_SIZE, [](uint8_t p) { return p == 33; }))
        << "and the view buffer";
}

TEST_F(Notice, NoTextShowsNothing) {
    view_show_notice("");
    view_show_notice(nullptr);
    EXPECT_EQ(uitest::calls(), 0u) << "returned without waiting";
}

} // namespace
