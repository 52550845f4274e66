// Quick help and the pop-up texts.
#include "platform/buffers.h"
#include "platform/ui_help.h"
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

// Tests the help zones, the tooltip that opens over them, and the pop-up texts. Parsing fills
// help_zones and help_zone_count; help_tick then looks at the pointer and idle_ticks, and runs a
// tooltip until a key, click or movement ends it. Since such calls block, the tests schedule their
// input and screen captures beforehand with at_tick, key_at and click_at. Pointer, idle count,
// event list and key queue are shared state, so tests that loop over cases reset what they use.
// The pop-up tests format records through stub text and record sources.
class Help : public UiTest {};

TEST_F(Help, ZoneFilesAndHitTests) {
    // A line starting with numbers opens a zone, with blanks or commas between them, and the lines
    // after it become its text. Text before the first zone, comment lines, indentation and empty
    // lines are dropped.
    const char* file = "text before any zone\n"
                       "; a comment\n"
                       "  10 20 30 40\n"
                       "\tFirst line\n"
                       "\n"
                       "Second\n"
                       "15,25,100,5\n"
                       "overlapping\n"
                       "5 6\n"
                       "short\n";
    // The 1 and 2 are added to each zone's position, so 10, 20 becomes 11, 22. The last argument
    // chooses between replacing the list (0) and appending to it (1).
    help_parse_zones(file, 1, 2, 0);
    ASSERT_EQ(help_zone_count, 3);
    EXPECT_EQ(help_zones[0].x, 11);
    EXPECT_EQ(help_zones[0].y, 22);
    EXPECT_EQ(help_zones[0].w, 30);
    EXPECT_EQ(help_zones[0].h, 40);
    EXPECT_STREQ(help_zones[0].text, "First line\nSecond");
    EXPECT_STREQ(help_zones[1].text, "overlapping");
    EXPECT_EQ(help_zones[2].w, 0) << "missing numbers are 0";
    EXPECT_EQ(help_zones[2].h, 0);
    struct Case {
        int32_t x, y, zone;
    };
    // Both edges belong to a zone: the first spans x 11 to 41 and y 22 to 62, the second x 16 to
    // 116 and y 27 to 32. Point (20, 27) lies in both and the earlier zone wins. The third has no
    // width or height and still covers its single point (6, 8).
    const Case cases[] = {{11, 22, 0}, {41, 62, 0},  {42, 27, 1},   {10, 22, -1}, {41, 63, -1},
                          {20, 27, 0}, {116, 27, 1}, {117, 27, -1}, {6, 8, 2},    {7, 8, -1}};
    for (const Case& c : cases) EXPECT_EQ(help_zone_at(c.x, c.y), c.zone) << c.x << "," << c.y;
    help_parse_zones("1 1 1 1\nappended\n", 0, 0, 1);
    EXPECT_EQ(help_zone_count, 4);
    help_parse_zones("1 1 1 1\nalone\n", 0, 0, 0);
    EXPECT_EQ(help_zone_count, 1);
}

TEST_F(Help, LoadsFromTheArchive) {
    dir.write("DATA/COMMON.FS",
              tvtest::fs_image({{"A.QH", "1 2 3 4\nbar\n"}, {"B.QH", "5 6 7 8\nscreen\n"}}));
    help_load_zones("A.QH", 0, 0, 0);
    help_load_zones("B.QH", 10, 20, 1);
    ASSERT_EQ(help_zone_count, 2);
    EXPECT_EQ(help_zones[1].x, 15);
    EXPECT_EQ(help_zones[1].y, 26);
    // The idle count stands at 0 after loading, so a tooltip needs a fresh wait.
    EXPECT_EQ(idle_ticks, 0u);
    help_load_zones("MISSING.QH", 0, 0, 1);
    EXPECT_EQ(help_zone_count, 2) << "a missing file appended changes nothing";
    // Without appending, the old zones go even though no file replaces them.
    help_load_zones("MISSING.QH", 0, 0, 0);
    EXPECT_EQ(help_zone_count, 0);
}

