// Message boxes, the edit line and the input waits.
#include "host/timer.h"
#include "platform/palette.h"
#include "platform/tick.h"
#include "platform/rng.h"
#include "platform/ui_box.h"
#include "platform/ui_services.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"
#include "tests/support/ui_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// Tests change these two pointers to swap the button captions. other_text reads them on each call,
// so a new caption takes effect without installing the text source again.
const char* g_yes = "Yes";
const char* g_no = "No";
const char* other_text(int32_t n) {
    return n == 1 ? g_yes : n == 2 ? g_no : "";
}
int g_sample_plays = 0; // every sample play asks for the sample's name
const char* sample_name(int32_t n) {
    ++g_sample_plays;
    // The names outlive the call because the array is static, and each number has its own 16
    // bytes, so a later request does not overwrite a name already handed out. The number must lie
    // in 0 to 199.
    static char names[200][16];
    std::snprintf(names[n], sizeof names[n], "S%d.RAW", int(n));
    return names[n];
}
UiTextSource g_texts = {other_text, nullptr, nullptr, nullptr, nullptr, sample_name};

TEST_F(UiTest, FramePicturesMissingOrOfAnotherSizeAreLoggedAndLeftAsTheyWere) {
    // Corner 10 x 10, edges 76 x 10 and 10 x 69, texture 85 x 79: the corner is one byte
    // short, the vertical edge missing.
    tvtest::FsFiles files = {{"RAM1HORZ.DTA", std::string(760, '\2')},
                             {"RAM1PAT.DTA", std::string(6715, '\4')},
                             {"RAM1ROH.DTA", std::string(99, '\1')}};
    // UiTest::SetUp has closed the current archive, and this one is written before ui_load_frames
    // asks for its pictures.
    dir.write("DATA/COMMON.FS", tvtest::fs_image(files));
    // 9 is none of the fill bytes 1, 2 and 4 in the archive, so a picture that was copied even in
    // part shows as a changed byte.
    std::memset(frame_corner, 9, sizeof frame_corner);
    std::memset(frame_edge_v, 9, sizeof frame_edge_v);
    EXPECT_EQ(ui_load_frames(), 2);
    // The short picture is reported with the same words as the missing one, and the corner comes
    // before the vertical edge.
    EXPECT_EQ(dir.read("TARNVALE.ERR"), "Error opening file: \"RAM1ROH.DTA\" !!!!\r\n\r\n"
                                        "Error opening file: \"RAM1VERT.DTA\" !!!!\r\n\r\n");
    // Copying the 99 bytes that exist would have left 1 here. The other indexes checked are the
    // last bytes of their pictures: 10 x 69 - 1 = 689, 76 x 10 - 1 = 759, 85 x 79 - 1 = 6714.
    EXPECT_EQ(frame_corner[0], 9);
    EXPECT_EQ(frame_edge_v[689], 9);
    EXPECT_EQ(frame_edge_h[759], 2);
    EXPECT_EQ(frame_texture[6714], 4);
}

// The widget fixture plus a text source for captions and sample names. The source goes in after
// the host is up and comes out before the host stops.
class Box : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_set_text_source(&g_texts);
        // A test may leave another caption behind, so both are set again for each test.
        g_yes = "Yes";
        g_no = "No";
    }
    void TearDown() override {
        ui_set_text_source(nullptr);
        UiTest::TearDown();
    }
};

