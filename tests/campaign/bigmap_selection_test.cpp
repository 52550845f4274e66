// The big map's list: its rows, what a choice of units makes of the commands, the
// command toggle, and the promotions announced when the map opens.
#include "campaign/bigmap_selection.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test starts from zeroed global tables, places units and officers with unit() and officer(),
// and then calls build(), which turns those tables into rows. Selections are made on the rows
// afterwards, and propagate() carries them into icons and into commander and unit flags. Calling
// build() again writes the rows anew, so choices belong after it.
struct ListFixture : ::testing::Test {
    ListItem rows[BIGMAP_LIST_ROWS];
    int32_t count = 0;
    void SetUp() override {
        std::memset(army_units, 0, sizeof army_units);
        std::memset(commanders, 0, sizeof commanders);
        std::memset(rank_records, 0, sizeof rank_records);
        std::memset(&player_state, 0, sizeof player_state);
        // Zero is a real position, the first place of the first company, so after the memset each
        // unit would stand there. -1 means no place in a command.
        for (ArmyUnit& u : army_units) u.position = -1;
        std::strcpy(other_texts[OTHER_OFFICER_HEADING], "Officers");
        std::strcpy(other_texts[OTHER_ALL_ROW], "All");
        std::strcpy(other_texts[OTHER_NONE_ROW], "None");
        std::strcpy(other_texts[OTHER_ARMY_HEADING], "Army");
        for (int r = 0; r < RANK_RECORD_COUNT; ++r) std::snprintf(rank_records[r].short_name, 10, "R%d", r);
    }
    // Fills the name, flags and position and leaves the other fields as SetUp() zeroed them. A
    // busy unit carries ARMY_IN_WORKSHOP, which build() finds through ARMY_BUSY_MASK and so leaves
    // its row disabled.
    int unit(int index, int position, bool busy = false) {
        ArmyUnit& u = army_units[index];
        std::snprintf(u.name, sizeof u.name, "Unit %d", index);
        u.flags = uint16_t(ARMY_ACTIVE | (busy ? ARMY_IN_WORKSHOP : 0));
        u.position = int16_t(position);
        return index;
    }
    // The slot is the command the officer holds and rides is the index of the unit he travels
    // with; -1 stands for none in either. The flags are assigned whole, which also drops
    // COMMANDER_ACTIVE.
    void officer(int index, int slot, int rides) {
        Commander& o = commanders[index];
        std::snprintf(o.name, sizeof o.name, "Officer %d", index);
        o.flags = COMMANDER_EXISTS;
        o.command_slot = int16_t(slot);
        o.unit = int16_t(rides);
    }
    // The rows as the screen lays them out: groups count the headings above, and the
    // units that may go are enabled.
    void build() {
        count = bigmap_build_rows(rows);
        int16_t headings = 0;
        for (int i = 0; i < count; ++i) {
            if (rows[i].kind == LIST_HEADER) ++headings;
            // The count goes up before it is stored, so a heading belongs to its own group:
            // "Officers" and the rows below it get 1, "Army" and its units get 2.
            rows[i].group = headings;
            // Officer rows carry officer numbers or the All and None values, which must not index
            // army_units. The group test below comes first in its condition and stops that lookup
            // for them.
            int32_t v = bigmap_row_value(rows[i]);
            if (rows[i].kind == LIST_LINE &&
                (headings == BIGMAP_OFFICER_GROUP || !(army_units[v].flags & ARMY_BUSY_MASK)))
                rows[i].flags = 0;
        }
    }
    // Officers and units are both numbered from 0, so the value alone is ambiguous and the group
    // has to match too. choose() uses the result as an index, so the unit must be listed.
    int army_row(int u) {
        for (int i = 0; i < count; ++i)
            if (rows[i].group == BIGMAP_ARMY_GROUP && rows[i].kind == LIST_LINE &&
                bigmap_row_value(rows[i]) == u)
                return i;
        return -1;
    }
    int officer_row(int o) {
        for (int i = 0; i < count; ++i)
            if (rows[i].group == BIGMAP_OFFICER_GROUP && rows[i].kind == LIST_LINE &&
                bigmap_row_value(rows[i]) == o)
                return i;
        return -1;
    }
    // Changes the one bit and keeps LIST_DISABLED, so even a busy unit can be marked as chosen.
    // Nothing else follows from it until propagate() runs.
    void choose(int u, bool on = true) {
        ListItem& r = rows[army_row(u)];
        r.flags = uint8_t(on ? r.flags | LIST_SELECTED : r.flags & ~LIST_SELECTED);
    }
    bool chosen_row(int i) const { return (rows[i].flags & LIST_SELECTED) != 0; }
    void propagate() { bigmap_propagate_selection(rows, count, BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP); }
};

