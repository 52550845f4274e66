// The main menu on the headless host: which items it offers, what each choice
// leaves behind, its hit bands, the save names, a load that fails, the dialogs'
// pictures and sounds. The pictures are solid colours, one per picture, so that a
// pixel of the screen says which picture is shown there.
#include "campaign/menu.h"

#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/saves/saves.h"
#include "host/dos_faults.h"
#include "host/host.h"
#include "host/timer.h"
#include "host/vesa.h"
#include "platform/archive.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "platform/ui_services.h"
#include "tests/campaign/slot_screen_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using tvtest::packed;
using uitest::at_tick;

// The colour each picture is filled with.
enum : uint8_t {
    // Values with a base and an index are spaced so that two pictures do not share a colour: the
    // disabled intro is C_DISABLED + 5 = 35, tutorial 2 finished and lit is C_TCH + 1 = 55. Zero
    // is left out because it is the transparent byte of an item picture and the value of a cleared
    // screen.
    C_SCREEN = 10,
    C_COLUMN = 11,
    C_LOAD = 12,
    C_DIFFIC = 13,
    C_TUTMNU = 14,
    C_LIT = 20,      // + item
    C_DISABLED = 30, // + item
    C_DIFF = 40,     // + choice
    C_T = 50,        // + tutorial: lit
    C_TC = 52,       // + tutorial: finished
    C_TCH = 54,      // + tutorial: finished and lit
    // These two fill no picture. They are the colours of the slot texts in the load dialog, plain
    // and pointed at, which text_span looks for.
    C_NAME = 243,
    C_NAME_LIT = 242,
};

// One byte per pixel, row after row, with no header. SetUp passes the result through packed()
// before it goes into the archive.
std::string solid(int w, int h, uint8_t c) {
    return std::string(size_t(w) * size_t(h), char(c));
}
// An item picture: its band rows 15-42 in the colour, transparent elsewhere.
std::string item(uint8_t c) {
    // A picture is 62 rows high but the items stand 35 rows apart, so neighbouring pictures
    // overlap. The zero rows have to let the neighbour show through, or a lit item would wipe part
    // of the next one.
    std::string p(255 * 62, '\0');
    for (int y = 15; y <= 42; ++y) std::memset(&p[size_t(y) * 255], c, 255);
    return p;
}

std::vector<int32_t>& g_samples = slottest::samples();
// Text 39 stands in a slot without a usable name. A single narrow glyph lets the load dialog's
// test tell it from a real name by its width alone.
const char* other_text(int32_t n) {
    return n == 39 ? "-" : "";
}
UiTextSource g_texts = {other_text, nullptr, nullptr, nullptr, nullptr, slottest::record_sample};

// Screen points inside the hit bands.
struct Point {
    int x, y;
};
// The middle of an item's 28-row band: item 3 gives y = 180 + 105 + 14 = 299, inside its rows 285
// to 312.
Point item_at(int i) {
    return {320, 180 + 35 * i + 14};
}
// Choices are 31 rows each without gaps: choice 1 gives y = 183 + 31 + 16 = 230, inside its rows
// 214 to 244. Both dialogs, difficulty and tutorial, use these points.
Point choice_at(int c) {
    return {315, 183 + 31 * c + 16};
}
// The middle of a slot's 18-row band: slot 3 gives y = 47 + 75 + 9 = 131, inside its rows 122 to
// 139.
Point slot_at(int s) {
    return {320, 47 + 25 * s + 9};
}

// Reads the screen as it is at the moment of the call, so a test calls it from a queued event.
// There is no range check: the point has to lie within 640 x 480.
uint8_t pixel(Point p) {
    return tvtest::vram()[size_t(p.y) * 640 + size_t(p.x)];
}

// A test first queues its whole script with then, move, click, key and look, and then calls
// menu_run_main, during which the events run at their ticks. Each script has to end with something
// that leaves the menu, since nothing else in it would end the run. Results are checked after the
// return.
class Menu : public ::testing::Test {
  protected:
    tvtest::TempDir dir;
    std::map<std::string, std::string> common;
    uint32_t next_tick = 60; // the first event, after the fade-in

