// The info screen: its list of what is researched, the entry texts cut into lines
// and shown page by page, an upgrade's values behind its text, texts too long for
// the page's tables; and the statistics screen's figures in their places.
#include "campaign/info_screen.h"
#include "campaign/record_source.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "tests/campaign/research_screen_fixture.h"
#include "tests/support/archive_builder.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One research item as the tests write it. data is the number of the unit type or upgrade the item
// stands for: the item with data 4 is hidden or shown by unit_types[4].
struct Item {
    const char* name;
    uint8_t group, kind;
    uint16_t flags, data;
};

// n lines "line 0" .. "line n-1", each ended by CR LF.
std::string numbered_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

// Tests list items with items(), may replace research_entries and write the archives again, then
// either call the text functions directly or start the screen and read its state through
// info_view().
class InfoTest : public researchtest::ResearchScreenTest {
  protected:
    // Entries are named by item number. Item 1's 23 lines just fill a page and item 0's 30 need
    // two, while item 3 has no entry, so it falls back on TECH.INF. A change here has no effect
    // until write_archives() is called.
    std::vector<std::pair<std::string, std::string>> research_entries = {
        {"R000.INF", numbered_lines(30)},           {"R001.INF", numbered_lines(23)},
        {"R002.INF", "Plates set at a slope.\r\n"}, {"R004.INF", ""}, // empty: the general text stands in
        {"TECH.INF", "Nothing is known yet.\r\n"},
    };
    void SetUp() override {
        ResearchScreenTest::SetUp();
        upgrade_count = 0;
        campaign_set_record_source();
        campaign_lists_changed = 0;
        write_archives();
    }
    // The open archive is closed last, so that the next read opens the file just written. Tests
    // that change research_entries rely on this.
    void write_archives() {
        dir.write("DATA/COMMON.FS", tvtest::fs_image({{"X", "x"}}));
        dir.write("DATA/TEXTS.FS", tvtest::fs_image({{"MSG0015", "Waste?"}}));
        dir.write("DATA/RESEARCH.FS",
                  tvtest::fs_image(tvtest::FsFiles(research_entries.begin(), research_entries.end())));
        archive_close_current();
    }
    // An item's place in the list becomes its number, which also picks its entry: the first item
    // reads R000.INF.
    void items(const std::vector<Item>& list) {
        research_count = int32_t(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            set_item(int(i), list[i].name, list[i].group, list[i].kind, list[i].flags, 0, list[i].data);
    }
    // The list row r on the screen, and the row holding item.
    void click_row(int r) { click_list_row(*info_view().box, r); }
    // Headings and empty rows hold no item, so their kind is checked before the item number is
    // read. Returns -1 if the item is not listed. The screen must have been started, because the
    // rows come from its live state.
    int row_of(int item) {
        InfoView v = info_view();
        for (int r = 0; r < v.rows; ++r)
            if (v.items[r].kind == LIST_LINE && info_row_item(v.items[r]) == item) return r;
        return -1;
    }
    void press_next() {
        click(196 + 10, 443 + 10);
        step(20); // the pressed picture runs down
    }
    // Waits like press_next(), so that a following click does not meet a button that is still held
    // down.
    void press_previous() {
        click(285 + 10, 443 + 10);
        step(20);
    }
    // Rows of the page without a line are null and are left out, so the size is the number of
    // lines showing. The texts are copied, so the result stays valid after the page is turned.
    std::vector<std::string> page_lines() {
        InfoView v = info_view();
        std::vector<std::string> out;
        for (const char* l : v.line)
            if (l) out.push_back(l);
        return out;
    }
};

constexpr uint16_t DONE = RESEARCH_DONE;

// A CR or LF ends a line, and an LF directly behind it is swallowed. In "one", CR LF, CR LF, "two"
// the lines start at 0, 5 and 7: the second CR, at 5, ends an empty line. LF LF gives no empty
// line, because the second LF counts as part of the first break.
TEST(InfoLines, LineEndsOfEitherKindSplitAlikeAndAnLfBehindABreakBelongsToIt) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        const char* why;
    };
    const Case cases[] = {
        {"one\r\ntwo\r\nthree", {"one", "two", "three"}, "CR LF"},
        {"one\ntwo\nthree", {"one", "two", "three"}, "lone LF, the same lines"},
        {"one\n\ntwo", {"one", "two"}, "LF LF is one break"},
        {"one\r\n\r\ntwo", {"one", "", "two"}, "two CR LF leave an empty line"},
        {"one\r\rtwo", {"one", "", "two"}, "two CR are two breaks"},
        {"one\rtwo", {"one", "two"}, "a lone CR"},
        {"one\r\n", {"one"}, "nothing behind the last break makes no line"},
        {"\r\none", {"", "one"}, "a break first: an empty first line"},
        {"", {}, "no text, no lines"},
    };
    for (const Case& c : cases) {
        char text[64];
        // Splitting works in place: every line can afterwards be read as a string of its own from
        // its offset. The text therefore has to be a writable copy and not the literal.
        std::snprintf(text, sizeof text, "%s", c.text);
        int32_t offsets[INFO_TEXT_LINES];
        int32_t n = info_split_lines(text, offsets);
        ASSERT_EQ(n, int32_t(c.lines.size())) << c.why;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(std::string(text + offsets[i]), c.lines[size_t(i)]) << c.why;
    }
}