using BigmapList = ListFixture;

TEST_F(BigmapList, FourteenOfficersAndFortyEightUnitsFitByCommandSlot) {
    // Indexed by officer, deliberately out of slot order and with 64 given twice, so both the
    // sorting and the order among equals show.
    const int slots[COMMANDER_COUNT] = {256, 64, 128, 65, 64, 257, 66, 67, 68, 69, 70, 71, 129, 130};
    for (int u = 0; u < ARMY_UNIT_COUNT; ++u) unit(u, -1);
    for (int o = 0; o < COMMANDER_COUNT; ++o) officer(o, slots[o], o);
    commanders[3].rank = 2;
    build();
    // Three rows for the heading, All and None, 14 officers, an empty row, the army heading and 48
    // units make 67. The last index is 66, and unit 47 is found there because 19 + 47 = 66.
    ASSERT_EQ(count, 3 + 14 + 1 + 1 + 48);
    EXPECT_EQ(std::string(rows[0].text), "Officers");
    EXPECT_EQ(bigmap_row_value(rows[1]), BIGMAP_ROW_ALL);
    EXPECT_EQ(bigmap_row_value(rows[2]), BIGMAP_ROW_NONE);
    // Slot 64 twice (officers 1 and 4, in officer order), 65, 66-71, 128, 129, 130, 256, 257.
    const int order[COMMANDER_COUNT] = {1, 4, 3, 6, 7, 8, 9, 10, 11, 2, 12, 13, 0, 5};
    for (int k = 0; k < COMMANDER_COUNT; ++k) EXPECT_EQ(bigmap_row_value(rows[3 + k]), order[k]) << k;
    EXPECT_EQ(std::string(rows[5].text), "R2 Officer 3");
    EXPECT_EQ(rows[17].kind, LIST_EMPTY);
    EXPECT_EQ(std::string(rows[18].text), "Army");
    EXPECT_EQ(std::string(rows[66].text), "Unit 47");
    // build() has already cleared flags in rows, so the state that bigmap_build_rows() leaves has
    // to be read from a second, untouched list.
    ListItem fresh[BIGMAP_LIST_ROWS];
    int32_t n = bigmap_build_rows(fresh);
    for (int i = 0; i < n; ++i)
        EXPECT_NE(fresh[i].flags & LIST_DISABLED, 0) << "row " << i << " starts disabled";
}

TEST_F(BigmapList, OfficersWithoutACommandOrAUnitAreNotListed) {
    unit(0, 0);
    officer(0, -1, 0);
    officer(1, 64, -1);
    officer(2, 64, 0);
    build();
    EXPECT_EQ(officer_row(0), -1);
    EXPECT_EQ(officer_row(1), -1);
    // Row 3 is the first after the heading, All and None, so the two officers left out take up no
    // rows.
    EXPECT_EQ(officer_row(2), 3);
}

TEST_F(BigmapList, ACompanyWithTwoChosenReadyUnitsAndItsOfficerOnOneIsActive) {
    // Positions 0 to 2 lie in the company of slot 64, whose officer rides unit 0. Two chosen units
    // of the three are enough, his own among them.
    unit(0, 0);
    unit(1, 1);
    unit(2, 2);
    officer(0, 64, 0);
    build();
    choose(0);
    choose(1);
    propagate();
    EXPECT_NE(commanders[0].flags & COMMANDER_ACTIVE, 0);
    EXPECT_EQ(rows[army_row(0)].icon, BIGMAP_ICON_COMPANY);
    EXPECT_EQ(rows[army_row(1)].icon, BIGMAP_ICON_COMPANY);
    EXPECT_EQ(rows[army_row(2)].icon, -1) << "not chosen";
    EXPECT_NE(army_units[0].flags & ARMY_IN_ACTIVE_COMPANY, 0);
    EXPECT_EQ(army_units[2].flags & ARMY_IN_ACTIVE_COMPANY, 0);
    EXPECT_TRUE(chosen_row(officer_row(0))) << "he rides a chosen unit";

    // Unit 0 and its officer stay chosen, but one unit of three is too few. The second pass must
    // take back the icons and flags set by the first, not just add new ones.
    choose(1, false); // 1 of 3 chosen
    propagate();
    EXPECT_EQ(commanders[0].flags & COMMANDER_ACTIVE, 0);
    for (int u = 0; u < 3; ++u) EXPECT_EQ(rows[army_row(u)].icon, -1) << u;
    EXPECT_EQ(army_units[0].flags & ARMY_IN_ACTIVE_COMPANY, 0);
}