    // Tests with a table of cases call SetUp and TearDown themselves for each case, inside the
    // pair that gtest runs around the body. So the host is started twice in a row before the first
    // case and stopped twice after the last, and everything a case may have changed has to be put
    // back here.
    void SetUp() override {
        // The temporary directory lives as long as the test, so the saves of the previous case
        // would otherwise decide which items this one offers. A directory that does not exist yet
        // is no error for remove_all.
        std::filesystem::remove_all(dir.file("SAVE"));
        next_tick = 60;
        // The corner lies outside all hit bands, so nothing is lit until a script moves the
        // pointer.
        pointer_x = 0;
        pointer_y = 0;
        campaign_reset_records();
        common["MAINMENU.LZ"] = packed(solid(640, 480, C_SCREEN));
        common["MAINM_BG.LZ"] = packed(solid(255, 272, C_COLUMN));
        // An item has a lit and a disabled picture only. In its normal state the column's picture
        // shows through, which is why the tests expect C_COLUMN there.
        for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
            common["MAINM_" + std::to_string(i) + ".LZ"] = packed(item(uint8_t(C_LIT + i)));
            common["MAINMD" + std::to_string(i) + ".LZ"] = packed(item(uint8_t(C_DISABLED + i)));
        }
        common["MM_LOAD.LZ"] = packed(solid(402, 255, C_LOAD));
        common["DIFFIC.LZ"] = packed(solid(249, 152, C_DIFFIC));
        common["TUTMNU.LZ"] = packed(solid(250, 214, C_TUTMNU));
        for (int c = 0; c < 2; ++c) {
            // File numbers count from 1: choice 0 is DIFF01, and tutorial 0 is T01, T01C and
            // T01CH.
            std::string n = "0" + std::to_string(c + 1);
            common["DIFF" + n + ".LZ"] = packed(solid(200, 31, uint8_t(C_DIFF + c)));
            common["T" + n + ".LZ"] = packed(solid(200, 31, uint8_t(C_T + c)));
            common["T" + n + "C.LZ"] = packed(solid(200, 31, uint8_t(C_TC + c)));
            common["T" + n + "CH.LZ"] = packed(solid(200, 31, uint8_t(C_TCH + c)));
        }
        std::string pal(768, '\0');
        // All three components of entry n are n: bytes 30 to 32 hold 10. A value read back from
        // the palette can therefore be checked against its entry's number.
        for (int i = 0; i < 768; ++i) pal[size_t(i)] = char(i / 3);
        common["MAINMENU.PAL"] = pal;
        common["CURSOR.PAL"] = std::string(18, '\x7f');
        common["LEVEL_02.DEF"] = "LevelInit {\n}\n"; // the level of the saved campaigns
        dir.write("DATA/COMMON.FS", tvtest::build_fs(common));
        dir.write("DATA/TEXTS.FS", tvtest::build_fs({{"MSG0033", "Not loaded."}}));
        ASSERT_NO_FATAL_FAILURE(slottest::start_host(dir, &g_texts));
        // No choice in the menu sets these values: the choices give difficulty 0, 1 or 2 and level
        // 2. A 7 or 9 after the run means that the menu left the variable alone.
        difficulty = 7;
        level_number = 9;
        tutorials_done = 0;
    }
    void TearDown() override { slottest::stop_host(); }

    // Events one after the other, each `gap` game ticks after the one before.
    void then(std::function<void()> fn, uint32_t gap = 40) {
        // Nothing runs yet; fn is called once the host's ticks reach next_tick. The gap is added
        // afterwards, so it spaces the event that follows: with the default the first event comes
        // at tick 60 and the second at 100. Locals captured by reference have to outlive
        // menu_run_main.
        at_tick(next_tick, std::move(fn));
        next_tick += gap;
    }
    void move(Point p) {
        then([p] {
            pointer_x = uint16_t(p.x);
            pointer_y = uint16_t(p.y);
        });
    }
    void click(Point p, bool left = true, uint32_t gap = 120) {
        // A click is two events, the pointer's move and then the latch, so the target is already
        // lit when the press arrives. As the first event of a script it moves at tick 60 and
        // latches at 100, and the next event waits until 220, which leaves time for a dialog to
        // open.
        move(p);
        then(
            [p, left] {
                ClickLatch& l = left ? left_click : right_click;
                l.x = uint16_t(p.x);
                l.y = uint16_t(p.y);
                l.latched = 1;
            },
            gap);
    }
    void key(uint8_t k, uint32_t gap = 120) {
        then([k] { key_queue_push(k); }, gap);
    }
    void alt_x() {
        // Alt has to be held in the key table before the x is taken from the queue, hence two
        // events 5 ticks apart. Nothing releases Alt again, so this is the last act of a script.
        then([] { key_state[KEYN_ALT] = uint8_t(key_state[KEYN_ALT] | KEY_HELD); }, 5);
        then([] { key_queue_push('x'); }, 120);
    }
    void look(Point p, uint8_t* out) {
        // The pixel is stored when the event runs, so *out is valid only after menu_run_main
        // returns and keeps its initial value if the menu was left earlier.
        then([p, out] { *out = pixel(p); });
    }

    // A campaign of the difficulty in the work directory, or in a slot with its title.
    void campaign_in_workdir(int32_t d = 1) {
        // The save takes the difficulty from the global variable. It is set for the write only and
        // then put back, so that the 7 from SetUp can still show whether the menu changed it.
        int32_t keep = difficulty;
        difficulty = d;
        campaign_level.level = 2;
        ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
        difficulty = keep;
    }
    // A slot is stored from the work directory, so the campaign is built there first and the
    // test's own files are set aside and written back. The title in A1.MAP makes the slot's files
    // differ from those of another slot.
    void campaign_in_slot(int n, const std::string& title, int32_t d = 2) {
        auto before = workdir();
        save_clear_workdir();
        campaign_in_workdir(d);
        dir.write("SAVE/WORKDIR/A1.MAP", "map " + title);
        ASSERT_EQ(save_store_slot(n, title.c_str()), 0);
        // Without this second clearing the slot's BIG_MAP.SAV would stay among the restored files,
        // and continue would be offered in a test that has no running campaign.
        save_clear_workdir();
        for (const auto& [name, bytes] : before) dir.write("SAVE/WORKDIR/" + name, bytes);
    }
    std::map<std::string, std::string> workdir() const { return files("SAVE/WORKDIR"); }
    std::map<std::string, std::string> files(const std::string& rel) const {
        // Names and bytes in one map let a test compare whole directories with a single ==. Only
        // regular files count, and the directory has to exist, because directory_iterator throws
        // otherwise.
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.file(rel)))
            if (e.is_regular_file())
                out[e.path().filename().string()] = dir.read(rel + "/" + e.path().filename().string());
        return out;
    }
};

