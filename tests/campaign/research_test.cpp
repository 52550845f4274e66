// The research screen: the list's sections and rows, the progress bar, choosing
// and abandoning at kept progress, the buttons' states, the focus, the list's
// scrolling, the completion key and the descriptions.
#include "campaign/research.h"
#include "tests/campaign/research_screen_fixture.h"
#include "tests/support/archive_builder.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the research screen at two levels: some tests call its functions directly, on rows,
// widths and texts, while others start the screen, step it, click and read the outcome from
// research_view. Both work on the same globals: the research items, the research chosen with its
// progress, and the focus kept in campaign_selection[6]. An Item is one line of test data, copied
// into the research items at its place in the list, and that place is the number by which the
// focus and the chosen research refer to it. Screen tests must start the screen before clicking a
// row, since the click needs its list box.
struct Item {
    const char* name;
    uint8_t group, kind;
    uint16_t flags, time, data;
};

// Adds small archives of texts to the shared fixture, and short forms for filling the items and
// clicking the screen.
class ResearchTest : public researchtest::ResearchScreenTest {
  protected:
    void SetUp() override {
        ResearchScreenTest::SetUp();
        dir.write("DATA/COMMON.FS", tvtest::fs_image({{"X", "x"}}));
        dir.write("DATA/TEXTS.FS", tvtest::fs_image({{"MSG0012", "Abandon?"}}));
        dir.write("DATA/RESEARCH.FS", tvtest::fs_image({{"R000.BRF", "First line\r\n\r\nSecond"},
                                                        {"RACES.BRF", "A race of its own"}}));
        // Drops the archive in use, so that none from before these files were written carries
        // over.
        archive_close_current();
        research_prereqs_loaded = 1; // no prerequisites
        // No research chosen is -1, because 0 is the first item.
        player_state.research_chosen = -1;
        player_state.research_progress = 0;
    }
    void TearDown() override {
        // The flag is global: left set, it would tell a later test that its emptied prerequisites
        // are loaded.
        research_prereqs_loaded = 0;
        ResearchScreenTest::TearDown();
    }
    // Sets the count and the fields an Item has. Kept progress and abandoned turns are not among
    // them, so a test that needs them sets them afterwards.
    void items(const std::vector<Item>& list) {
        research_count = int32_t(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            set_item(int(i), list[i].name, list[i].group, list[i].kind, list[i].flags, list[i].time,
                     list[i].data);
    }
    // Row r counts headings and blanks too: with a single section, row 0 is the heading and item 0
    // is in row 1. The box is fetched anew for each click, so the row is found at the present
    // scroll position.
    void click_row(int r) { click_list_row(*research_view().box, r); }
    void press_choose() { click(304 + 10, 436 + 10); }
};

constexpr uint16_t AVAILABLE = RESEARCH_AVAILABLE;

TEST_F(ResearchTest, SectionsComeInTheirOrderWithoutEmptyOnesSpecialOrWaitItems) {
    // Of these eight, four are listed: Special and Wait items are left out whatever their flags,
    // Warden because it is done and Optics because it is not available. Group 4 has nothing else,
    // so its heading 25 goes too.
    items({
        {"Radios", 4, RESEARCH_KIND_SPECIAL, AVAILABLE, 10, 0}, // 0: never listed
        {"Kestrel", 2, RESEARCH_KIND_UNIT_TYPE, AVAILABLE, 30, 3},
        {"Plating", 3, RESEARCH_KIND_UPGRADE, AVAILABLE, 20, 1},
        {"Patience", 4, RESEARCH_KIND_WAIT, AVAILABLE, 5, 0}, // never listed
        {"Drill", 1, RESEARCH_KIND_OTHER, AVAILABLE, 15, 0},
        {"Warden", 2, RESEARCH_KIND_UNIT_TYPE, AVAILABLE | RESEARCH_DONE, 60, 4},
        {"Optics", 3, RESEARCH_KIND_UPGRADE, 0, 20, 2}, // not yet available
        {"Gunnery", 3, RESEARCH_KIND_UPGRADE, AVAILABLE, 20, 3},
    });
    ListItem rows[RESEARCH_LIST_ROWS];
    int32_t n = research_build_list(rows);
    struct Want {
        uint8_t kind;
        const char* text;
        int32_t item;
    };
    // Group 1 (text 23), Technologies (25) empty and gone, Upgrades (26), Races (24).
    const Want want[] = {{LIST_HEADER, "Heading 23", -1},
                         {LIST_LINE, "Drill", 4},
                         {LIST_EMPTY, "", -1},
                         {LIST_HEADER, "Heading 26", -1},
                         {LIST_LINE, "Plating", 2},
                         {LIST_LINE, "Gunnery", 7},
                         {LIST_EMPTY, "", -1},
                         {LIST_HEADER, "Heading 24", -1},
                         {LIST_LINE, "Kestrel", 1},
                         {LIST_EMPTY, "", -1}};
    // Three headings, four items and a blank after each section, the last one included, make 10
    // rows. The assertion stops the test before the loop could read past the wanted rows.
    ASSERT_EQ(n, int32_t(std::size(want)));
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(rows[i].kind, want[i].kind) << i;
        EXPECT_STREQ(rows[i].text, want[i].text) << i;
        // Headings and blanks stand for no item, so they are not asked for one; their -1 is a
        // filler.
        if (want[i].kind == LIST_LINE) {
            EXPECT_EQ(research_row_item(rows[i]), want[i].item) << i;
        }
    }
    // The count alone decides: the item records are still filled in.
    research_count = 0;
    EXPECT_EQ(research_build_list(rows), 0) << "nothing to research: no rows at all";
}