// A page shows 23 lines but moves by 22, so the last line of one page is repeated as the first of
// the next. Next is enabled while lines > top + 23: with 45 lines and top 22 that is 45 > 45, so
// it is off, while 46 lines leave one more page.
TEST(InfoLines, PagesMoveBy22WhileAPageRemainsBelow) {
    struct Case {
        int32_t lines;
        bool next_at_start;
        int32_t top_after_next;
        bool next_after;
    };
    const Case cases[] = {
        {23, false, 0, false}, // one page exactly
        {24, true, 22, false}, {30, true, 22, false}, {45, true, 22, false},
        {46, true, 22, true},  {0, false, 0, false},
    };
    for (const Case& c : cases) {
        InfoPage p{c.lines, 0};
        EXPECT_EQ(info_next_enabled(p), c.next_at_start) << c.lines;
        EXPECT_FALSE(info_previous_enabled(p)) << c.lines;
        // Called even where next is disabled: with 23 lines or none the function itself has to
        // leave top at 0.
        info_page_next(p);
        EXPECT_EQ(p.top, c.top_after_next) << c.lines;
        EXPECT_EQ(info_next_enabled(p), c.next_after) << c.lines;
        info_page_previous(p);
        EXPECT_EQ(p.top, 0) << c.lines;
    }
    // A top of 10 is no multiple of 22, and 10 - 22 would be -12, so the step back has to stop at
    // 0.
    InfoPage p{100, 10};
    info_page_previous(p);
    EXPECT_EQ(p.top, 0) << "previous stops at the first line";
}

