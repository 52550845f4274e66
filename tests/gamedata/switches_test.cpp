// The game's command-line switch -S3, which turns off page flipping.
#include "gamedata/flow/flow.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(Switches, S3TurnsOffTheSecondPageAndPageFlipping) {
    struct Case {
        const char* arg;
        bool flipping;
    };
    const Case cases[] = {{"-s3", false}, {"/S3", false}, {"-S3", false},
                          {"S3", true},   {"-S3X", true}, {"/s", true}};
    for (const Case& c : cases) {
        bank_window_allowed = 1;
        flow_scan_command_line({"C:\\TARNVALE.EXE", c.arg});
        EXPECT_EQ(bank_window_allowed, c.flipping ? 1 : 0) << c.arg;
        // 640 x 480 with 2 MB of video memory has room for a second page.
        screen_set_resolution(SCREEN_MODE_640, 32);
        EXPECT_EQ(page_flipping_on, c.flipping ? 1 : 0) << c.arg;
    }
    bank_window_allowed = 1;
    flow_scan_command_line({"C:\\TARNVALE.EXE"});
    EXPECT_EQ(bank_window_allowed, 1) << "no switch";
    screen_reset_state();
}

} // namespace