TEST_F(BigmapList, BusyChosenUnitsDoNotMakeACommand) {
    unit(0, 0);
    unit(1, 1, true);
    unit(2, 2, true);
    officer(0, 64, 0);
    build();
    // All three rows are selected, but two units are busy, so one ready unit counts. Selecting a
    // row is therefore not the same as having the unit ready for its command.
    for (int u = 0; u < 3; ++u) choose(u);
    propagate();
    EXPECT_EQ(commanders[0].flags & COMMANDER_ACTIVE, 0);
}

TEST_F(BigmapList, AWholeBattalionChosenShowsTheBattalionIcon) {
    for (int q = 0; q < 8; ++q) unit(q, q);
    // Slots 64 and 65 are the two companies and 128 is the battalion over them. Each officer rides
    // a unit of his own command, on units 0, 4 and 1.
    officer(0, 64, 0);
    officer(1, 65, 4);
    officer(2, 128, 1);
    build();
    for (int q = 0; q < 8; ++q) choose(q);
    propagate();
    for (int o = 0; o < 3; ++o) EXPECT_NE(commanders[o].flags & COMMANDER_ACTIVE, 0) << o;
    // The company commanders are active as well, but the battalion icon takes precedence over the
    // company icon on all eight rows.
    for (int q = 0; q < 8; ++q) EXPECT_EQ(rows[army_row(q)].icon, BIGMAP_ICON_BATTALION) << q;
}

TEST_F(BigmapList, AnOfficersRowFollowsHisUnit) {
    unit(0, 0);
    unit(5, 20);
    officer(3, 64, 5);
    build();
    // An officer's selection is derived from the unit he rides. A mark set on his row directly
    // does not survive propagate() while unit 5 is not chosen.
    rows[officer_row(3)].flags |= LIST_SELECTED; // clicked on, but his unit stays home
    propagate();
    EXPECT_FALSE(chosen_row(officer_row(3)));
    choose(5);
    propagate();
    EXPECT_TRUE(chosen_row(officer_row(3)));
    choose(5, false);
    propagate();
    EXPECT_FALSE(chosen_row(officer_row(3)));
}

TEST_F(BigmapList, TheOfficerToggleChoosesTheCommandThenNone) {
    unit(0, 0);
    unit(1, 1);
    unit(2, 2, true); // busy: its row is disabled
    unit(3, 4);       // another company
    officer(0, 64, 0);
    build();
    rows[army_row(2)].flags |= LIST_SELECTED; // a disabled row is cleared by the toggle
    EXPECT_EQ(bigmap_select_command_group(rows, 0, count, BIGMAP_ARMY_GROUP), 1);
    EXPECT_TRUE(chosen_row(army_row(0)));
    EXPECT_TRUE(chosen_row(army_row(1)));
    EXPECT_FALSE(chosen_row(army_row(2)));
    EXPECT_FALSE(chosen_row(army_row(3)));
    // Units 0 and 1 are already chosen, so this call clears them and returns 0. The busy unit 2
    // must not count as still missing, or the toggle would choose the command again instead of
    // clearing it.
    EXPECT_EQ(bigmap_select_command_group(rows, 0, count, BIGMAP_ARMY_GROUP), 0);
    for (int u = 0; u < 4; ++u) EXPECT_FALSE(chosen_row(army_row(u))) << u;
    // Without a command slot there are no units to choose, so the call returns 0 and the rows stay
    // unchosen.
    commanders[0].command_slot = -1;
    EXPECT_EQ(bigmap_select_command_group(rows, 0, count, BIGMAP_ARMY_GROUP), 0);
    for (int u = 0; u < 4; ++u) EXPECT_FALSE(chosen_row(army_row(u))) << u;
}