TEST_F(ResearchTest, RowsAreMarkedByTheCurrentResearchTheFocusAndTheKeptProgress) {
    items({{"Drill", 1, RESEARCH_KIND_OTHER, AVAILABLE, 10, 0},
           {"Optics", 1, RESEARCH_KIND_OTHER, AVAILABLE, 10, 0},
           {"Maps", 1, RESEARCH_KIND_OTHER, AVAILABLE, 10, 0}});
    // Progress kept on an item that is not the current research is what earns its row an icon.
    research_items[2].kept_progress = 5;
    player_state.research_chosen = 0;
    ListItem rows[RESEARCH_LIST_ROWS];
    int32_t n = research_build_list(rows);
    // The heading, three items and a blank, so item i is in row i + 1 below.
    ASSERT_EQ(n, 5);
    struct Case {
        int32_t focus;
        bool icons;
        uint8_t drill, optics, maps;
        int16_t maps_icon;
    };
    const Case cases[] = {
        {1, true, LIST_DISABLED, LIST_SELECTED, 0, 0},
        {0, true, LIST_DISABLED, 0, 0, 0}, // the current research is never selected
        {2, false, LIST_DISABLED, 0, LIST_SELECTED, -1},
    };
    for (const Case& c : cases) {
        // Marking must replace the flags, not add to them: in the second and third case this one
        // has to disappear.
        rows[2].flags = LIST_SELECTED; // left over from a click
        research_mark_rows(rows, n, c.focus, c.icons);
        EXPECT_EQ(rows[1].flags, c.drill) << c.focus;
        EXPECT_EQ(rows[2].flags, c.optics) << c.focus;
        EXPECT_EQ(rows[3].flags, c.maps) << c.focus;
        // Maps gets icon 0 while icons are on and -1, no icon, when they are off, whatever the
        // focus.
        EXPECT_EQ(rows[3].icon, c.maps_icon) << c.focus;
        EXPECT_EQ(rows[1].icon, -1);
        EXPECT_EQ(rows[0].icon, -1) << "the heading";
    }
}

