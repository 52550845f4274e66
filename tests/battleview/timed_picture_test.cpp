// The timed full-screen picture: its time, its way out by key or click, and a
// missing picture.
#include "battleview/timed_picture.h"
#include "platform/ui_box.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"
#include "tests/support/ui_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace uitest;

// Packs a generated 640 x 480 picture and its palette into a fresh archive, then plays it through
// picture_show_timed under scripted input. Each test queues its input or screen probe before the
// call, because the call returns only once the show is over; game ticks read on both sides give
// its length.
class TimedPicture : public UiTest {
  protected:
    std::string picture;
    void SetUp() override {
        UiTest::SetUp();
        picture.resize(640 * 480);
        // Blocks of 64 x 16 pixels share a value, row / 16 + column / 64: row 32, column 128 gives
        // 2 + 2 = 4.
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = char(i / 640 / 16 + i % 640 / 64);
        dir.write("DATA/COMMON.FS", tvtest::fs_image({{"LOGO.LZ", tvtest::packed(picture)},
                                                      {"LOGO.PAL", std::string(768, '\x10')}}));
        archive_close_current();
    }
};

TEST_F(TimedPicture, RunsItsTicksShowingThePictureWhenNothingIsPressed) {
    bool shown = false;
    // Tick 150 falls inside the 240-tick wait; if the probe never ran, shown would stay false.
    at_tick(150, [&] { shown = std::memcmp(tvtest::vram(), picture.data(), picture.size()) == 0; });
    uint32_t t0 = ui_game_ticks();
    EXPECT_EQ(picture_show_timed("LOGO", 240), 0);
    EXPECT_TRUE(shown) << "the whole screen holds the picture";
    uint32_t spent = ui_game_ticks() - t0;
    EXPECT_GE(spent, 240u);
    EXPECT_LT(spent, 240u + 200u) << "the fades take a little more, not another wait";
}

TEST_F(TimedPicture, AKeyOrAClickEndsItEarly) {
    key_at(20, {'q'});
    uint32_t t0 = ui_game_ticks();
    EXPECT_EQ(picture_show_timed("LOGO", 240), 'Q');
    EXPECT_LT(ui_game_ticks() - t0, 200u);
    events().clear();
    calls() = 0;
    // The false makes it a right click, which gives 27, the code of Esc.
    click_at(20, false, 5, 5);
    EXPECT_EQ(picture_show_timed("LOGO", 240), 27);
    EXPECT_EQ(int(right_click.latched), 0);
    events().clear();
    calls() = 0;
    key_at(500, {'x'});
    EXPECT_EQ(picture_show_timed("LOGO", -1), 'X') << "-1 waits for input however long";
}

TEST_F(TimedPicture, AMissingPictureReturnsAtOnce) {
    // A click latched beforehand must be cleared even when nothing is shown.
    left_click.latched = 1;
    uint32_t t0 = ui_game_ticks();
    EXPECT_EQ(picture_show_timed("NOPE", 240), 0);
    EXPECT_LT(ui_game_ticks() - t0, 100u);
    EXPECT_EQ(int(left_click.latched), 0);
}

} // namespace