TEST_F(Box, LinesAndSizes) {
    // "\r\n" counts as one line break but "\r\r" as two, which gives the empty third line. The
    // array is writable because the splitter takes a plain char pointer.
    char text[] = "a\r\nb\r\rc";
    BoxLines lines;
    ui_split_lines(text, &lines);
    ASSERT_EQ(lines.count, 4);
    EXPECT_STREQ(lines.line[0], "a");
    EXPECT_STREQ(lines.line[1], "b");
    EXPECT_STREQ(lines.line[2], "");
    EXPECT_STREQ(lines.line[3], "c");
    BoxGeometry g = ui_box_geometry(lines, false);
    // Each line takes the font's 8 rows and one of spacing, and 16 more go around the text: 4 x 9
    // + 16 = 52.
    EXPECT_EQ(g.inner_h, 4 * (8 + 1) + 16);
    EXPECT_EQ(g.inner_w, lines.content_width + 20);
    EXPECT_EQ(g.w, g.inner_w + 20);

    char word[] = "Go";
    ui_split_lines(word, &lines);
    BoxGeometry q = ui_box_geometry(lines, true);
    // "Go" is much narrower than the two buttons, so the inner width is the question's minimum of
    // 92 and not the text's width plus 20. The button row adds 33 to the height: 9 + 16 + 33 = 58.
    EXPECT_EQ(q.w, 92 + 20);
    EXPECT_EQ(q.inner_h, 1 * 9 + 16 + 33);
    EXPECT_EQ(q.yes_x, 10);
    EXPECT_EQ(q.no_x, 66);

    // More lines than a BoxLines holds: the count stops at the limit.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "x\n";
    ui_split_lines(many.data(), &lines);
    EXPECT_EQ(lines.count, BOX_MAX_LINES);
}

TEST_F(Box, Placement) {
    struct Case {
        int32_t iw, ih, x, y, mode, want_x, want_y;
    };
    // An x or y of -1 centres the box on that axis. In the first case the outer width is 180 + 20
    // = 200, so x 600 is pulled back to 640 - 200 = 440. The centred y is 190, above 40, so it is
    // lifted by 20 before the border's 10 comes off: 160. In the fourth case x is 500 - 200 = 300
    // and y is 480 - 120 = 360.
    const Case cases[] = {
        {180, 100, 600, -1, 1, 440, (480 - 100) / 2 - 20 - 10}, // kept inside the right edge
        {180, 100, -1, -1, 1, (640 - 180) / 2 - 10, 160},
        {180, 400, -1, -1, 1, 220, 30},    // (480-400)/2 = 40: not above 40
        {180, 100, 500, 470, 3, 300, 360}, // mode 3: right edge at x; y kept inside
        {180, 100, 100, -1, 3, 0, 160},    // never left of 0
        {900, 900, 300, 300, 1, 0, 0},     // larger than the screen: at 0, 0
    };
    for (const Case& c : cases) {
        BoxGeometry g{};
        g.inner_w = c.iw;
        g.inner_h = c.ih;
        // The outer size adds a border of 10 on each side, as ui_box_geometry does.
        g.w = c.iw + 20;
        g.h = c.ih + 20;
        int32_t x0, y0;
        ui_box_place(g, c.x, c.y, c.mode, &x0, &y0);
        EXPECT_EQ(x0, c.want_x) << c.iw << " " << c.x << " mode " << c.mode;
        EXPECT_EQ(y0, c.want_y) << c.ih << " " << c.y << " mode " << c.mode;
    }
}

// Runs a box with the events already queued; returns its answer and the game ticks it took.
std::pair<int32_t, uint32_t> run_box(const char* text, int32_t mode) {
    // The box takes writable text, so it gets a copy and the caller may pass a literal.
    std::string copy = text;
    uint32_t t0 = ui_game_ticks();
    // Position -1, -1 centres the box and colour -1 turns the pulse off. An event that closes the
    // box must already be queued, or the wait does not end.
    int32_t r = ui_message_box(copy.data(), nullptr, -1, -1, mode, -1, nullptr, nullptr);
    return {r, ui_game_ticks() - t0};
}

// Screen positions of the Yes and No buttons of a one-line question box.
void question_buttons(const char* text, int32_t* yx, int32_t* yy, int32_t* nx) {
    // Goes through the same split, geometry and centring as the box itself, so clicks can be aimed
    // before the box exists. The text must be the one later given to run_box.
    std::string copy = text;
    BoxLines lines;
    ui_split_lines(copy.data(), &lines);
    BoxGeometry g = ui_box_geometry(lines, true);
    int32_t x0, y0;
    ui_box_place(g, -1, -1, 2, &x0, &y0);
    *yx = x0 + g.yes_x;
    *yy = y0 + g.button_y;
    *nx = x0 + g.no_x;
}

