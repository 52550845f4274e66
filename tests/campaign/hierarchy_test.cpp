// The hierarchy screen: placing units and officers by clicks on the page, the rank
// each command needs, choosing the unit an officer rides, taking them off again,
// the positions' first claim, the page's drawing and what a visit keeps.
#include "campaign/frame.h"
#include "campaign/hierarchy.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/tables.h"
#include "tests/support/archive_builder.h"
#include "tests/support/ui_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds the names of refused actions' messages in the order they came. Some tests compare the
// whole list, so a message too many fails them as well as a wrong one.
std::vector<std::string> shown_messages;
// Goes into the hierarchy_message hook. The number passed with the name is dropped, so no test can
// check it.
void record_message(const char* name, int32_t) {
    shown_messages.push_back(name);
}

// Screen points inside the page's regions.
struct Point {
    int x, y;
};
Point company_line(int c, int line) {
    return {200, (line == 1 ? 51 : 68) + 104 * c + 8};
}
// A battalion's lines repeat every 208 pixels, the height of two companies, so battalion 0 is
// clicked at y = 109, between company 0 (59) and company 1 (163).
Point battalion_line(int b, int line) {
    return {250, (line == 1 ? 101 : 118) + 208 * b + 8};
}
// Each group of four places is followed by a gap of 12 pixels, which i / 4 adds up in whole
// numbers: place 3 is at y = 102, place 4 at 25 + 92 + 12 + 8 = 137.
Point place(int i) {
    return {50, 25 + 23 * i + 12 * (i / 4) + 8};
}

// Tests fill the global records with unit() and officer(), call start() to build h from them, then
// click and check both the records and h.
class HierarchyTest : public uitest::UiTest {
  protected:
    Hierarchy h{};
    void SetUp() override {
        UiTest::SetUp();
        dir.write("DATA/COMMON.FS", tvtest::fs_image({{"X", "x"}}));
        archive_close_current();
        // The units and commanders are globals that outlive a test, so what the last test placed
        // has to be cleared before new records are written.
        campaign_reset_records();
        campaign_reset_selection();
        shown_messages.clear();
        hierarchy_message = record_message;
    }
    void TearDown() override {
        hierarchy_message = nullptr;
        UiTest::TearDown();
    }
    // Writes the record only; h does not know of it until start(). Position -1 means the unit
    // stands on no place. The strength is 10 of 10, so tests of damaged units change it
    // afterwards.
    void unit(int i, const char* name, int position, uint16_t extra = 0) {
        ArmyUnit& u = army_units[i];
        std::snprintf(u.name, sizeof u.name, "%s", name);
        u.flags = uint16_t(ARMY_ACTIVE | extra);
        u.position = int16_t(position);
        u.strength = u.strength_max = 10;
    }
    // A slot of -1 means no command and rides of -1 no unit. Companies have slots from 64 and
    // battalions from 128, so company 2 is slot 66. A busy count above 0 makes the officer refuse
    // changes to the unit he rides.
    void officer(int i, const char* name, int rank, int slot = -1, int rides = -1, int busy = 0) {
        Commander& c = commanders[i];
        std::snprintf(c.name, sizeof c.name, "%s", name);
        c.flags = COMMANDER_EXISTS;
        c.rank = uint16_t(rank);
        c.command_slot = int16_t(slot);
        c.unit = int16_t(rides);
        c.busy_turns = int16_t(busy);
    }
    // Must follow the unit() and officer() calls, and be repeated when a test adds a record later,
    // since the rows are made from the records here.
    void start() {
        hierarchy_build_tables(h);
        hierarchy_build_rows(h);
    }
    // Headings and an empty row share the list with the entries, so an officer's number is not his
    // row and has to be looked up by section.
    void select_officer(int i) {
        hierarchy_select_row(h, hierarchy_row_of(h, HIERARCHY_SECTION_OFFICERS, i));
    }
    void select_unit(int i) { hierarchy_select_row(h, hierarchy_row_of(h, HIERARCHY_SECTION_ARMY, i)); }
    // The result tells whether the page used the click up, not whether anything changed: a refused
    // command returns true too.
    bool left(Point p) { return hierarchy_left_click(h, p.x, p.y); }
    bool right(Point p) { return hierarchy_right_click(h, p.x, p.y); }
    uint8_t flags(int section, int i) { return h.rows[hierarchy_row_of(h, section, i)].flags; }
};