TEST_F(InfoTest, OnlyResearchedItemsAreListedAndHiddenFormsOfRacesNot) {
    items({
        {"Drill", 1, RESEARCH_KIND_OTHER, DONE, 0},
        {"Codes", 4, RESEARCH_KIND_OTHER, 0, 0}, // not researched
        {"Kestrel", 2, RESEARCH_KIND_UNIT_TYPE, DONE, 3},
        {"Plating", 3, RESEARCH_KIND_UPGRADE, DONE, 2},
        {"Kestrel aloft", 2, RESEARCH_KIND_UNIT_TYPE, DONE, 4}, // ability 3
        {"Radios", 4, RESEARCH_KIND_SPECIAL, DONE, 0},          // any kind is listed
        {"Sapper ashore", 2, RESEARCH_KIND_UNIT_TYPE, DONE, 5}, // ability 8
        {"Gun limbered", 2, RESEARCH_KIND_UNIT_TYPE, DONE, 6},  // ability 17
        {"Warden", 2, RESEARCH_KIND_UNIT_TYPE, DONE, 7},        // ability 2, the first form
    });
    // These are indexes into unit_types, taken from the items' data, not item numbers. Abilities
    // 3, 8 and 17 hide their items although they are researched; ability 2 does not.
    unit_types[4].ability = 3;
    unit_types[5].ability = 8;
    unit_types[6].ability = 17;
    unit_types[7].ability = 2;
    ListItem rows[INFO_LIST_ROWS];
    int32_t n = info_build_list(rows, INFO_LIST_ROWS);
    // The groups come in the order 1, 4, 3, 2, not by number, and each ends with an empty row.
    // Codes is not researched and leaves no trace.
    const char* want[] = {"Heading 23", "Drill", "",           "Heading 25", "Radios", "", "Heading 26",
                          "Plating",    "",      "Heading 24", "Kestrel",    "Warden", ""};
    // An assertion that stops the test, because the loop below reads as many entries of want as
    // the list has rows.
    ASSERT_EQ(n, int32_t(std::size(want)));
    for (int32_t i = 0; i < n; ++i) EXPECT_STREQ(rows[i].text, want[i]) << i;
    // Row 11 is Warden, the ninth item. The row has to lead back to the item's number, 8, since
    // headings and skipped items make the two differ.
    EXPECT_EQ(info_row_item(rows[11]), 8);
    research_count = 1;
    // With its only item not researched, the group gets neither a heading nor an empty row.
    research_items[0].flags = 0;
    EXPECT_EQ(info_build_list(rows, INFO_LIST_ROWS), 0) << "nothing researched: an empty list";
}

TEST_F(InfoTest, TheListStopsAtItsRoom) {
    items(std::vector<Item>(RESEARCH_MAX, {"Item", 1, RESEARCH_KIND_OTHER, DONE, 0}));
    ListItem rows[12];
    // The array is two rows longer than the room passed on. The fill pattern in row 10 shows
    // whether the builder wrote beyond its limit.
    std::memset(rows, 0x5A, sizeof rows);
    ListItem guard;
    std::memset(&guard, 0x5A, sizeof guard);
    EXPECT_EQ(info_build_list(rows, 10), 10);
    EXPECT_EQ(std::memcmp(&rows[10], &guard, sizeof guard), 0) << "nothing written past the room";
}

TEST_F(InfoTest, ThirtyLinesTurnOnePageAndBackAndTwentyThreeStayOnOne) {
    items({{"Drill", 1, RESEARCH_KIND_OTHER, DONE, 0}, {"Codes", 1, RESEARCH_KIND_OTHER, DONE, 0}});
    info_start_screen(s);
    step();
    InfoView v = info_view();
    EXPECT_EQ(v.item, -1);
    EXPECT_FALSE(v.next_enabled);
    EXPECT_FALSE(v.previous_enabled);
    EXPECT_TRUE(page_lines().empty()) << "the page starts empty";

    // 23 lines is the largest count that fits one page, so next must stay off here and a press on
    // it must change nothing.
    click_row(row_of(1)); // 23 lines
    v = info_view();
    EXPECT_EQ(v.item, 1);
    EXPECT_EQ(v.page.lines, 23);
    EXPECT_FALSE(v.next_enabled);
    press_next();
    EXPECT_EQ(info_view().page.top, 0) << "a disabled next does nothing";

    // Another row is clicked while item 1 is still shown: its text is replaced in one click, and
    // the page starts at the top.
    click_row(row_of(0)); // 30 lines
    v = info_view();
    EXPECT_EQ(v.page.lines, 30);
    EXPECT_TRUE(v.next_enabled);
    EXPECT_FALSE(v.previous_enabled);
    EXPECT_EQ(page_lines().size(), 23u);
    // Top goes from 0 to 22, which leaves 30 - 22 = 8 lines. Next is then off, since 30 is not
    // above 22 + 23.
    press_next();
    v = info_view();
    EXPECT_EQ(v.page.top, 22);
    std::vector<std::string> lines = page_lines();
    ASSERT_EQ(lines.size(), 8u) << "lines 22 to 29";
    EXPECT_EQ(lines.front(), "line 22");
    EXPECT_EQ(lines.back(), "line 29");
    EXPECT_FALSE(v.next_enabled);
    EXPECT_TRUE(v.previous_enabled);
    press_previous();
    v = info_view();
    EXPECT_EQ(v.page.top, 0);
    EXPECT_EQ(page_lines().front(), "line 0");
    EXPECT_FALSE(v.previous_enabled);
    EXPECT_TRUE(v.next_enabled);

    // Clicking the row of the item being shown takes the choice back, so both buttons have to go
    // off with the text.
    click_row(row_of(0)); // the same row again
    v = info_view();
    EXPECT_EQ(v.item, -1);
    EXPECT_EQ(v.page.lines, 0) << "a second click empties the page";
    EXPECT_FALSE(v.next_enabled);
    EXPECT_FALSE(v.previous_enabled);
}

