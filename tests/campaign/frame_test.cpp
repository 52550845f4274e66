// The strategic screens' frame: the end-turn button and its panel, the screen
// buttons and their keys, Enter, the research reminder, the keys during a turn's
// end, a quit from the host; and the dispatcher's codes.
#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/screens.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"
#include "tests/support/ui_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each button image is filled with one of these values, so a single pixel read back from the
// screen tells which image was drawn there.
enum : uint8_t { PANEL = 1, BUTTON = 2, PRESSED = 3 };

// Counts finished turn ends through count_completed, which SetUp installs in end_turn_services. It
// is a global, so SetUp has to zero it for every test.
int turns_completed = 0;
void no_message(char*, const uint8_t*, const uint8_t*) {}
void count_completed() {
    ++turns_completed;
}
void nothing() {}
void no_mission(int, const uint16_t*, int) {}

class FrameTest : public uitest::UiTest {
  protected:
    ScreenParts parts{};
    StrategicScreen s;
    void SetUp() override {
        UiTest::SetUp();
        // Packs an image of END_TURN_IMAGE_BYTES bytes that all hold the value c.
        auto plain = [](uint8_t c) { return tvtest::packed(std::string(END_TURN_IMAGE_BYTES, char(c))); };
        dir.write("DATA/COMMON.FS", tvtest::fs_image({{"ET_BTN0.LZ", plain(BUTTON)},
                                                      {"ET_BTN1.LZ", plain(PRESSED)},
                                                      {"ET_PAN.LZ", plain(PANEL)}}));
        dir.write("DATA/TEXTS.FS", tvtest::fs_image({{"MSG0015", "Points would be wasted. End the turn?"}}));
        // Closing comes after both archives are written, so that later loads read the new files
        // and not an archive still open from before.
        archive_close_current();
        std::memset(&campaign_level, 0, sizeof campaign_level);
        std::memset(level_events, 0, sizeof level_events);
        research_count = 0;
        campaign_reset_records();
        player_state.research_points = 0;
        end_turn_in_progress = 0;
        end_turn_result = 0;
        end_turn_button_state = 0;
        screen_full_fade = 1;
        turns_completed = 0;
        end_turn_services = {no_message, count_completed, nothing, nothing, no_mission};
        parts = ScreenParts{};
        parts.button = 2;
        parts.code = 99; // a screen of its own: every screen button leaves it
        parts.frame_picture = "NONE.LZ";
        // Starts the pointer off the end-turn button, so the panel does not begin to slide unless
        // a test moves the pointer there.
        pointer_x = 300;
        pointer_y = 300;
    }
    void TearDown() override {
        end_turn_services = END_TURN_REAL_SERVICES;
        end_turn_in_progress = 0;
        UiTest::TearDown();
    }
    // Passes until the screen leaves or the passes run out; true when it left.
    bool run(int passes) {
        // One pass is a step and then a yield. When the step reports that the screen left, the
        // function returns without yielding, and s.result holds the code it left with.
        for (int i = 0; i < passes; ++i) {
            if (!strategic_screen_step(s)) return true;
            host_yield();
        }
        return false;
    }
    // The columns of the drawn end-turn button that show the panel, counted on a row
    // below the panel's text.
    int panel_columns() {
        uint8_t shown[END_TURN_IMAGE_BYTES];
        // Reads the screen itself and not the caller's work buffer, so the check covers what was
        // really drawn.
        screen_get_rect(END_TURN_X, END_TURN_Y, END_TURN_W, END_TURN_H, shown);
        int n = 0;
        for (int x = 0; x < END_TURN_W; ++x) n += shown[32 * END_TURN_W + x] == PANEL;
        return n;
    }
    uint8_t button_pixel() {
        uint8_t shown[END_TURN_IMAGE_BYTES];
        screen_get_rect(END_TURN_X, END_TURN_Y, END_TURN_W, END_TURN_H, shown);
        // The leftmost pixel of row 32. The panel covers the button from the right, so this pixel
        // shows the panel only at full width, in state 0.
        return shown[32 * END_TURN_W];
    }
    // A function key is two bytes, 0 and then its scan code; Enter is the single byte 13.
    void push_key(std::vector<uint8_t> bytes) {
        for (uint8_t b : bytes) key_queue_push(b);
    }
};