TEST_F(Help, OversizedFilesAreCut) {
    std::string file;
    // Zones past HELP_MAX_ZONES are dropped; the ones before them stay.
    for (int i = 0; i < 65; ++i) file += std::to_string(i) + " 0 1 1\nzone\n";
    help_parse_zones(file.c_str(), 0, 0, 0);
    EXPECT_EQ(help_zone_count, HELP_MAX_ZONES);
    // Joined by a line break, the two lines make 601 characters, more than a zone's text holds;
    // the last byte is kept for the closing zero.
    std::string long_text = "0 0 5 5\n" + std::string(300, 'a') + "\n" + std::string(300, 'b') + "\n";
    help_parse_zones(long_text.c_str(), 0, 0, 0);
    EXPECT_EQ(std::strlen(help_zones[0].text), size_t(HELP_TEXT_SIZE - 1));
    EXPECT_TRUE(dir.exists("TARNVALE.ERR"));
    // Starts at a value the scan must overwrite, so that a stored 0 can be seen.
    uint32_t v = 99;
    const char* rest = help_scan_uint(&v, "abc\n12");
    EXPECT_EQ(v, 0u) << "the scan stops at the line's end";
    EXPECT_EQ(*rest, '\n');
    // A number too large is held at HELP_MAX_NUMBER and does not wrap round.
    help_scan_uint(&v, "99999999999999");
    EXPECT_EQ(v, uint32_t(HELP_MAX_NUMBER));
    // Characters before the first digit are skipped, and the returned pointer stands just behind
    // the last digit.
    rest = help_scan_uint(&v, "x=42,7");
    EXPECT_EQ(v, 42u);
    EXPECT_STREQ(rest, ",7");
}

TEST_F(Help, TooltipPlacement) {
    struct Case {
        int32_t x, y, bw, bh, tx, ty;
    };
    // A box normally stands on the pointer's row: 200 - 30 = 170. Near the right edge it moves
    // left to 584, at the top 10 - 30 is raised to 0, and at the bottom 449 drops to 444, which is
    // 480 - 30 - 6, the same margin as on the right.
    const Case cases[] = {{100, 200, 50, 30, 100, 170},
                          {630, 200, 50, 30, 640 - 50 - 6, 170},
                          {100, 10, 50, 30, 100, 0},
                          {100, 479, 50, 30, 100, 449 - 5}};
    for (const Case& c : cases) {
        int32_t tx, ty;
        help_tooltip_place(c.x, c.y, c.bw, c.bh, &tx, &ty);
        EXPECT_EQ(tx, c.tx) << c.x;
        EXPECT_EQ(ty, c.ty) << c.y;
    }
}

TEST_F(Help, IdleThresholds) {
    // Covers the whole 640 by 480 screen, since a zone's far edges count as inside.
    help_parse_zones("0 0 639 479\nHelp text\n", 0, 0, 0);
    pointer_x = 300;
    pointer_y = 300;
    struct Case {
        uint32_t idle;
        bool shown;
    };
    // The tooltip opens from 144 up to 1151; 1152 is HELP_IDLE_DONE, the mark that it has already
    // been shown.
    for (const Case& c : {Case{143, false}, Case{144, true}, Case{1000, true}, Case{1152, false}}) {
        events().clear();
        calls() = 0;
        bool seen = false;
        uint8_t px = 0;
        // Runs during help_tick only if a tooltip is open and lets ticks pass, so seen tells
        // whether one opened. The sampled pixel (303, 295) lies inside the box, whose fill is the
        // 77 passed to help_tick.
        at_tick(2, [&] {
            seen = true;
            screen_get_rect(300 + 3, 300 - 5, 1, 1, &px);
        });
        key_at(3, {'k'});
        // A black screen keeps the previous case's tooltip from being sampled again.
        std::vector<uint8_t> black(640 * 480, 0);
        screen_put_rect(0, 0, 640, 480, black.data(), 640);
        idle_ticks = c.idle;
        help_tick(119, 77);
        EXPECT_EQ(seen, c.shown) << c.idle;
        if (c.shown) {
            EXPECT_EQ(px, 77) << "the tooltip stands above the pointer";
            EXPECT_EQ(key_queue_count(), 0) << "the key is consumed";
            EXPECT_EQ(idle_ticks, uint32_t(HELP_IDLE_DONE)) << "no tooltip until the pointer moves";
        }
        key_queue_clear();
        // Run the pending events off so that the next case starts clean.
        for (int i = 0; i < 40; ++i) host_yield();
        // The yields above may have delivered the key that a case without a tooltip left pending.
        key_queue_clear();
    }
    // 500 lies inside the idle window, so the switch alone must hold the tooltip back.
    quick_help_on = 0;
    idle_ticks = 500;
    events().clear();
    bool seen = false;
    at_tick(1, [&] { seen = true; });
    help_tick(119, 77);
    EXPECT_FALSE(seen);
    // The switch is global and later tests expect tooltips.
    quick_help_on = 1;
}