TEST_F(InfoTest, AnItemWithoutItsOwnTextShowsTheGeneralOneOrNothing) {
    items({{"Drill", 1, 4, DONE, 0},
           {"Codes", 1, 4, DONE, 0},
           {"Maps", 1, 4, DONE, 0},
           {"Signals", 1, 4, DONE, 0},
           {"Lamps", 1, 4, DONE, 0}});
    static char text[INFO_TEXT_BYTES];
    // A missing entry and an empty one are treated alike: both bring the general text.
    info_load_text(3, text); // no R003.INF
    EXPECT_STREQ(text, "Nothing is known yet.\r\n");
    info_load_text(4, text); // an empty R004.INF
    EXPECT_STREQ(text, "Nothing is known yet.\r\n");
    // The only entry has 8 characters and no line end, so the returned length counts neither the
    // closing zero nor a break.
    research_entries = {{"R000.INF", "Own text"}};
    write_archives();
    // The buffer still holds the general text from the call above. A load that finds nothing has
    // to empty it, or the old text would be shown for the new item.
    EXPECT_EQ(info_load_text(3, text), 0);
    EXPECT_STREQ(text, "") << "no TECH.INF either";
    EXPECT_EQ(info_load_text(0, text), 8);
    // Numbers below 0 or at the item count have no item, so both give length 0. The valid numbers
    // here are 0 to 4.
    EXPECT_EQ(info_load_text(-1, text), 0);
    EXPECT_EQ(info_load_text(5, text), 0) << "past the items";
}

TEST_F(InfoTest, AnUpgradeShowsItsValuesFromANewLineOrBelowAnEmptyFirstLine) {
    // Engine and Plating stand for the same upgrade, number 1, so the two texts differ only in
    // what comes before the values.
    items({{"Drill", 1, 4, DONE, 0},
           {"Engine", 3, RESEARCH_KIND_UPGRADE, DONE, 1},
           {"Plating", 3, RESEARCH_KIND_UPGRADE, DONE, 1}});
    std::snprintf(upgrades[1].name, sizeof upgrades[1].name, "Strong engine");
    upgrades[1].move = 2;
    upgrades[1].price = 40;
    // The count is 2 because the upgrade used is number 1; number 0 is left as it is.
    upgrade_count = 2;
    research_entries = {{"R001.INF", "More power."}}; // R002: no text, and no TECH.INF
    write_archives();
    static char text[INFO_TEXT_BYTES];
    char values[MESSAGE_TEXT_SIZE] = {};
    ui_popup_upgrade(1, 0, 0, 0, nullptr, nullptr, values);
    // Without this check an empty values text would let the comparison below pass with nothing
    // added to the entry.
    ASSERT_NE(values[0], 0);
    info_load_text(1, text);
    // The entry has no line end of its own, so a CR LF is put between it and the values. This is
    // compared before the split, which changes the text.
    EXPECT_EQ(std::string(text), std::string("More power.\r\n") + values);
    int32_t offsets[INFO_TEXT_LINES];
    int32_t n = info_split_lines(text, offsets);
    ASSERT_GE(n, 2);
    EXPECT_STREQ(text + offsets[0], "More power.");
    EXPECT_STREQ(text + offsets[1], "Strong engine~") << "the values' first line";
    // With no entry and no general text only the break and the values remain, so the first line is
    // empty and the values start on the second, as they do for Engine.
    info_load_text(2, text);
    n = info_split_lines(text, offsets);
    ASSERT_GE(n, 2);
    EXPECT_STREQ(text + offsets[0], "") << "an empty first line";
    EXPECT_STREQ(text + offsets[1], "Strong engine~");
}