TEST_F(HierarchyTest, EachCommandNeedsItsRankAndARefusalChangesNothing) {
    officer(0, "Venn", 2);
    start();
    select_officer(0);
    EXPECT_TRUE(left(battalion_line(0, 1)));
    EXPECT_EQ(shown_messages, std::vector<std::string>{"MSG0006"});
    EXPECT_EQ(int(commanders[0].command_slot), -1);
    EXPECT_EQ(h.battalions[0], -1);
    EXPECT_TRUE(left({300, 215})); // the regiment
    EXPECT_EQ(shown_messages.back(), "MSG0007");
    // Venn is not selected again here. The two refusals left his row selected, which is why this
    // click can place him.
    EXPECT_TRUE(left(company_line(2, 1)));
    EXPECT_EQ(shown_messages.size(), 2u) << "rank 2 may lead a company";
    EXPECT_EQ(int(commanders[0].command_slot), 66);
    EXPECT_EQ(h.companies[2], 0);
    EXPECT_EQ(flags(HIERARCHY_SECTION_OFFICERS, 0), LIST_DISABLED) << "placed: disabled and deselected";
    // Orme has no row in the list built above, so the list is built again before he can be
    // selected.
    officer(1, "Orme", 0);
    start();
    select_officer(1);
    left(company_line(0, 1));
    EXPECT_EQ(shown_messages.back(), "MSG0005");
}

TEST_F(HierarchyTest, AnOfficerPlacedOnAHeldCommandDisplacesTheOther) {
    // Hawk stands on no place, yet Venn rides it. This lets the test tell the loss of a command
    // from the loss of a unit.
    unit(0, "Hawk", -1);
    officer(0, "Venn", 3, 64, 0);
    officer(1, "Orme", 4);
    start();
    select_officer(1);
    left(company_line(0, 1));
    EXPECT_EQ(int(commanders[1].command_slot), 64);
    EXPECT_EQ(h.companies[0], 1);
    // The displaced officer becomes the selected row, so the next click can give him another
    // command at once.
    EXPECT_EQ(int(commanders[0].command_slot), -1);
    EXPECT_EQ(int(commanders[0].unit), 0) << "he keeps the unit he rides";
    EXPECT_EQ(flags(HIERARCHY_SECTION_OFFICERS, 0), LIST_SELECTED) << "enabled and the selected row";
    EXPECT_EQ(flags(HIERARCHY_SECTION_OFFICERS, 1), LIST_DISABLED);
}

TEST_F(HierarchyTest, UnitsArePutOnPlacesAndTakeTheOldOneOff) {
    unit(0, "Hawk", 0);
    unit(1, "Lynx", -1);
    // Venn leads company 0 and rides Hawk on place 0. Putting Lynx there must therefore undo two
    // links: Hawk's position and Venn's unit.
    officer(0, "Venn", 3, 64, 0);
    start();
    EXPECT_EQ(flags(HIERARCHY_SECTION_ARMY, 0), LIST_DISABLED) << "a unit with a position";
    select_unit(1);
    left(place(0));
    EXPECT_EQ(int(army_units[1].position), 0);
    EXPECT_EQ(int(army_units[0].position), -1);
    EXPECT_EQ(int(commanders[0].unit), -1) << "the unit he rode left the place";
    EXPECT_EQ(h.positions[0], 1);
    EXPECT_EQ(flags(HIERARCHY_SECTION_ARMY, 0), LIST_SELECTED);
    EXPECT_EQ(flags(HIERARCHY_SECTION_ARMY, 1), LIST_DISABLED);
    h.page = 1;
    // Hawk is already the selected row after being displaced. Selecting it again keeps it selected
    // and does not switch it off, as the placing below shows.
    select_unit(0);
    left(place(5));
    EXPECT_EQ(int(army_units[0].position), 21) << "16 x page + place";
    // Placing Hawk used up the selection, so this click has nothing to place and position 16 + 6 =
    // 22 stays free.
    EXPECT_TRUE(left(place(6))) << "a click on a place is used up without a selected row";
    EXPECT_EQ(h.positions[22], -1);
}