TEST_F(FrameTest, ThePanelCoversTheRightColumnsOfTheButtonByItsState) {
    // (10 - state) x 41 / 10 for states 0-9; the plain button from 10 on.
    const int widths[] = {41, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0, 0};
    uint8_t images[END_TURN_IMAGES_BYTES];
    // A value the loader has to overwrite, so the check below proves that it set the state.
    int32_t loaded = -5;
    // Three images of 41 x 36 bytes: 3 x 1476 = 4428.
    EXPECT_EQ(campaign_load_end_turn_images(images, &loaded), 4428);
    EXPECT_EQ(loaded, END_TURN_STATE_IDLE);
    uint8_t work[END_TURN_IMAGE_BYTES];
    for (int32_t state = 0; state <= 11; ++state) {
        // The division truncates: state 3 gives 7 x 41 / 10 = 28 and state 9 gives 4. States 10
        // and 11 are checked only through the drawing.
        if (state < 10) {
            EXPECT_EQ(end_turn_panel_columns(state), widths[state]) << state;
        }
        // The drawing takes the state by pointer and may change it, so it gets a copy and the loop
        // counter stays intact.
        int32_t st = state;
        campaign_draw_end_turn_button(images, work, &st);
        EXPECT_EQ(panel_columns(), widths[state]) << "state " << state;
        EXPECT_EQ(button_pixel(), state == 0 ? PANEL : BUTTON) << "state " << state << ": the left column";
        EXPECT_EQ(st, state);
    }
    int32_t st = END_TURN_STATE_PRESSED;
    campaign_draw_end_turn_button(images, work, &st);
    EXPECT_EQ(button_pixel(), PRESSED);
    EXPECT_EQ(st, END_TURN_STATE_IDLE) << "pressed: idle afterwards";
    // The running turn end must win over the state: state 3 alone would draw the plain button with
    // 28 panel columns.
    end_turn_in_progress = 1;
    st = 3;
    campaign_draw_end_turn_button(images, work, &st);
    EXPECT_EQ(button_pixel(), PRESSED) << "pressed while a turn ends";
    EXPECT_EQ(st, END_TURN_STATE_IDLE);
}

TEST_F(FrameTest, ThePanelSlidesOutAStepEverySixTicksWhileHoveredAndBackAfter) {
    strategic_screen_start(s, parts, nullptr);
    EXPECT_EQ(end_turn_button_state, 0) << "the strategic layer opens with the panel over the button";
    pointer_x = 600;
    pointer_y = 450;
    std::vector<int> changes; // the timer call of every change
    int32_t last = end_turn_button_state;
    for (int call = 0; call < 1200 && changes.size() < 14; ++call) {
        // Ten steps of 42 calls take about 420 calls, so the panel is fully out well before call
        // 600.
        if (call == 600) pointer_x = 100; // away after the panel is out
        ASSERT_TRUE(strategic_screen_step(s));
        host_yield();
        if (end_turn_button_state != last) {
            changes.push_back(call);
            last = end_turn_button_state;
        }
    }
    ASSERT_EQ(changes.size(), 20u - 6u) << "ten steps out, then back from 10 to 6";
    for (size_t i = 1; i < 10; ++i)
        EXPECT_EQ(changes[i] - changes[i - 1], 42) << "6 ticks of 7 calls, step " << i;
    // Starts at 11 because change 10 is the first step back; its distance from change 9 includes
    // the wait until the pointer left at call 600.
    for (size_t i = 11; i < changes.size(); ++i)
        EXPECT_EQ(changes[i] - changes[i - 1], 42) << "back, step " << i;
    EXPECT_EQ(end_turn_button_state, 6);
}