TEST_F(BigmapList, ADragDownAndBackUpLeavesTheRowsBetween) {
    for (int u = 0; u < 20; ++u) unit(u, -1);
    build();
    // The army heading is row 4 (no officers): unit u is row 5 + u.
    ASSERT_EQ(army_row(0), 5);
    rows[10].flags |= LIST_SELECTED; // the click that starts the drag
    // The drag is under way, starts at row 10 and has not yet reached another row.
    BigmapDrag drag{true, 10, BIGMAP_DRAG_NONE};
    EXPECT_TRUE(bigmap_drag_to(rows, count, &drag, 14, BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP));
    for (int i = 10; i <= 14; ++i) EXPECT_TRUE(chosen_row(i)) << i;
    // Going back from 14 to 12 clears 14, 13 and also 12, the row returned to. Rows 10 and 11 stay
    // chosen.
    EXPECT_TRUE(bigmap_drag_to(rows, count, &drag, 12, BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP));
    for (int i = 5; i < count; ++i) EXPECT_EQ(chosen_row(i), i == 10 || i == 11) << i;
    // The pointer is still on row 12, so nothing changes and the result is false.
    EXPECT_FALSE(bigmap_drag_to(rows, count, &drag, 12, BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP));
    EXPECT_FALSE(bigmap_drag_to(rows, count, &drag, 1, BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP))
        << "the officer section counts as no row";
}

TEST_F(BigmapList, ADragSkipsDisabledRows) {
    for (int u = 0; u < 6; ++u) unit(u, -1, u == 2);
    build();
    BigmapDrag drag{true, army_row(0), BIGMAP_DRAG_NONE};
    bigmap_drag_to(rows, count, &drag, army_row(4), BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP);
    // Unit 2 is busy and its row disabled, so the drag passes over it and still chooses units 3
    // and 4. The starting row is left out of the check because no click has chosen it here.
    for (int u = 1; u <= 4; ++u) EXPECT_EQ(chosen_row(army_row(u)), u != 2) << u;
}

TEST_F(BigmapList, ThePlayerRisesOverEveryThresholdReachedAndNeverFalls) {
    const int needed[RANK_RECORD_COUNT] = {0, 100, 250, 500, 800, 1200, 1700, 2300, 3000};
    for (int r = 0; r < RANK_RECORD_COUNT; ++r) rank_records[r].prestige_needed = uint16_t(needed[r]);
    struct Case {
        int rank, prestige, want_rank, want_result;
    };
    // 550 passes both 250 and 500, so rank 1 rises to 3 in one call, yet the result is 1: it tells
    // whether there was a promotion, not how many ranks. 249 is one short of 250, while exactly
    // 800 is enough for rank 4. Negative prestige leaves rank 3 alone, and rank 8 is the last.
    const Case cases[] = {
        {1, 300, 2, 1},  {1, 550, 3, 1},  {1, 249, 1, 0}, {3, -50, 3, 0},
        {0, 5000, 8, 1}, {8, 9999, 8, 0}, {2, 800, 4, 1},
    };
    for (const Case& c : cases) {
        player_state.rank = uint16_t(c.rank);
        player_state.prestige = c.prestige;
        EXPECT_EQ(campaign_promote_player(), c.want_result) << c.rank << " with " << c.prestige;
        EXPECT_EQ(player_state.rank, c.want_rank) << c.rank << " with " << c.prestige;
    }
}

TEST_F(BigmapList, OfficersRiseToOneRankBelowThePlayerAndNeverFall) {
    const int needed[RANK_RECORD_COUNT] = {0, 10, 30, 60, 100, 150, 210, 280, 360};
    for (int r = 0; r < RANK_RECORD_COUNT; ++r) rank_records[r].officer_experience = uint16_t(needed[r]);
    player_state.rank = 4; // officers reach rank 3 at most
    struct Row {
        int rank, experience, want;
    };
    // 35 covers 10 and 30 but not 60, giving rank 2. 500 would cover every threshold, but the
    // limit stops that officer at 3. The one at rank 5 is already above the limit and keeps his
    // rank, as does the one at rank 2 whose 20 is below the 30 for it. 9 misses the first step by
    // one.
    const Row officers[] = {{0, 35, 2}, {1, 500, 3}, {5, 500, 5}, {2, 20, 2}, {0, 9, 0}};
    for (int i = 0; i < 5; ++i) {
        // These officers have neither a command nor a unit; promotion does not depend on either.
        officer(i, -1, -1);
        commanders[i].rank = uint16_t(officers[i].rank);
        commanders[i].experience = uint16_t(officers[i].experience);
    }
    commanders[6].experience = 500; // no officer: left alone
    uint8_t promoted[COMMANDER_COUNT] = {};
    // The result is the number of officers promoted, and the array receives their indices in
    // ascending order, here 0 and 1.
    ASSERT_EQ(campaign_promote_officers(promoted), 2);
    EXPECT_EQ(promoted[0], 0);
    EXPECT_EQ(promoted[1], 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(commanders[i].rank, officers[i].want) << "officer " << i;
    EXPECT_EQ(commanders[6].rank, 0);
}

} // namespace