TEST_F(Box, QuestionAnswers) {
    int32_t yx, yy, nx;
    question_buttons("Quit?", &yx, &yy, &nx);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int32_t want;
    };
    const Case cases[] = {
        {"key a", [] { key_at(2, {'a'}); }, 1},
        {"key A", [] { key_at(2, {'A'}); }, 1},
        {"key n", [] { key_at(2, {'n'}); }, 0},
        {"Esc", [] { key_at(2, {27}); }, 0},
        {"first letter of the yes text",
         [] {
             // Set here and not before the loop, because the loop puts "Yes" back ahead of each
             // case. The lower-case j also shows that case does not matter.
             g_yes = "Ja";
             key_at(2, {'j'});
         },
         1},
        {"click on Yes", [=] { click_at(2, true, yx + 35, yy + 31); }, 1},
        {"click on No",
         [=] {
             // Were the click missed, the later 'a' would answer 1, so the answer 0 can only come
             // from the click.
             click_at(2, true, nx, yy);
             key_at(9, {'a'});
         },
         0},
        {"click between does nothing",
         [=] {
             // Yes covers offsets 0 to 35 and No starts at 66 - 10 = 56, so offset 40 hits
             // neither. The second click, on Yes, then ends the box.
             click_at(2, true, yx + 40, yy + 5);
             click_at(6, true, yx, yy);
         },
         1},
        {"click just outside Yes",
         [=] {
             // One pixel past the last column that the "click on Yes" case hits. The 'a' is there
             // to close the box once the click has been ignored.
             click_at(2, true, yx + 36, yy);
             key_at(6, {'a'});
         },
         1},
        {"right click",
         [] {
             // The point (0, 0) is on no button: a right click answers no wherever it lands.
             click_at(2, false, 0, 0);
             key_at(6, {'a'});
         },
         0},
    };
    for (const Case& c : cases) {
        events().clear();
        // The injector fires an event only when the call count equals its time, tick 2 being call
        // 2 x 7 + 1 = 15. Without a restart from 0 the next case's events would already be past
        // and the box would wait for ever.
        calls() = 0;
        g_yes = "Yes";
        c.arrange();
        EXPECT_EQ(run_box("Quit?", BOX_QUESTION).first, c.want) << c.what;
        // The box must leave no click latched, or the next screen would take it as its own.
        EXPECT_EQ(left_click.latched, 0);
        EXPECT_EQ(right_click.latched, 0);
    }
}

TEST_F(Box, NoticeWaitsItsMinimumTime) {
    // The key comes far too early and the click late enough, so a duration of 140 ticks or more
    // means that only the click closed the box.
    key_at(10, {'x'});
    click_at(150, true, 5, 5);
    auto r = run_box("Done", BOX_NOTICE);
    EXPECT_GE(r.second, 140u) << "the early key was taken and ignored";
    EXPECT_EQ(key_queue_count(), 0);

    events().clear();
    calls() = 0;
    click_at(5, false, 5, 5);
    r = run_box("Done", BOX_NOTICE);
    EXPECT_LT(r.second, 10u) << "a right click closes at once";

    events().clear();
    calls() = 0;
    // In this mode there is no minimum time: a key at tick 3 closes the box.
    key_at(3, {'q'});
    r = run_box("Done", BOX_ANY_INPUT);
    EXPECT_LT(r.second, 10u);
}