TEST_F(Menu, ItemsAreOfferedAsTheSavesStand) {
    struct Case {
        const char* why;
        bool workdir_campaign, slot_campaign, slot_name_only;
        // The expected colour at the item's middle: C_COLUMN if it can be chosen, C_DISABLED +
        // item if not.
        uint8_t want_continue, want_load;
    };
    const Case cases[] = {
        {"no saves", false, false, false, C_DISABLED + 1, C_DISABLED + 2},
        {"a campaign in the work directory", true, false, false, C_COLUMN, C_DISABLED + 2},
        {"a campaign in a slot", false, true, false, C_DISABLED + 1, C_COLUMN},
        {"a slot with only its NAME.SAV", false, false, true, C_DISABLED + 1, C_DISABLED + 2},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.workdir_campaign) campaign_in_workdir();
        if (c.slot_campaign) campaign_in_slot(3, "Three");
        // The explicit length keeps the closing zero byte, which a std::string made from the bare
        // literal would drop.
        if (c.slot_name_only) dir.write("SAVE/SAVE0005/NAME.SAV", std::string("Five\0", 5));
        uint8_t cont = 0, load = 0, intro = 0, tutorial = 0, over_disabled = 0;
        // These four looks run while the pointer is still in the corner, so they show the items
        // unlit.
        look(item_at(1), &cont);
        look(item_at(2), &load);
        look(item_at(5), &intro);
        look(item_at(3), &tutorial);
        // Pointing at and clicking the disabled intro neither lights nor chooses it.
        move(item_at(5));
        look(item_at(5), &over_disabled);
        click(item_at(5));
        // Only items expected to be disabled are clicked. A click on an enabled one would leave
        // the menu or open a dialog before Alt+X arrives.
        if (c.want_continue != C_COLUMN) click(item_at(1));
        if (c.want_load != C_COLUMN) click(item_at(2));
        alt_x();
        EXPECT_EQ(menu_run_main(), MENU_EXIT) << c.why;
        EXPECT_EQ(cont, c.want_continue) << c.why;
        EXPECT_EQ(load, c.want_load) << c.why;
        EXPECT_EQ(intro, C_DISABLED + 5) << c.why;
        EXPECT_EQ(over_disabled, C_DISABLED + 5) << c.why;
        EXPECT_EQ(tutorial, C_COLUMN) << c.why << ": a normal item shows the column's own drawing";
        EXPECT_EQ(std::count(g_samples.begin(), g_samples.end(), 37), 0) << c.why << ": nothing lit";
        EXPECT_EQ(difficulty, 7) << c.why << ": nothing chosen";
        TearDown();
    }
}