TEST_F(ResearchTest, EveryItemListedFitsTheList) {
    std::vector<Item> list;
    // Spreads the items evenly over groups 1 to 4, so that all four headings and blanks take up
    // rows as well, the largest list possible.
    for (int i = 0; i < RESEARCH_MAX; ++i) list.push_back({"Item", uint8_t(1 + i % 4), 4, AVAILABLE, 10, 0});
    items(list);
    ListItem rows[RESEARCH_LIST_ROWS];
    EXPECT_EQ(research_build_list(rows), RESEARCH_MAX + 8) << "200 items, 4 headings and 4 blanks";
}

TEST_F(ResearchTest, TheBarIsTheShareOfTimeAndWholeAtOrPastItOrWithoutATime) {
    struct Case {
        uint32_t progress, time;
        int32_t width;
    };
    // The width is progress x 260 / time, rounded down: 99 x 260 / 100 = 257. Past the time it
    // stays at 260, and a time of 0 gives the whole bar without a division.
    const Case cases[] = {{40, 100, 104},  {0, 100, 0}, {99, 100, 257}, {100, 100, 260},
                          {150, 100, 260}, {0, 0, 260}, {7, 0, 260}};
    for (const Case& c : cases)
        EXPECT_EQ(research_bar_width(c.progress, c.time), c.width) << c.progress << "/" << c.time;
}

TEST_F(ResearchTest, ChoosingAndAbandoningKeepTheProgressOfTheItem) {
    items({{"Drill", 1, RESEARCH_KIND_OTHER, AVAILABLE, 100, 0}});
    research_items[0].kept_progress = 40;
    research_items[0].abandoned_turns = 3;
    int32_t money = player_state.money;
    research_choose(0);
    EXPECT_EQ(int(player_state.research_chosen), 0);
    // Choosing takes up the progress kept on the item, so the research goes on from 40.
    EXPECT_EQ(int(player_state.research_progress), 40);
    EXPECT_EQ(int(player_state.money), money) << "choosing costs nothing";
    player_state.research_progress += 30; // a turn's points
    research_abandon();
    // The 70 already contains the 40 taken over when choosing; adding the two would give 110 and
    // count the old points twice.
    EXPECT_EQ(int(research_items[0].kept_progress), 70) << "the progress replaces what was kept";
    // The 3 turns counted before are forgotten when the item is abandoned anew.
    EXPECT_EQ(int(research_items[0].abandoned_turns), 0);
    EXPECT_EQ(int(player_state.research_chosen), -1);
    EXPECT_EQ(int(player_state.research_progress), 0);
    research_choose(0);
    EXPECT_EQ(int(player_state.research_progress), 70);
    research_abandon();
    research_choose(0);
    EXPECT_EQ(int(player_state.research_progress), 70) << "choosing and abandoning again changes nothing";
}

TEST_F(ResearchTest, ChooseFollowsTheFocusAndAbandonTheCurrentResearch) {
    items({{"Drill", 1, RESEARCH_KIND_OTHER, AVAILABLE, 100, 0},
           {"Optics", 1, RESEARCH_KIND_OTHER, AVAILABLE, 100, 0}});
    research_items[1].kept_progress = 40;
    research_start_screen(s);
    step();
    // A copy of the state at this moment, so it has to be fetched again after each click.
    ResearchView v = research_view();
    EXPECT_EQ(v.focus, -1);
    EXPECT_FALSE(v.choose_enabled);
    EXPECT_FALSE(v.abandon_enabled);
    // Row 0 is the heading and row 1 Drill. The focus is then the item's number, 1, not the row's.
    click_row(2); // Optics
    v = research_view();
    EXPECT_EQ(v.focus, 1);
    EXPECT_TRUE(v.choose_enabled);
    click_row(2);
    EXPECT_EQ(research_view().focus, -1) << "a second click unfocuses";
    EXPECT_FALSE(research_view().choose_enabled);
    click_row(2);
    press_choose();
    v = research_view();
    EXPECT_EQ(int(player_state.research_chosen), 1);
    EXPECT_EQ(int(player_state.research_progress), 40);
    // Choosing uses up the focus, and with a research under way the abandon button takes over from
    // the choose button.
    EXPECT_EQ(v.focus, -1);
    EXPECT_FALSE(v.choose_enabled);
    EXPECT_TRUE(v.abandon_enabled);
    click_row(2); // the current research
    EXPECT_EQ(research_view().focus, -1) << "its row does nothing";
    // Another item can still be focused while a research is under way, but not chosen until that
    // one is finished or abandoned.
    click_row(1);
    EXPECT_EQ(research_view().focus, 0);
    EXPECT_FALSE(research_view().choose_enabled) << "a research is chosen";
    // Leaving stores the focus, here item 0, among the campaign's selections.
    research_leave_screen();
    EXPECT_EQ(campaign_selection[6], 0) << "the focus is kept for the next visit";
}