TEST_F(Box, PulseColourStepsEveryFourTicks) {
    const uint8_t a[3] = {180, 0, 0}, b[3] = {80, 0, 0};
    palette_reset_counters();
    // Steps at ticks 0, 4, 8, 12, 16 and 20 make six writes before the key at tick 21. The bounds
    // of 5 and 7 leave room for one step either way.
    key_at(21, {'x'});
    std::string text = "Pulse";
    ui_message_box(text.data(), nullptr, -1, -1, BOX_ANY_INPUT, 123, a, b);
    uint32_t writes = palette_dac_writes();
    EXPECT_GE(writes, 5u);
    EXPECT_LE(writes, 7u);
    palette_reset_counters();
    events().clear();
    calls() = 0;
    key_at(21, {'x'});
    text = "No pulse";
    // Both colours are still given, so it is the index -1 alone that stops the pulse.
    ui_message_box(text.data(), nullptr, -1, -1, BOX_ANY_INPUT, -1, a, b);
    EXPECT_EQ(palette_dac_writes(), 0u);
}

// The timer call after each pulse step: the step sets the pulse countdown again.
std::vector<uint32_t> g_pulse_steps;
int32_t g_pulse_count_seen = 0;
void note_pulse_steps(uint32_t) {
    // The countdown falls between steps, so a rise from one timer call to the next means a step
    // has just set it again.
    int32_t now = box_pulse_countdown;
    if (now > g_pulse_count_seen) g_pulse_steps.push_back(uint32_t(fast_ticks));
    g_pulse_count_seen = now;
}

TEST_F(Box, ThePulseStepsExactlyEveryFourGameTicks) {
    const uint8_t a[3] = {180, 0, 0}, b[3] = {80, 0, 0};
    palette_reset_counters();
    // Starting from 0 makes the first setting of the countdown count as a rise, so the step that
    // comes with the box is recorded too.
    g_pulse_count_seen = 0;
    g_pulse_steps.clear();
    // Runs at the same 600 Hz as the tick routine, so no step falls between two looks and the
    // times are exact to one call.
    int h = host_timer_register(note_pulse_steps);
    host_timer_set_frequency(h, 600);
    host_timer_start(h);
    key_at(60, {'x'});
    std::string text = "Pulse";
    ui_message_box(text.data(), nullptr, -1, -1, BOX_ANY_INPUT, 123, a, b);
    // Released before the assertions, since a failed ASSERT leaves the test at once.
    host_timer_release(h);
    // Sixty ticks at four a step give about 15 steps. The check also guards the indexes used
    // below.
    ASSERT_GE(g_pulse_steps.size(), 10u);
    EXPECT_EQ(palette_dac_writes(), g_pulse_steps.size()) << "one palette write a step";
    // Four game ticks are 28 calls of the 600 Hz routine. The first step comes with the box,
    // between two game ticks, so its countdown's first tick is 1 to 7 calls away.
    EXPECT_GE(g_pulse_steps[1] - g_pulse_steps[0], 22u);
    // The three later ticks take 3 x 7 = 21 calls, so with a first tick 1 to 7 calls away the
    // interval is 22 to 28.
    EXPECT_LE(g_pulse_steps[1] - g_pulse_steps[0], 28u);
    // From the second step on, each step falls on a game tick, so the interval has no slack left.
    for (size_t i = 2; i < g_pulse_steps.size(); ++i)
        EXPECT_EQ(g_pulse_steps[i] - g_pulse_steps[i - 1], 28u) << "between steps " << i - 1 << " and " << i;
}

TEST_F(Box, ModeZeroKeepsRightClickLatched) {
    click_at(3, false, 1, 1);
    bool latched_during = false;
    // Looks in the middle of the wait: the right click of tick 3 has neither closed the box nor
    // been consumed. Only the box's end clears it.
    at_tick(10, [&] { latched_during = right_click.latched; });
    key_at(20, {27});
    auto r = run_box("Esc only", BOX_ESC_ONLY);
    EXPECT_TRUE(latched_during);
    EXPECT_GE(r.second, 20u);
    EXPECT_EQ(right_click.latched, 0);
}