TEST_F(HierarchyTest, RightClicksOnTheLinesClearTheSlotOrTheUnitAndABusyOfficerIsRefused) {
    unit(0, "Hawk", 0);
    officer(0, "Venn", 3, 64, 0);
    // Orme rides Hawk too, from company 1, and is busy for 2 turns. Clearing Venn's unit must
    // leave Orme's alone.
    officer(1, "Orme", 3, 65, 0, 2);
    start();
    right(company_line(0, 2));
    EXPECT_EQ(int(commanders[0].unit), -1);
    EXPECT_EQ(int(commanders[0].command_slot), 64) << "line 2: the unit only";
    commanders[0].unit = 0;
    right(company_line(0, 1));
    EXPECT_EQ(int(commanders[0].unit), -1);
    EXPECT_EQ(int(commanders[0].command_slot), -1) << "line 1: the slot and the unit";
    EXPECT_EQ(h.companies[0], -1);
    EXPECT_EQ(flags(HIERARCHY_SECTION_OFFICERS, 0), LIST_SELECTED);
    right(company_line(1, 2));
    EXPECT_EQ(shown_messages, std::vector<std::string>{"MSG0009"});
    EXPECT_EQ(int(commanders[1].unit), 0) << "busy: his unit stays";
    left(company_line(1, 2));
    EXPECT_EQ(shown_messages.size(), 2u);
    EXPECT_EQ(h.selected_slot, -1) << "busy: his unit cannot be chosen";
}

TEST_F(HierarchyTest, ARightClickOnAPlaceTakesItsUnitOffAndItsRiderOff) {
    unit(0, "Hawk", 2);
    unit(1, "Lynx", -1);
    officer(0, "Venn", 3, 128, 0); // rides Hawk from a battalion
    start();
    // Lynx is selected first to show that the unit taken off takes the selection over and does not
    // become a second selected row.
    select_unit(1);
    EXPECT_TRUE(right(place(2)));
    EXPECT_EQ(int(army_units[0].position), -1);
    EXPECT_EQ(h.positions[2], -1);
    EXPECT_EQ(int(commanders[0].unit), -1);
    EXPECT_EQ(int(commanders[0].command_slot), 128) << "he keeps his command";
    EXPECT_EQ(flags(HIERARCHY_SECTION_ARMY, 0), LIST_SELECTED) << "the only selected row";
    EXPECT_EQ(flags(HIERARCHY_SECTION_ARMY, 1), 0);
    EXPECT_TRUE(right(place(3))) << "an empty place is used up too";
    EXPECT_FALSE(right({500, 300})) << "outside the page: the list's";
}

TEST_F(HierarchyTest, OnlyTheMarkedUnitsOfTheSelectedCommandCanBeRidden) {
    unit(0, "Hawk", 0);
    unit(1, "Lynx", 1);
    // A company owns four places in a row, so positions 0 to 3 belong to company 0 and position 4
    // is the first one outside it.
    unit(2, "Wolf", 4); // company 1
    officer(0, "Venn", 3, 64);
    start();
    left(company_line(0, 2));
    EXPECT_EQ(h.selected_slot, 64);
    EXPECT_TRUE(army_units[0].flags & ARMY_UNDER_COMMAND);
    EXPECT_TRUE(army_units[1].flags & ARMY_UNDER_COMMAND);
    EXPECT_FALSE(army_units[2].flags & ARMY_UNDER_COMMAND);
    // While a unit is being chosen the whole list is blocked, headings included, so no row can be
    // selected in the middle of the choice.
    for (int i = 0; i < h.count; ++i) EXPECT_TRUE(h.rows[i].flags & LIST_DISABLED) << i;
    // Neither click is an answer to the choice, so it stays open and Venn still rides nothing.
    left(place(4)); // another company's unit
    left(place(2)); // an empty place
    EXPECT_EQ(h.selected_slot, 64);
    EXPECT_EQ(int(commanders[0].unit), -1);
    // Lynx is marked, so this click completes the choice: Venn rides unit 1, the marks are removed
    // and the rows return to their usual state.
    left(place(1));
    EXPECT_EQ(int(commanders[0].unit), 1);
    EXPECT_EQ(h.selected_slot, -1);
    EXPECT_FALSE(army_units[1].flags & ARMY_UNDER_COMMAND);
    EXPECT_EQ(flags(HIERARCHY_SECTION_ARMY, 1), LIST_DISABLED) << "placed units stay disabled";
    EXPECT_EQ(flags(HIERARCHY_SECTION_OFFICERS, 0), LIST_DISABLED) << "so does an officer with a command";
    // Any right click ends a choice, wherever it is.
    left(company_line(0, 2));
    // The same point returns false when no choice is open. Here the click is used up because it
    // ends one.
    EXPECT_TRUE(right({500, 300}));
    EXPECT_EQ(h.selected_slot, -1);
    EXPECT_EQ(int(commanders[0].unit), 1) << "no unit chosen";
    EXPECT_FALSE(army_units[0].flags & ARMY_UNDER_COMMAND);
    EXPECT_EQ(int(army_units[0].position), 0) << "and nothing else done";
}