// The abandon button asks first: No keeps the research, Yes keeps its progress on the item.
TEST_F(ResearchTest, AbandoningAsksAndKeepsTheProgressOnTheItem) {
    items({{"Drill", 1, RESEARCH_KIND_OTHER, AVAILABLE, 100, 0}});
    research_choose(0);
    player_state.research_progress = 70;
    research_start_screen(s);
    step();
    ASSERT_TRUE(research_view().abandon_enabled);
    struct Case {
        uint8_t key;
        int chosen, kept;
    };
    // No comes first because Yes ends the research the question is about. After No the item's kept
    // progress is still 0: the 70 points stay with the player until the research is abandoned.
    const Case cases[] = {{'N', 0, 0}, {'A', -1, 70}};
    for (const Case& c : cases) {
        // The key is arranged before the click, because the pass that takes the click also asks
        // the question and has its answer by the time it returns.
        uitest::key_at(uitest::calls() / 7 + 30, {c.key});
        click(303 + 35, 224 + 14);
        EXPECT_EQ(int(player_state.research_chosen), c.chosen) << c.key;
        EXPECT_EQ(int(research_items[0].kept_progress), c.kept) << c.key;
        EXPECT_EQ(research_view().abandon_enabled, c.chosen != -1) << c.key;
        step(20);
    }
    EXPECT_FALSE(research_view().choose_enabled) << "nothing focused";
    // Once abandoned, the item is no longer the current research, so its row takes the focus
    // again.
    click_row(1);
    EXPECT_TRUE(research_view().choose_enabled);
    research_leave_screen();
}

TEST_F(ResearchTest, ATurnThatFinishesTheResearchEnablesChoose) {
    items({{"Drill", 1, RESEARCH_KIND_OTHER, AVAILABLE, 10, 0},
           {"Optics", 1, RESEARCH_KIND_OTHER, AVAILABLE, 50, 0}});
    // The 10 points a turn are exactly Drill's time, so one end of turn finishes it; Optics with
    // 50 stays open.
    research_by_the_turns();
    research_choose(0);
    research_start_screen(s);
    step();
    // Optics is focused while Drill is still under way, so that the end of the turn alone can
    // enable the button.
    click_row(2);
    EXPECT_FALSE(research_view().choose_enabled);
    strategic_screen_press_end_turn(s, false);
    step(3);
    EXPECT_TRUE(research_items[0].flags & RESEARCH_DONE);
    ResearchView v = research_view();
    // Optics moves from row 2 to row 1 when Drill leaves the list; the focus follows the item and
    // not the row.
    EXPECT_EQ(v.focus, 1);
    EXPECT_TRUE(v.choose_enabled);
    // The heading, Optics and the blank, where there were 4 rows before.
    EXPECT_EQ(v.rows, 3) << "the list rebuilt without the finished item";
}