TEST_F(Help, TooltipEndsOnMovementAndKeepsLeftClick) {
    help_parse_zones("0 0 639 479\nHelp\n", 0, 0, 0);
    pointer_x = 200;
    pointer_y = 200;
    // Both coordinates change, which is what counts as movement; a change in one alone is covered
    // by the next test.
    at_tick(3, [] {
        pointer_x = 201;
        pointer_y = 203;
    });
    idle_ticks = 200;
    help_tick(119, 77);
    EXPECT_LT(idle_ticks, uint32_t(HELP_IDLE_DONE)) << "moved: the idle count is left";
    // Both buttons are latched while the second tooltip is open. The left click stays latched for
    // whatever lies beneath, while the right click is used up in closing the tooltip.
    at_tick(8, [] {
        left_click.latched = 1;
        right_click.latched = 1;
    });
    idle_ticks = 200;
    help_tick(119, 77);
    EXPECT_EQ(left_click.latched, 1);
    EXPECT_EQ(right_click.latched, 0);
}

TEST_F(Help, ATooltipDismissedWithXOrYUnchangedDoesNotComeBack) {
    help_parse_zones("0 0 639 479\nHelp\n", 0, 0, 0);
    struct Case {
        int dx, dy;
        bool key;
        bool done; // idle count set to 1152
    };
    // The idle count is marked done unless x and y have both changed. A purely horizontal move (5,
    // 0) therefore ends the tooltip like a key does, and (5, 5) leaves the count running.
    const Case cases[] = {{0, 0, true, true}, {5, 0, false, true}, {0, 5, false, true}, {5, 5, false, false}};
    for (const Case& c : cases) {
        events().clear();
        calls() = 0;
        pointer_x = 200;
        pointer_y = 200;
        if (c.key) {
            key_at(3, {'k'});
        } else {
            at_tick(3, [c] {
                pointer_x = uint16_t(200 + c.dx);
                pointer_y = uint16_t(200 + c.dy);
            });
        }
        idle_ticks = 200;
        help_tick(119, 77);
        EXPECT_EQ(idle_ticks == uint32_t(HELP_IDLE_DONE), c.done) << c.dx << "," << c.dy << " key " << c.key;
        key_queue_clear();
    }
}

TEST_F(Help, ATooltipIs28WiderThanItsText) {
    // "ab" with the thin shadow: 4 + 2 + 5 = 11 pixels, so 39 wide; one line: 9 + 24 = 33
    // high, standing above the pointer at (100, 300): rows 267 to 299.
    std::vector<uint8_t> black(640 * 480, 0);
    screen_put_rect(0, 0, 640, 480, black.data(), 640);
    pointer_x = 100;
    pointer_y = 300;
    std::vector<uint8_t> top(60), left(40);
    at_tick(2, [&] {
        // Each strip starts outside the box, 10 pixels to the left or 5 above, so it shows where
        // the edge begins and ends. The 39 columns run from 100 to 138, in edge colour 254.
        screen_get_rect(90, 267, 60, 1, top.data());
        screen_get_rect(100, 262, 1, 40, left.data());
    });
    key_at(3, {'k'});
    char text[] = "ab";
    help_show_tooltip(100, 300, text, 119, 77);
    for (int x = 90; x < 150; ++x)
        EXPECT_EQ(top[size_t(x - 90)], x >= 100 && x <= 138 ? 254 : 0) << "top edge at x " << x;
    for (int y = 262; y < 302; ++y)
        EXPECT_EQ(left[size_t(y - 262)], y >= 267 && y <= 299 ? 254 : 0) << "left edge at y " << y;
}

TEST_F(Help, TooltipCutToTheScratchAreaDrawsNoLineBelowIt) {
    // A 16-row font and 21 lines under a 67-letter one: the tooltip (562 wide) is cut to
    // 350 rows, the room the scratch area has for it twice, and line 20 starts at row 350.
    static std::vector<uint8_t> tall = make_font(183, 16);
    ASSERT_TRUE(font_init(tall.data(), uint32_t(tall.size())));
    std::string text(67, 'W');
    for (int i = 0; i < 20; ++i) text += "\nx";
    // help_show_tooltip takes a writable, zero-terminated text, so the string is copied and closed
    // by hand.
    std::vector<char> t(text.begin(), text.end());
    t.push_back(0);
    // A known fill makes stray writes visible afterwards.
    std::memset(scratch_buffer, 0xAB, SCRATCH_BUFFER_SIZE);
    pointer_x = 20;
    pointer_y = 470;
    key_at(2, {'q'});
    help_show_tooltip(20, 470, t.data(), 119, 77);
    int touched = 0;
    // Two images of 562 by 350 take 393400 bytes; from there on the fill must be intact.
    for (size_t i = size_t(2) * 562 * 350; i < SCRATCH_BUFFER_SIZE; ++i) touched += scratch_buffer[i] != 0xAB;
    EXPECT_EQ(touched, 0);
    load_test_font();
}