TEST_F(InfoTest, TextsPastThePagesRoomAreCutAtItsLimits) {
    std::string many;
    for (int i = 0; i < 500; ++i) many += std::string(58, 'a' + i % 26) + "\r\n"; // 30000 bytes
    ASSERT_EQ(many.size(), 30000u);
    research_entries = {{"R000.INF", many}, {"R001.INF", std::string(30000, 'w')}};
    write_archives();
    items({{"Drill", 1, 4, DONE, 0}, {"Codes", 1, 4, DONE, 0}});
    static char text[INFO_TEXT_BYTES];
    EXPECT_EQ(info_load_text(1, text), INFO_TEXT_BYTES - 1) << "one line, cut to the room";
    int32_t offsets[INFO_TEXT_LINES];
    EXPECT_EQ(info_split_lines(text, offsets), 1);
    EXPECT_EQ(info_load_text(0, text), INFO_TEXT_BYTES - 1);
    EXPECT_EQ(info_split_lines(text, offsets), 334) << "19999 bytes: 333 whole lines of 60 and a part";

    // Replaces 58 bytes by 38 + 2 + 18 = 58, so the size stays the same but each 60 bytes now hold
    // two lines. The 19999 bytes kept would give more than 660 lines, well over the 400 the table
    // holds.
    for (int i = 0; i < 500; ++i)
        many.replace(size_t(i) * 60, 58, std::string(38, 'b') + "\r\n" + std::string(18, 'c'));
    research_entries = {{"R000.INF", many}};
    write_archives();
    info_start_screen(s);
    step();
    click_row(row_of(0));
    InfoView v = info_view();
    EXPECT_EQ(v.page.lines, INFO_TEXT_LINES) << "the lines stop at the table's room";
    // More presses than needed: 18 steps of 22 reach 396, where 400 is no longer above 396 + 23,
    // and the last two do nothing.
    for (int k = 0; k < 20; ++k) press_next();
    v = info_view();
    EXPECT_EQ(v.page.top, 396) << "the last page starts 23 lines before the 400th";
    EXPECT_FALSE(v.next_enabled);
    std::vector<std::string> lines = page_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), std::string(18, 'c'));
}

TEST_F(InfoTest, AFinishedResearchRebuildsTheListAndEmptiesThePage) {
    items({{"Drill", 1, 4, DONE, 0}, {"Codes", 1, RESEARCH_KIND_OTHER, RESEARCH_AVAILABLE, 0}});
    research_items[1].time = 5;
    research_prereqs_loaded = 1;
    research_by_the_turns();
    player_state.research_chosen = 1;
    player_state.research_progress = 0;
    info_start_screen(s);
    step();
    // A heading, Drill and an empty row. Codes is only available, so it is not listed yet.
    EXPECT_EQ(info_view().rows, 3);
    click_row(row_of(0));
    EXPECT_EQ(info_view().item, 0);
    strategic_screen_press_end_turn(s, false);
    step(3);
    // Set back before the assertion, which would leave the test on failure and keep the global
    // changed for the tests after it.
    research_prereqs_loaded = 0;
    ASSERT_TRUE(research_items[1].flags & RESEARCH_DONE);
    InfoView v = info_view();
    EXPECT_EQ(v.rows, 4) << "the finished item is listed";
    // Drill is still listed, yet the choice is dropped: the list was built anew and the page
    // starts empty again.
    EXPECT_EQ(v.item, -1);
    EXPECT_EQ(v.page.lines, 0);
}