TEST_F(ResearchTest, AThumbDragOf25PixelsScrollsThreeRows) {
    // Far more rows than the box shows; without travel there would be no thumb to drag.
    std::vector<Item> list(120, {"Item", 1, RESEARCH_KIND_OTHER, AVAILABLE, 10, 0});
    items(list);
    research_start_screen(s);
    step();
    const ListBox* b = research_view().box;
    ASSERT_GT(b->travel, 0);
    int x = 412 + b->thumb_x + 4, y = 5 + b->arrow_height + 3;
    // The button has to be down before the click is taken, or the press would not begin a drag.
    pointer_buttons[0] = 1;
    click(x, y);
    pointer_y = uint16_t(y + 25);
    step();
    EXPECT_EQ(research_view().first_row, 3) << "25 / 10 + 1";
    // Movement is measured from the pointer's last place, not from where the drag began: 5 up
    // gives 5 / 10 + 1 = 1 row back, whereas 20 down from the start would give 3.
    pointer_y = uint16_t(y + 20);
    step();
    EXPECT_EQ(research_view().first_row, 2) << "5 up: one row";
    pointer_buttons[0] = 0;
    step();
    // Compares with the thumb's place after scrolling, so the pointer has moved down with it while
    // x is as at the press.
    EXPECT_EQ(pointer_x, x) << "the pointer comes back on the thumb";
    EXPECT_EQ(pointer_y, y + list_thumb_offset(b));
    pointer_y = uint16_t(y + 200);
    step();
    EXPECT_EQ(research_view().first_row, 2) << "released: the drag is over";
    research_leave_screen();
}

TEST_F(ResearchTest, TheCompletionKeyFinishesTheFocusedItemAndDropsTheFocus) {
    // The last number is the record the research unlocks: upgrade 5, and unit types 12 and 14.
    items({{"Plating", 3, RESEARCH_KIND_UPGRADE, AVAILABLE, 20, 5},
           {"Gryphon", 2, RESEARCH_KIND_UNIT_TYPE, AVAILABLE, 30, 12},
           {"Lark", 2, RESEARCH_KIND_UNIT_TYPE, AVAILABLE, 30, 14}});
    // Type 12 can change into type 13, so finishing the research for 12 has to make both
    // available.
    unit_types[12].ability = ABILITY_CHANGE_FORM;
    unit_types[12].ability_param_b = 13;
    research_start_screen(s);
    step();
    click_row(1); // Plating
    ASSERT_EQ(research_view().focus, 0);
    // The small and the capital letter are both tried, one for each item.
    key_queue_push('n');
    step();
    EXPECT_TRUE(research_items[0].flags & RESEARCH_DONE);
    EXPECT_TRUE(upgrades[5].flags & 1) << "the upgrade is researched";
    EXPECT_EQ(research_view().focus, -1) << "no longer listed: no focus";
    EXPECT_FALSE(research_view().choose_enabled);
    click_row(1); // the races' heading is now the first row: Gryphon is row 1
    // Plating's section is gone and the list starts at the races, yet the focus is still the
    // item's number.
    ASSERT_EQ(research_view().focus, 1);
    key_queue_push('N');
    step();
    EXPECT_TRUE(unit_type_availability[12] & UNIT_TYPE_AVAILABLE);
    EXPECT_TRUE(unit_type_availability[13] & UNIT_TYPE_AVAILABLE) << "the form it changes into";
    // Lark was listed but not focused, so the key leaves its type alone.
    EXPECT_FALSE(unit_type_availability[14] & UNIT_TYPE_AVAILABLE);
    research_leave_screen();
    // A focus kept from an earlier visit on an item researched meanwhile is dropped.
    campaign_selection[6] = 0;
    research_start_screen(s);
    // Dropped while the screen starts, before a single pass has run.
    EXPECT_EQ(research_view().focus, -1);
    research_leave_screen();
}