// Each line number has its own slot, so strings from several calls stay valid together. Line must
// be 0 to 39.
const char* big_map(int32_t line) {
    static char b[40][8];
    std::snprintf(b[line], 8, "B%d", int(line));
    return b[line];
}
const char* info(int32_t line) {
    static char b[40][8];
    std::snprintf(b[line], 8, "I%d", int(line));
    return b[line];
}
const char* other(int32_t n) {
    static char b[70][8];
    std::snprintf(b[n], 8, "O%d", int(n));
    return b[n];
}
UiTextSource g_texts = {other, big_map, info, nullptr, nullptr, nullptr};

uint8_t g_types[90][207];
const uint8_t* unit_type(int32_t t) {
    return t >= 0 && t < 90 ? g_types[t] : nullptr;
}
// Answers for the unit types in an upgrade's list; UpgradeLines relies on 50 being refused.
bool available(int32_t t) {
    return t <= 8 || t == 35 || t == 73;
}
UiRecordSource g_records = {nullptr, unit_type, nullptr, nullptr, nullptr, nullptr, available};

// The formatters need just the sources and an output buffer, so this fixture does without UiTest
// and its event handling.
class Popup : public ::testing::Test {
  protected:
    void SetUp() override {
        ui_set_text_source(&g_texts);
        ui_set_record_source(&g_records);
        // Records are global and tests write into them, so each is zeroed and named again, "T4"
        // for type 4.
        for (int t = 0; t < 90; ++t) {
            std::memset(g_types[t], 0, 207);
            std::snprintf(reinterpret_cast<char*>(g_types[t]), 37, "T%d", t);
        }
    }
    void TearDown() override {
        ui_set_text_source(nullptr);
        ui_set_record_source(nullptr);
    }
};

TEST_F(Popup, ArmyUnitLines) {
    // Byte 62 is the figure shown in brackets behind the unit's 9.
    g_types[4][62] = 12;
    // The rank counts from 0 and is shown one higher: 3 prints as 4. The 150 stands beside the
    // threshold 400, which is left out at rank 11.
    PopupArmyUnit u{"Rangers", 4, 9, 3, 150};
    char out[MESSAGE_TEXT_SIZE];
    ui_format_army_unit(out, sizeof out, u, g_types[4], 400);
    EXPECT_STREQ(out, "\001wRangers\r\n"
                      "    \001kB0:\001w T4\r\n"
                      "    \001kB1:\001w 9 (12)\r\n"
                      "    \001kB2:\001w 4\r\n"
                      "    \001kB3:\001w 150 (400)\r\n");
    u.rank = 11;
    ui_format_army_unit(out, sizeof out, u, g_types[4], 400);
    EXPECT_NE(std::string(out).find("    \001kB3:\001w 150\r\n"), std::string::npos)
        << "rank 11: no next threshold";
}

TEST_F(Popup, UnitTypeLines) {
    uint8_t* t = g_types[2];
    // Distinct values tie each printed line to its byte: the 1 under I18 comes from byte 63, the 7
    // under I11 from byte 176. The 250 under B8 is the last argument.
    t[63] = 1, t[64] = 2, t[65] = 3, t[66] = 4, t[67] = 5, t[70] = 6, t[176] = 7;
    char out[MESSAGE_TEXT_SIZE];
    ui_format_unit_type(out, sizeof out, t, 250);
    EXPECT_STREQ(out, "\001wT2\r\n"
                      "    \001kI17:\r\n"
                      "        \001kI18:\001w 1\r\n"
                      "        \001kI19:\001w 2\r\n"
                      "        \001kI20:\001w 3\r\n"
                      "        \001kI24:\001w 4\r\n"
                      "    \001kI21:\001w 5\r\n"
                      "    \001kI23:\001w 6\r\n"
                      "    \001kI11:\001w 7\r\n"
                      "    \001k--------\r\n"
                      "    \001kB8:\001w 250\r\n");
}