// ---- the statistics ----

class StatisticsTest : public InfoTest {
  protected:
    // Rank r needs 100 x r prestige, so a figure on the screen tells which rank's record it was
    // read from.
    void SetUp() override {
        InfoTest::SetUp();
        for (int r = 0; r < RANK_RECORD_COUNT; ++r) {
            std::snprintf(rank_records[r].name, sizeof rank_records[r].name, "Rank %d", r);
            rank_records[r].prestige_needed = uint16_t(100 * r);
        }
    }
};

// The figure in brackets belongs to the rank after the player's: rank 2 shows rank 3's need of
// 300. Rank 8 is the last in the table, so it has no next need and shows a dash, and a higher
// number must not read beyond the records.
TEST_F(StatisticsTest, ThePrestigeShowsTheNextRanksNeedBelowTheLastRank) {
    struct Case {
        uint16_t rank;
        int32_t prestige;
        const char* want;
    };
    const Case cases[] = {{2, 250, " 250 (300)"},
                          {7, 720, " 720 (800)"},
                          {8, 950, " 950 (-)"},
                          {12, 950, " 950 (-)"}}; // a rank past the table
    for (const Case& c : cases) {
        player_state.rank = c.rank;
        player_state.prestige = c.prestige;
        char out[64];
        statistics_format_prestige(out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.rank;
    }
}

// Each counter's figure lies at its place in the page: the player's losses (words
// 3-6, 10-13) in the first column, the enemy's (0-2, 7-9) in the second.
TEST_F(StatisticsTest, EveryCounterIsInItsColumnAndRow) {
    // Every counter gets its own two-digit value, 10 to 23, so two counters that changed places
    // would show.
    for (int w = 0; w < CAMPAIGN_STATISTICS_COUNT; ++w) campaign_statistics[w] = 10 + w;
    player_state.rank = 2;
    std::vector<uint8_t> page(CONTENT_W * CONTENT_H, 0);
    statistics_draw_page(page.data());
    struct Place {
        int word, x, y;
    };
    const Place places[] = {{3, 219, 75},   {4, 219, 101}, {5, 219, 127},  {6, 219, 153},  {0, 356, 75},
                            {1, 356, 101},  {2, 356, 127}, {10, 219, 230}, {11, 219, 256}, {12, 219, 282},
                            {13, 219, 308}, {7, 356, 230}, {8, 356, 256},  {9, 356, 282}};
    // Each figure is drawn again at its expected place by the same text function, then compared
    // pixel by pixel. Only its 127 x 8 box is compared, so headings and other figures on the page
    // do not matter.
    for (const Place& p : places) {
        std::vector<uint8_t> want(CONTENT_W * CONTENT_H, 0);
        char s[16];
        std::snprintf(s, sizeof s, "%d", 10 + p.word);
        uint8_t shadow = text_shadow;
        // The figures are expected without a shadow. The setting is a global, so it is saved first
        // and put back before the comparison, whose assertion may leave the test early.
        text_shadow = TEXT_SHADOW_NONE;
        picture_register_buffer(want.data(), CONTENT_W, CONTENT_H);
        text_draw_centred(s, want.data() + p.y * CONTENT_W + p.x, 127, CONTENT_W, 127);
        // The buffer belongs to this pass of the loop, so it is unregistered before the vector is
        // freed and its address becomes invalid.
        picture_unregister_buffer(want.data());
        text_shadow = shadow;
        for (int y = p.y; y < p.y + 8; ++y)
            for (int x = p.x; x < p.x + 127; ++x)
                ASSERT_EQ(page[size_t(y * CONTENT_W + x)], want[size_t(y * CONTENT_W + x)])
                    << "word " << p.word << " at " << x << "," << y;
    }
    // The second column has three rows: the fourth row there stays empty.
    for (int y : {153, 308})
        for (int x = 356; x < 356 + 127; ++x) EXPECT_EQ(page[size_t(y * CONTENT_W + x)], 0) << x << "," << y;
}

} // namespace