TEST_F(Box, ScreenAreaIsPutBack) {
    std::vector<uint8_t> before(640 * 480), after(640 * 480), during(640 * 480);
    // Neighbouring pixels differ by 7 and neighbouring rows by 640 x 7 mod 256 = 128, so an area
    // put back one column or one row off would be noticed.
    for (int i = 0; i < 640 * 480; ++i) before[size_t(i)] = uint8_t(i * 7);
    screen_put_rect(0, 0, 640, 480, before.data(), 640);
    // Taken while the box is up, one tick before Esc. Without it the test would also pass if
    // nothing had been drawn.
    at_tick(2, [&] { screen_get_rect(0, 0, 640, 480, during.data()); });
    key_at(3, {27});
    run_box("Hello\nworld", BOX_ESC_ONLY);
    screen_get_rect(0, 0, 640, 480, after.data());
    EXPECT_EQ(before, after);
    EXPECT_NE(before, during);
}

TEST_F(Box, OversizedBoxIsClampedToTheScreen) {
    std::vector<uint8_t> before(640 * 480, 5), during(640 * 480), after(640 * 480);
    screen_put_rect(0, 0, 640, 480, before.data(), 640);
    at_tick(2, [&] { screen_get_rect(0, 0, 640, 480, during.data()); });
    key_at(3, {27});
    // Each W is 3 + 87 % 4 = 6 pixels wide, so a line needs at least 1800 pixels on a screen of
    // 640.
    std::string wide(300, 'W');
    run_box((wide + "\n" + wide).c_str(), BOX_ESC_ONLY);
    screen_get_rect(0, 0, 640, 480, after.data());
    EXPECT_EQ(before, after);
    // Two lines give an inner height of 2 x 9 + 16 = 34, which puts the centred box at y 223 - 20
    // - 10 = 193. Row 200 therefore crosses it.
    EXPECT_NE(during[size_t(200) * 640 + 0], 5) << "the box starts at the left edge";
    EXPECT_NE(during[size_t(200) * 640 + 639], 5) << "and reaches the right edge";
}

TEST_F(Box, BufferFormRestoresItsBuffer) {
    std::vector<uint8_t> buf(320 * 200, 33), seen;
    // The remap halves each colour, so the background 33 shows as 16 where the box has darkened
    // it.
    for (int i = 0; i < 256; ++i) colour_remap_table[i] = uint8_t(i / 2);
    at_tick(2, [&] { seen = buf; });
    key_at(3, {'a'});
    char text[] = "Sure?";
    EXPECT_EQ(ui_message_box_in_buffer(text, buf.data(), 0, 0, 320, 200, 320, BOX_QUESTION, -1), 1);
    EXPECT_EQ(buf, std::vector<uint8_t>(320 * 200, 33));
    // Shows that the tick 2 event ran while the box was up; otherwise the counts below would mean
    // nothing.
    ASSERT_FALSE(seen.empty());
    int darkened = 0, text_pixels = 0, screen_form_pixels = 0;
    for (uint8_t v : seen) darkened += v == 16, text_pixels += v == 255, screen_form_pixels += v == 119;
    EXPECT_GT(darkened, 0);
    EXPECT_GT(text_pixels, 0) << "lines, button outlines and captions in colour 255";
    EXPECT_EQ(screen_form_pixels, 0) << "nothing in the screen form's colour";
}

TEST_F(Box, ClampedBoxDrawsNoLineBelowItsArea) {
    // Thirty lines in a low area: the box is cut to the area, and the lines
    // and buttons that fall below it must not be drawn into the rows after the area.
    enum { PITCH = 200, ROWS = 400 };
    std::string text;
    for (int i = 0; i < 30; ++i) text += i ? "\nline" : "line";
    // 300 rows hold the lines but only the top of the buttons.
    const std::pair<int32_t, int32_t> cases[] = {{BOX_ESC_ONLY, 60}, {BOX_QUESTION, 60}, {BOX_QUESTION, 300}};
    for (auto [mode, area_h] : cases) {
        // The buffer is longer than the area given to the box, and the rows after area_h keep the
        // value 33 unless something draws too far down. With 30 lines the text needs 30 x 9 + 16 =
        // 286 rows, and the buttons 33 more.
        std::vector<uint8_t> buf(PITCH * ROWS, 33);
        key_at(2, {27});
        // A fresh, writable and zero-terminated copy for each run, as the box takes a plain char
        // pointer.
        std::vector<char> t(text.begin(), text.end());
        t.push_back(0);
        ui_message_box_in_buffer(t.data(), buf.data(), 0, 0, PITCH, area_h, PITCH, mode, -1);
        events().clear();
        calls() = 0;
        int touched = 0;
        for (size_t i = size_t(PITCH) * area_h; i < buf.size(); ++i) touched += buf[i] != 33;
        EXPECT_EQ(touched, 0) << "mode " << mode << ", area " << area_h;
    }
}