TEST_F(ResearchTest, ADescriptionIsCutAtRunsOfControlCharacters) {
    // A run of control characters counts as one cut, and those at either end give no empty piece.
    // The space is not one of them, so the last piece keeps it. It also ends the escape \x02: a
    // hex digit placed right after would be read as part of that character.
    const std::string text = "\r\nFirst line\r\n\r\nSecond\x01\x02 third\t";
    TextPiece pieces[8];
    int32_t n = research_cut_description(text.data(), int32_t(text.size()), pieces, 8);
    ASSERT_EQ(n, 3);
    // Pieces are a start and a length within the text, with no copy and no closing zero.
    EXPECT_EQ(text.substr(size_t(pieces[0].start), size_t(pieces[0].length)), "First line");
    EXPECT_EQ(text.substr(size_t(pieces[1].start), size_t(pieces[1].length)), "Second");
    EXPECT_EQ(text.substr(size_t(pieces[2].start), size_t(pieces[2].length)), " third");
    items({{"Drill", 1, RESEARCH_KIND_OTHER, AVAILABLE, 10, 0},
           {"Kestrel", 2, RESEARCH_KIND_UNIT_TYPE, AVAILABLE, 30, 3},
           {"Plating", 3, RESEARCH_KIND_UPGRADE, AVAILABLE, 20, 1}});
    char loaded[RESEARCH_TEXT_BYTES];
    // Item 0 has its own file, R000.BRF. Items 1 and 2 have none: the unit type gets the text
    // shared by the races, the upgrade gets nothing.
    EXPECT_GT(research_load_description(0, loaded, sizeof loaded), 0);
    EXPECT_NE(std::strstr(loaded, "Second"), nullptr);
    EXPECT_GT(research_load_description(1, loaded, sizeof loaded), 0) << "a race falls back";
    EXPECT_NE(std::strstr(loaded, "race"), nullptr);
    EXPECT_EQ(research_load_description(2, loaded, sizeof loaded), 0) << "no text: an empty box";
    // Drawn: the first line from row 4, the second 14 rows lower, nothing else.
    std::vector<uint8_t> box(RESEARCH_TEXT_W * RESEARCH_TEXT_H, 0);
    research_draw_description(text.data(), int32_t(text.size()), box.data());
    auto row_has_ink = [&](int y) {
        for (int x = 0; x < RESEARCH_TEXT_W; ++x)
            if (box[size_t(y * RESEARCH_TEXT_W + x)] == RESEARCH_TEXT_COLOUR) return true;
        return false;
    };
    EXPECT_FALSE(row_has_ink(3));
    EXPECT_TRUE(row_has_ink(4));
    EXPECT_TRUE(row_has_ink(18));
    // The third piece covers rows 32 to 39, so row 40 is the first that must be empty again.
    EXPECT_TRUE(row_has_ink(32));
    EXPECT_FALSE(row_has_ink(40));
}

TEST_F(ResearchTest, LinesBelowTheBoxAreLeftOut) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line\r\n";
    // The 64 bytes behind the box are a guard with a value of their own, while the box itself is
    // cleared to 0.
    std::vector<uint8_t> box(RESEARCH_TEXT_W * RESEARCH_TEXT_H + 64, 0xEE);
    std::fill(box.begin(), box.begin() + RESEARCH_TEXT_W * RESEARCH_TEXT_H, 0);
    research_draw_description(text.data(), int32_t(text.size()), box.data());
    // 8-row glyphs: lines at 4, 18, ... 116 fit in 134 rows, the ninth (at 116 + 14) does not.
    int last = -1;
    for (int y = 0; y < RESEARCH_TEXT_H; ++y)
        for (int x = 0; x < RESEARCH_TEXT_W; ++x)
            if (box[size_t(y * RESEARCH_TEXT_W + x)] == RESEARCH_TEXT_COLOUR) last = y;
    // A line starting at 116 ends in row 123. The next would start at 130 and reach row 137, past
    // the 134 rows, so it is left out whole and not cut.
    EXPECT_EQ(last, 116 + 7);
    EXPECT_EQ(box[size_t(RESEARCH_TEXT_W * RESEARCH_TEXT_H)], 0xEE) << "nothing past the box";
}

} // namespace