TEST_F(HierarchyTest, APositionClaimedTwiceGoesToTheFirstUnit) {
    unit(0, "Hawk", 3);
    unit(1, "Lynx", 3);
    unit(2, "Wolf", 40); // outside the layout
    // A mark left from an earlier choice. The unit loses its position during the build, so the
    // mark has to go with it.
    army_units[1].flags |= ARMY_UNDER_COMMAND;
    start();
    EXPECT_EQ(h.positions[3], 0);
    EXPECT_EQ(int(army_units[1].position), -1);
    EXPECT_EQ(int(army_units[2].position), -1);
    EXPECT_FALSE(army_units[1].flags & ARMY_UNDER_COMMAND);
    EXPECT_EQ(flags(HIERARCHY_SECTION_ARMY, 1), 0) << "it can be placed again";
}

TEST_F(HierarchyTest, TheListHasRoomForAFullArmyAndEveryOfficer) {
    for (int i = 0; i < ARMY_UNIT_COUNT; ++i) unit(i, "Unit", -1);
    for (int i = 0; i < COMMANDER_COUNT; ++i) officer(i, "Officer", 1);
    start();
    // A heading, 48 units, an empty row, a second heading and 14 officers make 65 rows. The units
    // fill rows 1 to 48, which puts the empty row at 49.
    EXPECT_EQ(h.count, 1 + 48 + 1 + 1 + 14);
    EXPECT_EQ(h.rows[49].kind, LIST_EMPTY);
    EXPECT_EQ(h.rows[50].kind, LIST_HEADER);
}

// A company of 4 units with an officer riding one: all its markers are drawn.
class HierarchyPageTest : public HierarchyTest {
  protected:
    // Both buffers start at zero, so any other value found in the page was drawn there.
    std::vector<uint8_t> background = std::vector<uint8_t>(HIERARCHY_PAGE_W * HIERARCHY_PAGE_H, 0);
    std::vector<uint8_t> page = std::vector<uint8_t>(HIERARCHY_PAGE_W * HIERARCHY_PAGE_H, 0);
    // Counts from x0 up to but not including x1.
    int count_in_row(int y, int x0, int x1, uint8_t colour) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += page[size_t(y * HIERARCHY_PAGE_W + x)] == colour;
        return n;
    }
};

TEST_F(HierarchyPageTest, StrengthBarsAreTheirShareOf27Pixels) {
    unit(0, "Hawk", 0);
    unit(1, "Lynx", 1);
    army_units[1].strength = 5;
    unit(2, "Wolf", 2);
    // The share is a division by the maximum, so a maximum of 0 has to end as a bar of no width.
    army_units[2].strength_max = 0; // a damaged record
    start();
    hierarchy_draw_page(h, page.data(), background.data());
    // The bars at (32, r(i) - 1), r(i) = 17 + 23 i.
    EXPECT_EQ(count_in_row(16, 0, 100, 122), 27);
    // 5 x 27 / 10 is 13.5, and whole numbers cut it to 13.
    EXPECT_EQ(count_in_row(39, 0, 100, 122), 13) << "5 x 27 / 10";
    EXPECT_EQ(count_in_row(62, 0, 100, 122), 0);
    EXPECT_EQ(hierarchy_bar_width(10, 10), 27);
    EXPECT_EQ(hierarchy_bar_width(5, 10), 13);
}