std::string edit(const char* start, std::vector<uint8_t> keys, int32_t* result = nullptr,
                 int32_t max_chars = 30) {
    char text[128];
    std::snprintf(text, sizeof text, "%s", start);
    std::vector<uint8_t> bg(200 * 20, 3), work(200 * 20);
    // All keys enter the queue in one timer call, so a click queued by the caller for a later tick
    // comes after the whole text. The keys must end with Enter or Esc unless such a click closes
    // the line.
    key_at(1, keys);
    int32_t r = ui_edit_line(text, 10, 10, bg.data(), 200, 20, max_chars, 100000, work.data(), 119, nullptr,
                             nullptr, 0, 0);
    if (result) *result = r;
    // Clears up for the next call. A caller may still queue a click before calling edit, because
    // the count already stands at 0 and edit only adds to the events.
    events().clear();
    calls() = 0;
    return text;
}

TEST_F(Box, EditLineCases) {
    struct Case {
        const char* what;
        const char* start;
        std::vector<uint8_t> keys;
        std::string want;
        int32_t result;
    };
    // A 0 byte announces an extended key by its scan code: 0x47 Home, 0x4B Left, 0x4F End, 0x53
    // Delete. The caret starts at the end, and a letter typed first replaces the whole text. Any
    // editing key ends that state: after Backspace "OLD" is "OL", and x is added to it. Esc gives
    // back the starting text even though x had replaced it.
    const Case cases[] = {
        {"first key replaces", "OLD", {'x', 13}, "x", 1},
        {"Home then a letter", "OLD", {0, 0x47, 'x', 13}, "xOLD", 1},
        {"Backspace ends the first-key state", "OLD", {8, 'x', 13}, "OLx", 1},
        {"Left moves the caret", "AB", {0, 0x4B, 'x', 13}, "AxB", 1},
        {"double blank refused", "", {'a', ' ', ' ', 'b', 13}, "a b", 1},
        {"blank before a blank refused", "a b", {0, 0x4B, 0, 0x4B, ' ', 13}, "a b", 1},
        {"grey Delete does nothing", "AB", {0, 0x47, 0xE0, 0x53, 13}, "AB", 1},
        {"keypad Delete deletes", "AB", {0, 0x47, 0, 0x53, 13}, "B", 1},
        {"the caret character is refused", "AB", {0, 0x4F, '`', '{', 13}, "AB", 1},
        {"F0 prefix drops its byte", "AB", {0xF0, 'x', 13}, "AB", 1},
        {"Esc cancels", "OLD", {'x', 27}, "OLD", 0},
    };
    for (const Case& c : cases) {
        // -1 is neither result, so a value that was not written would show.
        int32_t r = -1;
        EXPECT_EQ(edit(c.start, c.keys, &r), c.want) << c.what;
        EXPECT_EQ(r, c.result) << c.what;
    }
    std::vector<uint8_t> hundred(100, 'a');
    hundred.push_back(13);
    // The limit passed is 500, so it is the editor's own cap of 99 that stops the text.
    EXPECT_EQ(edit("", hundred, nullptr, 500).size(), 99u) << "a 100th character is refused";
    std::vector<uint8_t> ninety_nine(99, 'b');
    ninety_nine.push_back(13);
    EXPECT_EQ(edit("", ninety_nine, nullptr, 99).size(), 99u) << "the 99th is taken";

    // The click comes two ticks after the key. A right click cancels as Esc does and restores
    // "OLD"; the left click below accepts as Enter does and keeps "y".
    click_at(3, false, 0, 0);
    int32_t r = -1;
    EXPECT_EQ(edit("OLD", {'x'}, &r), "OLD");
    EXPECT_EQ(r, 0);
    click_at(3, true, 0, 0);
    EXPECT_EQ(edit("OLD", {'y'}, &r), "y");
    EXPECT_EQ(r, 1);
}