TEST_F(FrameTest, FunctionKeysTakeTheScreenButtonsCodes) {
    const int32_t codes[] = {1, 4, 5, 7, 3, 6, 11, 9, 8}; // F2 to F10
    for (int k = 0; k < 9; ++k) {
        strategic_screen_start(s, parts, nullptr);
        // F2 has scan code 0x3C and the following keys count up from it, so k = 2 sends 0x3E,
        // which is F4, and expects code 5.
        push_key({0, uint8_t(0x3C + k)});
        ASSERT_TRUE(run(100)) << "F" << k + 2;
        EXPECT_EQ(s.result, codes[k]) << "F" << k + 2;
    }
    parts.code = SCREEN_UNITS; // the lit button (F4) only clicks
    strategic_screen_start(s, parts, nullptr);
    push_key({0, 0x3E});
    EXPECT_FALSE(run(100));
}

TEST_F(FrameTest, EnterClicksTheEndTurnButtonWhereverThePointerIs) {
    strategic_screen_start(s, parts, nullptr);
    push_key({13});
    // A single step only turns the key into a latched click at a fixed point on the button,
    // although the pointer is at 300, 300. The passes that follow act on the click.
    ASSERT_TRUE(strategic_screen_step(s));
    EXPECT_EQ(int(left_click.latched), 1);
    EXPECT_EQ(int(left_click.x), 588);
    EXPECT_EQ(int(left_click.y), 432);
    EXPECT_FALSE(run(5)) << s.result;
    EXPECT_EQ(turns_completed, 1);
    EXPECT_EQ(int(campaign_level.turn), 1);
    EXPECT_EQ(end_turn_button_state, END_TURN_STATE_IDLE) << "drawn pressed, idle afterwards";
}

TEST_F(FrameTest, NoKeyIsTakenWhileATurnEnds) {
    end_turn_in_progress = 1;
    // This result keeps the turn end waiting, so it is still running through all 100 passes.
    end_turn_result = END_TURN_UNITS_DUE;
    strategic_screen_start(s, parts, nullptr);
    push_key({0, 0x3C});
    push_key({13});
    EXPECT_FALSE(run(100)) << "not even F2";
    EXPECT_EQ(int(left_click.latched), 0) << "Enter latches nothing";
    EXPECT_EQ(key_queue_count(), 0) << "the keys are read and dropped";
    // Drawing the pressed button sets the state to idle, so idle is the expected value here.
    EXPECT_EQ(end_turn_button_state, END_TURN_STATE_IDLE) << "the button stays pressed";
}

TEST_F(FrameTest, TheResearchReminderComesOnlyWhenPointsWouldBeWasted) {
    struct Case {
        int32_t points, chosen;
        uint8_t answer; // the key given at tick 300
        int want_turns;
    };
    const Case cases[] = {
        {5, -1, 'N', 0}, // asked: No cancels
        {5, -1, 'A', 1}, // asked: Yes ends the turn
        {0, -1, 'N', 1}, // no points: not asked
        {5, 2, 'N', 1},  // a research is chosen: not asked
    };
    for (const Case& c : cases) {
        // The test framework already ran SetUp once and runs TearDown once more after the body, so
        // both must bear being repeated. Each case thereby starts from fresh globals.
        SetUp();
        player_state.research_points = c.points;
        player_state.research_allocation = uint16_t(c.points);
        player_state.research_chosen = int16_t(c.chosen);
        strategic_screen_start(s, parts, nullptr);
        // Seven timer calls make a tick, so this turns the calls made so far into ticks and sets
        // the key 300 ticks from now. It has to be scheduled before run, since the question is
        // asked and answered inside a pass.
        uitest::key_at(uitest::calls() / 7 + 300, {c.answer});
        left_click.x = END_TURN_X + 5;
        left_click.y = END_TURN_Y + 5;
        // Latches the click directly, with its own position, so the pointer need not move.
        left_click.latched = 1;
        run(3);
        EXPECT_EQ(turns_completed, c.want_turns) << c.points << " " << c.chosen << " " << c.answer;
        TearDown();
    }
}