TEST_F(HierarchyPageTest, AMarkerThatIsMissingOrBrokenDrawsNothing) {
    for (int q = 0; q < 4; ++q) unit(q, "Unit", q);
    officer(0, "Venn", 3, 64, 0);
    start();
    ASSERT_TRUE(hierarchy_command_active(h, 64));
    // With no marker data at all, the first drawing gives the picture that the broken markers are
    // compared with.
    for (HierarchyMarker& m : h.markers) m = {nullptr, 0, 142, 89};
    hierarchy_draw_page(h, page.data(), background.data());
    const std::vector<uint8_t> without = page;
    const uint8_t garbage[] = {0xFF, 0xFF, 0x00, 0x01, 0x02};
    h.markers[MARKER_COMPANY] = {garbage, int32_t(sizeof garbage), 142, 89};
    // Only 10 pixels for a marker of 150 x 22, which needs 3300. The marker holds a bare pointer
    // into this string, so the string must live until the drawing is done.
    const std::string short_one = tvtest::packed(std::string(10, char(200)));
    h.markers[MARKER_UNIT] = {reinterpret_cast<const uint8_t*>(short_one.data()), int32_t(short_one.size()),
                              150, 22};
    hierarchy_draw_page(h, page.data(), background.data());
    EXPECT_EQ(page, without) << "a broken or short marker draws nothing";
    const std::string whole = tvtest::packed(std::string(142 * 89, char(200)));
    h.markers[MARKER_COMPANY] = {reinterpret_cast<const uint8_t*>(whole.data()), int32_t(whole.size()), 142,
                                 89};
    hierarchy_draw_page(h, page.data(), background.data());
    // (152, 15) is the marker's top left pixel.
    EXPECT_EQ(page[size_t(15 * HIERARCHY_PAGE_W + 152)], 200) << "a sound one is drawn at (152, 15)";
}

TEST_F(HierarchyPageTest, ABusyOfficerCountsForTheMarkersButHisUnitMustBeReady) {
    for (int q = 0; q < 3; ++q) unit(q, "Unit", q);
    army_units[2].flags |= ARMY_IN_REPAIR;
    officer(0, "Venn", 3, 64, 0, 3);
    start();
    EXPECT_TRUE(hierarchy_command_active(h, 64)) << "3 units, 2 ready, a busy officer on a ready unit";
    army_units[1].flags |= ARMY_IN_WORKSHOP;
    EXPECT_FALSE(hierarchy_command_active(h, 64)) << "only 1 unit ready";
    // Unit 1 is made ready again, so that the next check fails through the officer's own unit and
    // not through the count.
    army_units[1].flags &= uint16_t(~ARMY_IN_WORKSHOP);
    commanders[0].unit = 2;
    EXPECT_FALSE(hierarchy_command_active(h, 64)) << "he rides a busy unit";
}

// The screen run with scripted input: the page button, then F2 to leave; a second
// visit starts on the page and with the command the first left.
TEST_F(HierarchyTest, ThePageAndTheSelectedCommandLastFromOneVisitToTheNext) {
    unit(0, "Hawk", 16);
    // A page shows four companies, so company 4, slot 64 + 4 = 68, is the top one on page 1.
    officer(0, "Venn", 3, 68); // company 4, on page 1
    uitest::click_at(20, true, 323 + 35, 440 + 14);
    // This has to come after the page button: on page 0 the same point is company 0, which has no
    // officer.
    uitest::click_at(60, true, company_line(0, 2).x, company_line(0, 2).y);
    uitest::key_at(100, {0, 0x3C});
    pointer_x = 323 + 35;
    pointer_y = 440 + 14;
    EXPECT_EQ(hierarchy_run_screen(), 1);
    EXPECT_EQ(campaign_selection[4], 1);
    EXPECT_EQ(campaign_selection[5], 68);
    // The second visit gets no clicks, only the key to leave, so the page and the slot it ends
    // with can only come from campaign_selection.
    uitest::key_at(160, {0, 0x3C});
    EXPECT_EQ(hierarchy_run_screen(), 1);
    EXPECT_EQ(hierarchy_state().page, 1);
    EXPECT_EQ(hierarchy_state().selected_slot, 68);
    EXPECT_TRUE(army_units[0].flags & ARMY_UNDER_COMMAND) << "its units marked again";
}

} // namespace