TEST_F(Box, TypingSoundShuffle) {
    ui_typing_sound_reset();
    rng_set_state(1234);
    std::vector<int32_t> got;
    // The repeated b takes nothing from the bag, so a, b, c and d, at places 0, 1, 3 and 4, are
    // the four that empty it.
    for (int32_t k : {'a', 'b', 'b', 'c', 'd', 'e', 'f'}) got.push_back(ui_typing_sample(k));
    // The first four distinct keys empty the bag: a permutation of 27..30.
    std::vector<int32_t> first = {got[0], got[1], got[3], got[4]};
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int32_t>{27, 28, 29, 30}));
    EXPECT_EQ(got[2], got[1]) << "the same key repeats its sample";
    // Pinned draws for this seed: each distinct key takes one rng_below of the bag's count.
    ui_typing_sound_reset();
    rng_set_state(1234);
    std::vector<uint32_t> draws;
    // The draws the shuffle should make: four to empty the bag, then two from a full one for e and
    // f.
    for (uint32_t n : {4u, 3u, 2u, 1u, 4u, 3u}) draws.push_back(rng_below(n));
    ui_typing_sound_reset();
    rng_set_state(1234);
    // A model of the bag to compare with. The drawn sample is replaced by the last one and the bag
    // shrinks: a draw of 1 from 27, 28, 29, 30 gives 28 and leaves 27, 30, 29.
    std::vector<int32_t> bag = {27, 28, 29, 30}, want;
    for (size_t i = 0; i < draws.size(); ++i) {
        if (bag.empty()) bag = {27, 28, 29, 30};
        want.push_back(bag[draws[i]]);
        bag[draws[i]] = bag.back();
        bag.pop_back();
    }
    std::vector<int32_t> seq;
    for (int32_t k : {'a', 'b', 'c', 'd', 'e', 'f'}) seq.push_back(ui_typing_sample(k));
    EXPECT_EQ(seq, want);
    EXPECT_EQ(rng_get_state(), [] {
        rng_set_state(1234);
        for (uint32_t n : {4u, 3u, 2u, 1u, 4u, 3u}) rng_below(n);
        return rng_get_state();
    }());
}

TEST_F(Box, EditLinePlaysTheTypingSamples) {
    // Other tests that edit a line raise this count too, so it starts again here.
    g_sample_plays = 0;
    edit("", {'a', 8, 'b', 13});
    EXPECT_EQ(g_sample_plays, 2) << "Backspace and Enter play nothing";
}

TEST_F(Box, WaitForInput) {
    key_at(2, {'q'});
    // The letter comes back in upper case, and the right click below comes back as 27, the code of
    // Esc.
    EXPECT_EQ(ui_wait_input(), 'Q');
    events().clear();
    calls() = 0;
    click_at(2, false, 0, 0);
    EXPECT_EQ(ui_wait_input(), 27);
    events().clear();
    calls() = 0;
    key_at(3, {'z'});
    // The key at tick 3 is too early to end the wait, so only this click can, and the result is 0
    // and not the key.
    click_at(130, true, 0, 0);
    uint32_t t0 = ui_game_ticks();
    EXPECT_EQ(ui_wait_input_min_time(), 0);
    EXPECT_GE(ui_game_ticks() - t0, 120u);
}

} // namespace