TEST_F(Popup, UpgradeLines) {
    uint8_t u[142] = {};
    std::strcpy(reinterpret_cast<char*>(u), "Armour");
    // The low byte comes first: 0x012C is 300.
    u[46] = 0x2C, u[47] = 0x01; // 300
    // The expected text names types 1, 2, 3 and 4, three to a row. 50 is unavailable, while 8, 35
    // and 73 are left out although available() accepts them.
    const uint8_t types[] = {1, 8, 2, 50, 3, 35, 4, 73};
    u[50] = sizeof types;
    std::memcpy(u + 52, types, sizeof types);
    char out[MESSAGE_TEXT_SIZE];
    ui_format_upgrade(out, sizeof out, u, false);
    EXPECT_STREQ(out, "\001wArmour\r\n"
                      "    \001kB8:\001w 300\r\n"
                      "    \001kB27:\r\n"
                      "       \001wT1\001w, T2\001w, T3,\r\n"
                      "       \001wT4\r\n");
    u[34] = 3;                  // defence +3
    // Low byte first again: 0xFFFE as a signed 16-bit number is -2. Both changes were 0 in the
    // first text and had no line there.
    u[32] = 0xFE, u[33] = 0xFF; // attack against armour -2
    // The last argument asks for plain text: no colour escapes, and a '~' at the end of each line.
    ui_format_upgrade(out, sizeof out, u, true);
    EXPECT_STREQ(out, "Armour~\r\n"
                      "    I21: +3~\r\n"
                      "    I31: -2~\r\n"
                      "    B8: 300~\r\n"
                      "    B27:~\r\n"
                      "       T1, T2, T3,~\r\n"
                      "       T4~\r\n");
    // The list starts at byte 52 of a 142-byte record, so at most 90 entries fit; 200 would reach
    // far past its end.
    u[50] = 200; // a count past the list is kept to the record
    ui_format_upgrade(out, sizeof out, u, true);
}

// -1 stands for no sample requested; sample_of overwrites it with the latest number.
int g_last_sample = -1;
const char* sample_of(int32_t n) {
    g_last_sample = n;
    return "";
}
bool commander_of(int32_t, PopupCommander* out) {
    *out = PopupCommander{"Vance", "Major", 77};
    return true;
}
bool army_unit_of(int32_t, PopupArmyUnit* out) {
    *out = PopupArmyUnit{"Rangers", 4, 9, 3, 150};
    return true;
}
// The record is static because the caller gets a pointer to it.
const uint8_t* upgrade_of(int32_t) {
    static uint8_t u[142] = {'U'};
    return u;
}

// These tests open real boxes, which need UiTest's scheduled events to be closed again.
class PopupBox : public UiTest {};

TEST_F(PopupBox, EveryPopupPlaysSample26First) {
    static UiTextSource texts = {other, big_map, info, nullptr, nullptr, sample_of};
    static UiRecordSource records = {army_unit_of, unit_type, upgrade_of, commander_of,
                                     nullptr,      nullptr,   available};
    ui_set_text_source(&texts);
    ui_set_record_source(&records);
    struct Case {
        const char* what;
        void (*show)();
    };
    const Case cases[] = {
        {"army unit", [] { ui_popup_army_unit(0, 500, 200, -1, nullptr, nullptr); }},
        {"unit type", [] { ui_popup_unit_type(2, 500, 200, -1, nullptr, nullptr); }},
        {"upgrade", [] { ui_popup_upgrade(0, 500, 200, -1, nullptr, nullptr, nullptr); }},
        {"commander", [] { ui_popup_commander(0, 500, 200, -1, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        // Clearing the events and restarting the tick count lets the click below arrive at tick 2
        // of this case's box.
        events().clear();
        calls() = 0;
        click_at(2, false, 1, 1); // a right click closes the box at once
        g_last_sample = -1;
        c.show();
        EXPECT_EQ(g_last_sample, 26) << c.what;
    }
    char out[MESSAGE_TEXT_SIZE];
    g_last_sample = -1;
    // Given an output buffer, the call fills it and opens no box, so no closing click is
    // scheduled.
    ui_popup_upgrade(0, 500, 200, -1, nullptr, nullptr, out);
    EXPECT_EQ(g_last_sample, -1) << "the text alone plays nothing";
    ui_set_text_source(nullptr);
    ui_set_record_source(nullptr);
}

TEST_F(Popup, CommanderLines) {
    PopupCommander c{"Vance", "Major", 77};
    char out[MESSAGE_TEXT_SIZE];
    // The labels O55 and O59 come from other, unlike the unit and upgrade texts, which use big_map
    // and info.
    ui_format_commander(out, sizeof out, c);
    EXPECT_STREQ(out, "\001wVance\r\n    \001kO55:\001w Major\r\n    \001kO59:\001w 77\r\n");
}

} // namespace