TEST_F(FrameTest, AQuitFromTheHostLeavesToTheMenuUnlessATurnEndRuns) {
    struct Case {
        int32_t in_progress, result;
        bool leaves;
    };
    // A running turn end holds back the quit while units are due, but not once its result is an
    // attack.
    const Case cases[] = {{0, 0, true}, {1, END_TURN_UNITS_DUE, false}, {1, END_TURN_ATTACK, true}};
    for (const Case& c : cases) {
        SetUp();
        strategic_screen_start(s, parts, nullptr);
        // Set after the start, so the screen opens normally and the turn end is already running
        // when the quit arrives.
        end_turn_in_progress = c.in_progress;
        end_turn_result = c.result;
        host_request_quit();
        EXPECT_EQ(run(3), c.leaves) << c.in_progress << " " << c.result;
        if (c.leaves) {
            EXPECT_EQ(s.result, SCREEN_LEAVE);
        }
        TearDown();
    }
}

// Uses no fixture, because the codes are only mapped to states and functions and no screen is run.
TEST(Dispatcher, LeavingCodesGiveTheFlowsStatesAndTheOthersRunAScreen) {
    struct Case {
        int32_t code;
        uint8_t state; // 0: another screen runs
    };
    const Case cases[] = {{0, 1}, {2, 2}, {32, 6}, {255, 4}, {1, 0}, {5, 0}, {10, 0}, {11, 0}, {77, 0}};
    for (const Case& c : cases) EXPECT_EQ(int(campaign_leaving_state(c.code)), int(c.state)) << c.code;
    // Screens not built yet and unknown codes run the big map.
    ScreenFunction big_map = campaign_screen_function(SCREEN_BIGMAP);
    for (int32_t code : {12, 99}) EXPECT_EQ(campaign_screen_function(code), big_map) << code;
    // Proves only that these screens do not fall back to the big map, not that each has a function
    // of its own.
    for (int32_t code : {SCREEN_HIERARCHY, SCREEN_UNITS, SCREEN_BUY, SCREEN_UNIT_INFO, SCREEN_RESEARCH,
                         SCREEN_PRODUCTION, SCREEN_INFO, SCREEN_STATISTICS, SCREEN_OPTIONS})
        EXPECT_NE(campaign_screen_function(code), big_map) << code;
}

TEST_F(FrameTest, APaletteTakesOnlyTheRoomLeftFromItsFirstEntry) {
    std::string file(768, '\0');
    // All three bytes of entry n hold n + 1, so a copied byte tells which file entry it came from.
    // Entry 255 wraps to 0.
    for (size_t i = 0; i < file.size(); ++i) file[i] = char(i / 3 + 1);
    // The small file's 30 bytes are ten entries, with values 1 to 10.
    dir.write("DATA/COMMON.FS", tvtest::fs_image({{"BIG.PAL", file}, {"SMALL.PAL", file.substr(0, 30)}}));
    archive_close_current();
    // One spare entry past the 256 colours, filled with 0xEE below, shows any write beyond the
    // end.
    uint8_t palette[PALETTE_BYTES + 3];
    std::memset(palette, 0xEE, sizeof palette);
    // The file has 256 entries but only 256 - 250 = 6 fit. They are the file's first six, so entry
    // 250 holds 1 and entry 255 holds 6.
    EXPECT_EQ(campaign_load_palette("BIG.PAL", palette, 250), 6) << "entries 250-255 only";
    EXPECT_EQ(palette[250 * 3], 1);
    EXPECT_EQ(palette[255 * 3 + 2], 6);
    EXPECT_EQ(palette[PALETTE_BYTES], 0xEE) << "nothing past the 256 colours";
    // Here the file is the limit: ten entries from 118 end at 127, and entry 128 keeps its fill.
    EXPECT_EQ(campaign_load_palette("SMALL.PAL", palette, 118), 10);
    EXPECT_EQ(palette[127 * 3], 10);
    EXPECT_EQ(palette[128 * 3], 0xEE);
    EXPECT_EQ(campaign_load_palette("MISSING.PAL", palette, 0), -1);
}

} // namespace