// The menu reports a choice by its return value, the two globals and the state of the work
// directory, and each row checks all of them. Continue leaves 7 and 9 although the saved campaign
// holds difficulty 1 and level 2: the menu returns without having read it.
TEST_F(Menu, EachChoiceLeavesItsResultAndItsWorkDirectory) {
    struct Case {
        const char* why;
        std::vector<Point> clicks;
        int32_t want;
        int32_t difficulty, level; // 7 and 9: untouched
        bool workdir_emptied;
    };
    const Case cases[] = {
        {"new game, the first difficulty", {item_at(0), choice_at(0)}, MENU_CAMPAIGN, 1, 2, true},
        {"new game, the second difficulty", {item_at(0), choice_at(1)}, MENU_CAMPAIGN, 2, 2, true},
        {"tutorial 1", {item_at(3), choice_at(0)}, MENU_TUTORIAL, 0, 9, true},
        {"tutorial 2", {item_at(3), choice_at(1)}, MENU_TUTORIAL + 1, 0, 9, true},
        {"continue", {item_at(1)}, MENU_CAMPAIGN, 7, 9, false},
        {"credits", {item_at(4)}, MENU_CREDITS, 7, 9, false},
        {"exit", {item_at(6)}, MENU_EXIT, 7, 9, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // All cases start with a running campaign: continue would be disabled without one, and
        // workdir_emptied would prove nothing if there were no files to remove.
        campaign_in_workdir();
        dir.write("SAVE/WORKDIR/KEEP.MAP", "kept");
        const auto before = workdir();
        for (Point p : c.clicks) click(p);
        EXPECT_EQ(menu_run_main(), c.want) << c.why;
        EXPECT_EQ(difficulty, c.difficulty) << c.why;
        EXPECT_EQ(level_number, c.level) << c.why;
        if (c.workdir_emptied)
            EXPECT_TRUE(workdir().empty()) << c.why;
        else
            EXPECT_EQ(workdir(), before) << c.why;
        TearDown();
    }
}

TEST_F(Menu, LoadingASlotPutsItsFilesInTheWorkDirectory) {
    campaign_in_slot(3, "Three");
    dir.write("SAVE/WORKDIR/OLD.MAP", "old");
    click(item_at(2));
    click(slot_at(3));
    EXPECT_EQ(menu_run_main(), MENU_CAMPAIGN);
    // The directories have to match exactly, so a load replaces the old files instead of adding to
    // them; OLD.MAP is the witness.
    EXPECT_EQ(workdir(), files("SAVE/SAVE0003"));
    EXPECT_EQ(workdir().count("OLD.MAP"), 0u);
    // Cleared first, so that the 2 can only come from the file. Note that save_read_campaign
    // answers 1 for success, where save_write_campaign and save_store_slot answer 0.
    difficulty = 0;
    ASSERT_EQ(save_read_campaign("BIG_MAP.SAV"), 1);
    EXPECT_EQ(difficulty, 2);
}

TEST_F(Menu, ExitAltXAndTheHostsRequestLeaveWithTheSlowFade) {
    struct Case {
        const char* why;
        int how; // 0 the exit item, 1 Alt+X, 2 the host asks to end
    };
    for (const Case& c : {Case{"exit", 0}, Case{"Alt+X", 1}, Case{"the host asks to end", 2}}) {
        SetUp();
        // The palette's writes are counted from the leaving action on: the fade alone.
        if (c.how == 0) {
            move(item_at(6));
            then([] {
                // The counter is reset in the same event that makes the menu leave, which is why
                // the click is written out here instead of using click(). A reset any earlier
                // could count writes that are not part of the fade.
                palette_reset_counters();
                left_click.x = uint16_t(item_at(6).x);
                left_click.y = uint16_t(item_at(6).y);
                left_click.latched = 1;
            });
        }
        if (c.how == 1) {
            then([] { key_state[KEYN_ALT] = uint8_t(key_state[KEYN_ALT] | KEY_HELD); });
            then([] {
                palette_reset_counters();
                key_queue_push('x');
            });
        }
        if (c.how == 2) {
            then([] {
                palette_reset_counters();
                host_request_quit();
            });
        }
        EXPECT_EQ(menu_run_main(), MENU_EXIT) << c.why;
        // Step 1 from level 63 down to 0: 63 steps and the last write at 0.
        EXPECT_EQ(palette_dac_writes(), 64u) << c.why;
        // back() on an empty vector is undefined, so the test stops here if no sound was recorded.
        ASSERT_FALSE(g_samples.empty()) << c.why;
        EXPECT_EQ(g_samples.back(), 43) << c.why;
        TearDown();
    }
}

TEST_F(Menu, TheHostsRequestInADialogCancelsItThenLeaves) {
    for (Point opener : {item_at(0), item_at(3)}) {
        SetUp();
        campaign_in_workdir();
        const auto before = workdir();
        click(opener);
        // This is the last event of the script, so the single request has to close the dialog and
        // then end the menu too. The unchanged difficulty and files show that the dialog gave no
        // choice.
        then([] { host_request_quit(); });
        EXPECT_EQ(menu_run_main(), MENU_EXIT);
        EXPECT_EQ(difficulty, 7);
        EXPECT_EQ(workdir(), before);
        TearDown();
    }
}

struct BandCase {
    // A point and the index expected for it, -1 standing for none. The three band tests share this
    // type.
    int x, y, want;
    const char* why;
};

// Item i covers rows 180 + 35i to 207 + 35i and columns 218 to 424, both ends included. Item 0
// alone lacks its first row, so the table probes both sides of each edge.
TEST_F(Menu, ItemBandsFrom180Every35RowsAnd28Deep) {
    const BandCase cases[] = {
        {300, 180, -1, "item 0's band starts one row lower than the others"},
        {300, 181, 0, "item 0 from 181"},
        {300, 207, 0, "item 0 to 180 + 27"},
        {300, 208, -1, "between items 0 and 1"},
        {300, 214, -1, "the row above item 1"},
        {300, 215, 1, "item 1 from 180 + 35"},
        {300, 242, 1, "item 1 to 215 + 27"},
        {300, 243, -1, "below item 1"},
        {300, 390, 6, "item 6 from 180 + 210"},
        {300, 417, 6, "item 6's last row"},
        {300, 418, -1, "below item 6"},
        {217, 300, -1, "left of the items"},
        {218, 300, 3, "the items' first column"},
        {424, 300, 3, "the items' last column"},
        {425, 300, -1, "right of the items"},
    };
    for (const BandCase& c : cases) EXPECT_EQ(menu_item_at(c.x, c.y), c.want) << c.why;
}

// Slot s covers rows 47 + 25s to 64 + 25s and columns 141 to 500, except that slot 0 begins at 48.
// Slot 8 ends at 47 + 200 + 17 = 264.
TEST_F(Menu, LoadBandsFrom47Every25RowsAnd18Deep) {
    const BandCase cases[] = {
        {300, 47, -1, "slot 0's band starts one row lower than the others"},
        {300, 48, 0, "slot 0 from 48"},
        {300, 64, 0, "slot 0 to 47 + 17"},
        {300, 65, -1, "between slots 0 and 1"},
        {300, 71, -1, "the row above slot 1"},
        {300, 72, 1, "slot 1 from 47 + 25"},
        {300, 89, 1, "slot 1 to 72 + 17"},
        {300, 90, -1, "below slot 1"},
        {300, 247, 8, "slot 8 from 47 + 200"},
        {300, 264, 8, "slot 8's last row"},
        {300, 265, -1, "below slot 8"},
        {140, 60, -1, "left of the slots"},
        {141, 60, 0, "the slots' first column"},
        {500, 60, 0, "the slots' last column"},
        {501, 60, -1, "right of the slots"},
    };
    for (const BandCase& c : cases) EXPECT_EQ(menu_slot_at(c.x, c.y), c.want) << c.why;
}

// The bands touch, so one division finds the choice. The edges need their own limits: row 183
// would also divide to 0, and row 245 would give 62 / 31 = 2, a choice that does not exist.
TEST_F(Menu, ChoiceBandsAreRowsOf31From183) {
    const BandCase cases[] = {
        {300, 183, -1, "the row above the choices"},
        {300, 184, 0, "(184 - 183) / 31 is 0"},
        {300, 213, 0, "(213 - 183) / 31 is 0"},
        {300, 214, 1, "(214 - 183) / 31 is 1"},
        {300, 244, 1, "(244 - 183) / 31 is 1, the last row"},
        {300, 245, -1, "below the choices"},
        {215, 200, -1, "left of the choices"},
        {216, 200, 0, "the choices' first column"},
        {414, 200, 0, "the choices' last column"},
        {415, 200, -1, "right of the choices"},
    };
    for (const BandCase& c : cases) EXPECT_EQ(menu_choice_at(c.x, c.y), c.want) << c.why;
}

TEST_F(Menu, SaveNamesAreCutMarkedAndEmptyWithoutACampaign) {
    campaign_in_slot(0, std::string(100, 'a'));
    campaign_in_slot(1, "\x01"
                        "Marked");
    campaign_in_slot(2, "Plain");
    std::filesystem::remove(dir.file("SAVE/SAVE0002/NAME.SAV")); // a campaign without its name file
    dir.write("SAVE/SAVE0004/NAME.SAV", std::string("Only a name\0", 12));
    char names[MENU_SLOT_COUNT][MENU_NAME_SIZE];
    // The filler makes an entry that was never written fail the checks for an empty name. It also
    // shows a missing end: without a zero after the 80 bytes, the first name would run on into the
    // z's.
    std::memset(names, 'z', sizeof names);
    menu_read_save_names(names);
    EXPECT_EQ(std::string(names[0]), std::string(80, 'a')) << "a 100-byte NAME.SAV shows its first 80";
    EXPECT_STREQ(names[1], "Marked") << "a leading byte 1 is dropped";
    EXPECT_STREQ(names[2], "") << "a NAME.SAV that does not open";
    EXPECT_STREQ(names[3], "") << "an empty slot";
    EXPECT_STREQ(names[4], "") << "a name without a campaign beside it";
}

// The text drawn on a row of the screen: the first and last column of the colour.
std::pair<int, int> text_span(int y0, int rows, uint8_t colour) {
    // If the colour is not found, the result stays {640, -1}; the load dialog's test takes a last
    // column of -1 to mean that nothing was drawn in it.
    int first = 640, last = -1;
    for (int y = y0; y < y0 + rows; ++y)
        for (int x = 0; x < 640; ++x)
            if (pixel({x, y}) == colour) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(Menu, TheLoadDialogLightsAndTakesOnlySlotsWithAName) {
    campaign_in_slot(3, "Three");
    dir.write("SAVE/SAVE0005/NAME.SAV", std::string("Five\0", 5));
    dir.write("SAVE/WORKDIR/OLD.MAP", "old");
    const auto before = workdir();
    std::pair<int, int> slot3_lit, slot5, slot5_pointed;
    uint8_t dialog = 0;
    click(item_at(2));
    look({130, 40}, &dialog);
    move(slot_at(3));
    then([&] { slot3_lit = text_span(47 + 75, 12, C_NAME_LIT); });
    move(slot_at(5));
    then([&] {
        // Both colours are measured while the pointer rests on slot 5, so the plain text and the
        // lack of a lit one belong to the same picture.
        slot5 = text_span(47 + 125, 12, C_NAME);
        slot5_pointed = text_span(47 + 125, 12, C_NAME_LIT);
    });
    click(slot_at(5)); // no name: nothing happens
    key(27);           // Esc: the dialog closes
    alt_x();
    EXPECT_EQ(menu_run_main(), MENU_EXIT);
    EXPECT_EQ(dialog, C_LOAD);
    // Names are centred in 361 pixels from x = 119 + 21: about x 320.
    EXPECT_NEAR((slot3_lit.first + slot3_lit.second) / 2.0, 320.5, 3)
        << "the pointed slot's name in colour 242";
    EXPECT_GT(slot3_lit.second - slot3_lit.first, 15) << "five letters";
    EXPECT_NEAR((slot5.first + slot5.second) / 2.0, 320.5, 3) << "slot 5 shows a text";
    EXPECT_LT(slot5.second - slot5.first, 7) << "one glyph: the empty-slot text, not \"Five\"";
    EXPECT_EQ(slot5_pointed.second, -1) << "and does not light";
    EXPECT_EQ(workdir(), before);
}

TEST_F(Menu, ALoadThatFailsAtAnyStepKeepsTheWorkDirectoryAndSaysSo) {
    // The file operations of a whole load, counted from the click on the slot.
    campaign_in_slot(3, "Three");
    campaign_in_workdir(1);
    dir.write("SAVE/WORKDIR/OLD.MAP", "old");
    const auto before = workdir();
    const auto slot = files("SAVE/SAVE0003");
    click(item_at(2));
    move(slot_at(3));
    // Armed with the default values, the counter runs but no call fails. Arming it only now, with
    // the dialog already open, leaves out the reads made to build the dialog.
    then([] { dos_faults_arm(DosFaults{}); }); // counts the calls of the load
    click(slot_at(3));
    ASSERT_EQ(menu_run_main(), MENU_CAMPAIGN);
    const int32_t steps = dos_faults_calls();
    ASSERT_GT(steps, 5);
    TearDown();

    // Counts the runs in which the load was refused, so that the loop cannot pass merely because
    // every injected fault was survived.
    int failed = 0;
    for (int32_t at = 0; at < steps; ++at) {
        SetUp();
        campaign_in_slot(3, "Three");
        campaign_in_workdir(1);
        dir.write("SAVE/WORKDIR/OLD.MAP", "old");
        int message_pixels = 0;
        click(item_at(2));
        move(slot_at(3));
        // The script up to here matches the counting run, so call number `at` is the same
        // operation in both. Numbers start at 0, hence the loop from 0 to steps - 1.
        then([at] {
            DosFaults f;
            f.fail_call = at;
            dos_faults_arm(f);
        });
        // The shorter gap looks at the screen while the message is still up; the Esc after it
        // closes the message, and Alt+X then leaves. If the load succeeds, the menu returns at the
        // click and these later events have no part in the result.
        click(slot_at(3), true, 60);
        // The message box's text is drawn in the boxes' text colour.
        then([&] {
            message_pixels = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) message_pixels += pixel({x, y}) == 119;
        });
        key(27);
        alt_x();
        int32_t result = menu_run_main();
        // Disarmed before the next round, whose SetUp and saves must not run into this fault.
        dos_faults_disarm();
        // Just two outcomes are accepted: the slot's complete files with MENU_CAMPAIGN, or the old
        // files with the menu still running. A mixture of both fails either comparison.
        if (result == MENU_CAMPAIGN) {
            EXPECT_EQ(workdir(), slot) << "step " << at << ": only the tidying after the swap failed";
        } else {
            ++failed;
            EXPECT_EQ(result, MENU_EXIT) << "step " << at << ": the menu stayed";
            EXPECT_EQ(workdir(), before) << "step " << at;
            EXPECT_GT(message_pixels, 0) << "step " << at << ": MSG0033 was shown";
        }
        TearDown();
    }
    EXPECT_GT(failed, 5);
}

TEST_F(Menu, EscOrARightClickInADialogGivesBackTheWholeMenu) {
    struct Case {
        const char* why;
        Point opener;
        bool right_click;
    };
    const Case cases[] = {{"difficulty, Esc", item_at(0), false},
                          {"difficulty, right click", item_at(0), true},
                          {"tutorial, Esc", item_at(3), false},
                          {"tutorial, right click", item_at(3), true}};
    for (const Case& c : cases) {
        SetUp();
        campaign_in_workdir();
        dir.write("SAVE/WORKDIR/KEEP.MAP", "kept");
        const auto before = workdir();
        uint8_t screen = 0, column = 0, in_dialog = 0;
        uint8_t dac[768] = {};
        click(c.opener);
        look({200, 100}, &in_dialog); // above the dialog: cleared
        if (c.right_click)
            click({10, 10}, false);
        else
            key(27);
        look({20, 20}, &screen);
        look({180, 170}, &column);
        // Read inside the script, because the fade on leaving has taken the palette down to 0 by
        // the time menu_run_main returns.
        then([&] { palette_read_dac(dac); });
        alt_x();
        EXPECT_EQ(menu_run_main(), MENU_EXIT) << c.why;
        EXPECT_EQ(in_dialog, 0) << c.why;
        EXPECT_EQ(screen, C_SCREEN) << c.why;
        EXPECT_EQ(column, C_COLUMN) << c.why;
        // Faded in: entry 10 of the menu's palette (3 components of 10, in 6 bits 2).
        EXPECT_EQ(dac[30], 10 >> 2) << c.why;
        // A bright entry shows an unfinished fade more clearly: 200 has to arrive as 50, and any
        // dimmer level would give less.
        EXPECT_EQ(dac[3 * 200], 200 >> 2) << c.why;
        EXPECT_EQ(difficulty, 7) << c.why;
        EXPECT_EQ(workdir(), before) << c.why;
        TearDown();
    }
}

TEST_F(Menu, TutorialChoicesShowTheirPicturesByWhatWasWon) {
    struct Case {
        // A bit for each tutorial: 1 is the first, 2 the second, 3 both.
        int32_t done;
        int lit; // -1 none
        uint8_t first, second;
        const char* why;
    };
    const Case cases[] = {
        {0, -1, C_TUTMNU, C_TUTMNU, "nothing won, nothing lit: the dialog's own drawing"},
        {0, 0, C_T + 0, C_TUTMNU, "T01 lit"},
        {0, 1, C_TUTMNU, C_T + 1, "T02 lit"},
        {1, -1, C_TC + 0, C_TUTMNU, "T01C for the won tutorial 1"},
        {1, 0, C_TCH + 0, C_TUTMNU, "T01CH when it is lit"},
        {1, 1, C_TC + 0, C_T + 1, "T01C beside a lit T02"},
        {2, -1, C_TUTMNU, C_TC + 1, "T02C for the won tutorial 2"},
        {3, 1, C_TC + 0, C_TCH + 1, "both won, the second lit"},
    };
    for (const Case& c : cases) {
        SetUp();
        tutorials_done = c.done;
        uint8_t first = 0, second = 0;
        click(item_at(3));
        // Row 300 lies below the last choice row, 244, so this point lights nothing.
        move(c.lit < 0 ? Point{300, 300} : choice_at(c.lit));
        // The middle of each 200 x 31 choice picture, the first starting at row 183 and the second
        // at 214.
        look({215 + 100, 183 + 15}, &first);
        look({215 + 100, 214 + 15}, &second);
        key(27);
        alt_x();
        EXPECT_EQ(menu_run_main(), MENU_EXIT) << c.why;
        EXPECT_EQ(first, c.first) << c.why;
        EXPECT_EQ(second, c.second) << c.why;
        TearDown();
    }
}

TEST_F(Menu, ALitItemSounds37AndAChoice38) {
    move(item_at(3));              // tutorial lights
    move({300, item_at(3).y + 5}); // still on it: no new sound
    move(item_at(1));              // continue is disabled: nothing lights
    move(item_at(4));              // credits lights
    click(item_at(4));
    EXPECT_EQ(menu_run_main(), MENU_CREDITS);
    // One 37 for tutorial, one for credits and the 38 of the choice. Moving from tutorial to the
    // disabled continue puts the light out without a sound.
    EXPECT_EQ(g_samples, (std::vector<int32_t>{37, 37, 38}));
}

TEST_F(Menu, TheDifficultyDialogSounds38AtEveryChangeOfItsLitChoice) {
    click(item_at(0)); // the pointer stays there, over choice 0 of the dialog: it lights
    // Drops the sounds of opening the dialog and of the choice lit at once under the pointer, so
    // that the list below starts from a known state.
    then([] { g_samples.clear(); });
    move(choice_at(1));              // another choice lit
    move({300, 300});                // none lit: also a change
    move(choice_at(0));              // lit
    move({300, choice_at(0).y + 3}); // the same choice
    click(choice_at(0));             // chosen
    EXPECT_EQ(menu_run_main(), MENU_CAMPAIGN);
    // Choice 1 lit, nothing lit, choice 0 lit, and the press. Unlike the main menu's items, a
    // choice that loses its light sounds too; the move within choice 0 adds nothing.
    EXPECT_EQ(g_samples, (std::vector<int32_t>{38, 38, 38, 38}));
    EXPECT_EQ(difficulty, 1);
}

} // namespace
