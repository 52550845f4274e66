// The buy screen: its sections, focusing a type or an offer, the price against
// the money, buying up to 32 active units, hiring within the rank's allowance, and
// what a completed turn does to a focused offer.
#include "campaign/buy_screen.h"
#include "platform/rng.h"
#include "tests/campaign/army_screen_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// These are indices into the unit type tables. The list texts use the same numbers, so TANK is the
// row "T3" and FREE_TYPE the row "T12"; a changed value has to be changed in those strings too.
enum : int {
    RIFLES = 0,
    MILITIA_MORTAR = 8,
    TANK = 3,
    JACKAL = 17,
    MARKSMEN = 35,
    CAPTURED = 73,
    GUN = 6,
    LORRY = 14,
    MAST = 51,
    PLANE = 10,
    CIVILIANS = 60,
    FREE_TYPE = 12,
};

// Prepares a small catalogue, the ranks and the global screen state without opening the real
// screen. A test adds offers or units, calls build(), focuses a row with click() and buys with
// buy_press(). It then checks the records, the row marks and single pixels of the drawn panels.
struct BuyFixture : armytest::ArmyScreenTest {
    // A reference to the global screen, not a copy, so the state is shared between tests and
    // SetUp() has to reset it.
    BuyScreen& s = buy_screen;

    void SetUp() override {
        UiTest::SetUp();
        reset_records(9);
        std::memset(rank_records, 0, sizeof rank_records);
        // The group number is not the place in the list: the sections appear as groups 0, 1, 3, 4,
        // 2, 5, 6, so the mast of group 2 comes after the lorry of group 4.
        group(0, {RIFLES, MILITIA_MORTAR, MARKSMEN});
        group(1, {TANK, JACKAL, CAPTURED, MARKSMEN});
        group(2, {MAST});
        group(3, {GUN});
        group(4, {LORRY});
        group(5, {PLANE});
        group(6, {CIVILIANS, FREE_TYPE});
        for (int t : {RIFLES, MILITIA_MORTAR, TANK, JACKAL, CAPTURED, MARKSMEN, GUN, LORRY, MAST, PLANE,
                      CIVILIANS, FREE_TYPE})
            unit_type_availability[t] = UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE;
        unit_type_availability[JACKAL] = UNIT_TYPE_OWNED; // not available: not offered
        // Types 3 and 0 are given prices here. Type 12 gets none, and the test of a type without
        // price depends on that.
        price(0, TANK, 150);
        price(1, RIFLES, 40);
        std::strcpy(other_texts[28], "Officers");
        for (int r = 0; r < RANK_RECORD_COUNT; ++r) {
            std::snprintf(rank_records[r].short_name, sizeof rank_records[r].short_name, "R%d", r);
            // The thresholds run 0, 100, 400, 900 up to 6400 at rank 8, so the gap to the next
            // rank differs from rank to rank and a wrong rank shows in the experience.
            rank_records[r].officer_experience = uint16_t(100 * r * r);
            rank_records[r].officers_allowed = 14;
        }
        // Rank 2 selects rank_records[2], the record whose allowance the hiring test changes.
        player_state.rank = 2;
        player_state.money = 1000;

        s = BuyScreen{};
        uint8_t* free = pictures.data();
        side_list_load(s.list, s.rows, BUY_LIST_ROWS, "SB_BG04.LZ", 0, free);
        // The overview picture, the page and the cover lie one after another in the same buffer.
        // The pointer must move past each before the next is placed, or drawing one would
        // overwrite another.
        s.overview_picture = free;
        free += ARMY_PANEL_W * ARMY_PANEL_H;
        s.page = free;
        free += ARMY_PANEL_W * ARMY_PANEL_H;
        s.cover = free;
        // A single colour, 9, makes the cover recognisable when a test reads a pixel back from the
        // screen.
        std::memset(s.cover, 9, 132 * 16);
        s.buy = ButtonRecord{0, 83, 4, 70, 28, BUTTON_DISABLED, 0, 46};
    }
    // Three turns left make the slot a live offer; 0 marks it as free. Calling this again for the
    // same slot replaces the offer there.
    void offer(int slot, int rank, int cost, const char* name) {
        OfficerOffer& o = officer_offers[slot];
        o.turns_left = 3;
        o.rank = uint16_t(rank);
        o.price = uint16_t(cost);
        std::snprintf(o.name, sizeof o.name, "%s", name);
    }
    // The rows must exist before buy_mark_affordable() can enable or disable them, so it comes
    // last.
    void build() {
        buy_build_list(s, 1);
        buy_rebuild_army_lists(s);
        buy_mark_affordable(s);
    }
    void active_units(int n, uint16_t flags = ARMY_ACTIVE) {
        for (int i = 0; i < n; ++i) {
            army_units[i].flags = flags;
            army_units[i].type = TANK;
        }
    }
    // This name hides the base class version, so the base one has to be called by its full name;
    // listed() does the same.
    int row_of(const char* text) { return ArmyScreenTest::row_of(s.rows, s.row_count, text); }
    // A left click on row r, as the list box takes it.
    void click(const char* text) {
        // A second click on the focused row takes the focus away again. The failed ASSERT on a
        // missing row leaves this helper but not the test that called it.
        int r = row_of(text);
        ASSERT_GE(r, 0) << text;
        int32_t row = -1;
        // Rows are 8 pixels high and start at y 6; the extra 2 puts the point inside the row. With
        // the list unscrolled, row 5 is hit at 6 + 40 + 2 = 48.
        ASSERT_EQ(list_hit_test(&s.list.box, 20, 6 + (r - s.list.box.first_row) * 8 + 2, &row), LIST_HIT_ROW);
        buy_focus_row(s, row);
    }
    std::string listed() { return ArmyScreenTest::listed(s.rows, s.row_count); }
    bool disabled() const { return s.buy.flags & BUTTON_DISABLED; }
};

TEST_F(BuyFixture, SectionsFollowInTheirOrderWithoutTheSkippedTypesThenTheOffers) {
    // Slot 4 is filled before slot 1, yet Bo of slot 1 is expected first, so the order of filling
    // does not matter.
    offer(4, 1, 12, "Ada");
    offer(1, 3, 20, "Bo");
    build();
    // 8 is not offered among the infantry, 73 and 35 not among the tanks (35 is
    // among the infantry); 17 is not available.
    EXPECT_EQ(listed(), "B16 T0+ T35+ _ B17 T3+ _ B18 T6+ _ B21 T14+ _ B19 T51+ _ B20 T10+ _ B22 T60+ T12+ _ "
                        "Officers R3 Bo+ R1 Ada+ ");
}

TEST_F(BuyFixture, ThePriceLinesShowWhetherTheMoneyCoversIt) {
    build();
    struct Case {
        int32_t money;
        uint8_t colour;
        bool enabled;
    };
    // Exactly 150 is enough, 149 is one short and a debt must not pass either. Colour 127 marks a
    // price that is covered and 125 one that is not.
    const Case cases[] = {{150, 127, true}, {149, 125, false}, {-20, 125, false}};
    for (const Case& c : cases) {
        player_state.money = c.money;
        // The row may still be selected from the pass before, in which case the first click merely
        // deselects it and the check below clicks once more.
        s.focused_type = -1;
        click("T3");
        if (!(s.rows[row_of("T3")].flags & LIST_SELECTED)) click("T3"); // focused again
        EXPECT_EQ(s.price, 150);
        EXPECT_EQ(!disabled(), c.enabled) << c.money;
        EXPECT_EQ(shown(412 + 10, 434 + 4), c.colour) << "the time line, money " << c.money;
        EXPECT_EQ(shown(412 + 10, 434 + 20), c.colour) << "the price line, money " << c.money;
        // The press is also made while the button is disabled, and then it must leave the money as
        // it was.
        buy_press(s);
        EXPECT_EQ(int32_t(player_state.money), c.enabled ? 0 : c.money) << c.money;
    }
    // Deselecting shows "-" in both lines and disables the button.
    player_state.money = 500;
    click("T3");
    if (s.focused_type >= 0) click("T3");
    EXPECT_EQ(s.focused_type, -1);
    EXPECT_TRUE(disabled());
    // The dash is drawn in the same colour, 125, as a price the money does not cover.
    EXPECT_EQ(shown(412 + 10, 434 + 4), 125);
}

TEST_F(BuyFixture, ATypeWithoutPriceCanBeFocusedButNotBought) {
    build();
    click("T12");
    EXPECT_EQ(s.focused_type, FREE_TYPE);
    // A price of 0 means the type cannot be bought, not that it is free: the button stays disabled
    // despite the 1000 in hand.
    EXPECT_EQ(s.price, 0);
    EXPECT_TRUE(disabled());
    buy_press(s);
    for (const ArmyUnit& u : army_units) EXPECT_EQ(u.flags, 0);
    EXPECT_EQ(int32_t(player_state.money), 1000);
}

TEST_F(BuyFixture, ABoughtUnitJoinsInTheWorkshopAtFullStrength) {
    build();
    // A granted unit occupies its record although it is not active, so the purchase has to go to
    // record 1. That one is free by its flags but still holds old values, which must not show in
    // the new unit.
    army_units[0].flags = ARMY_EVENT_GRANTED;
    army_units[1].flags = 0;
    std::strcpy(army_units[1].name, "Old");
    army_units[1].position = 7;
    army_units[1].upgrades[0] = 3;
    army_units[1].pending_type = 4;
    click("T3");
    buy_press(s);
    const ArmyUnit& u = army_units[1];
    // The whole word is compared, so a missing or an extra flag fails the test.
    EXPECT_EQ(u.flags, 0x0209);
    EXPECT_EQ(u.type, TANK);
    EXPECT_STREQ(u.name, "T3");
    EXPECT_EQ(u.after_battle, 2);
    EXPECT_EQ(int32_t(u.experience), 0);
    EXPECT_EQ(u.position, -1);
    EXPECT_EQ(u.rank, 0);
    EXPECT_EQ(u.strength, 9);
    EXPECT_EQ(u.strength_max, 9);
    EXPECT_EQ(u.upgrades[0], 0);
    EXPECT_EQ(u.pending_type, 0);
    EXPECT_EQ(int32_t(player_state.money), 850);
    EXPECT_EQ(s.active_count, 1) << "the granted unit is not in the overview";
}

TEST_F(BuyFixture, TheThirtySecondUnitDropsTheFocusAndGrantedUnitsDoNotCount) {
    // Records 0 to 39 are taken, but 30 units count towards the limit of 32. The two purchases
    // therefore land in records 40 and 41 and bring the count to 31 and then 32.
    active_units(30);
    for (int i = 30; i < 40; ++i) army_units[i].flags = ARMY_EVENT_GRANTED;
    build();
    click("T0");
    buy_press(s);
    EXPECT_EQ(s.focused_type, RIFLES) << "31 active: the focus is kept";
    buy_press(s);
    EXPECT_EQ(army_units[40].flags, 0x0209);
    EXPECT_EQ(army_units[41].flags, 0x0209) << "a second press bought again";
    EXPECT_EQ(int32_t(player_state.money), 1000 - 2 * 40);
    EXPECT_EQ(s.focused_type, -1);
    EXPECT_EQ(s.price, 0);
    EXPECT_TRUE(disabled());
    EXPECT_EQ(shown(412 + 10, 434 + 4), 125) << "the price panel shows -";
    EXPECT_NE(listed().find("T0- T35-"), std::string::npos) << listed();
    // With the limit reached and the focus gone, a third press finds nothing to buy and leaves
    // record 42 empty.
    buy_press(s);
    EXPECT_EQ(army_units[42].flags, 0);
}

TEST_F(BuyFixture, AHiredOfficerTakesTheOffersRankAndAPinnedShareOfTheGap) {
    struct Case {
        int offer_rank, rank;
        uint32_t bound; // a quarter of the gap to the next rank
    };
    // Thresholds 100 r^2: rank 1 gives 100 + below (400 - 100) / 4; rank 8 has no next.
    const Case cases[] = {{1, 1, 75}, {0, 1, 75}, {3, 3, 175}, {8, 8, 0}};
    for (const Case& c : cases) {
        // Earlier hires are wiped in each pass and commander 0 is occupied, so the new officer is
        // always found in record 1.
        std::memset(commanders, 0, sizeof commanders);
        commanders[0].flags = COMMANDER_EXISTS;
        offer(2, c.offer_rank, 30, "Cora Lint");
        build();
        click(("R" + std::to_string(c.offer_rank) + " Cora Lint").c_str());
        EXPECT_EQ(s.focused_offer, 2);
        // The expected draw is taken first and the generator then set back, so buy_press() meets
        // the same number. Comparing the state afterwards also reveals an additional draw.
        rng_set_state(12345);
        uint32_t draw = rng_below(c.bound);
        uint32_t after = rng_get_state();
        rng_set_state(12345);
        player_state.money = 100;
        buy_press(s);
        const Commander& o = commanders[1];
        EXPECT_EQ(o.flags, COMMANDER_EXISTS) << c.offer_rank;
        EXPECT_EQ(o.rank, c.rank) << c.offer_rank;
        EXPECT_EQ(o.experience, 100 * c.rank * c.rank + int(draw)) << c.offer_rank;
        // With a bound of 0 the limit becomes 1, so at rank 8 nothing may be added to the
        // threshold.
        EXPECT_LT(o.experience - 100 * c.rank * c.rank, int(c.bound == 0 ? 1 : c.bound));
        EXPECT_EQ(rng_get_state(), after) << "one draw, none at rank 8";
        EXPECT_EQ(o.busy_turns, 1);
        EXPECT_EQ(o.command_slot, -1);
        EXPECT_EQ(o.unit, -1);
        EXPECT_STREQ(o.name, "Cora Lint");
        EXPECT_EQ(officer_offers[2].turns_left, 0) << "the offer is freed";
        EXPECT_EQ(int32_t(player_state.money), 70);
        EXPECT_EQ(s.focused_offer, -1);
        EXPECT_EQ(listed().find("Cora"), std::string::npos) << "no longer listed";
    }
}

TEST_F(BuyFixture, TheRanksAllowanceDisablesHiringAndCoversThePlacesBeyondIt) {
    rank_records[2].officers_allowed = 3;
    // The officers are scattered over the records, so the allowance has to be compared with how
    // many exist, not with the highest index.
    for (int i : {0, 4, 9}) {
        commanders[i].flags = COMMANDER_EXISTS;
        std::snprintf(commanders[i].name, sizeof commanders[i].name, "O%d", i);
    }
    offer(0, 1, 10, "Dee");
    build();
    EXPECT_NE(listed().find("R1 Dee-"), std::string::npos) << listed();
    EXPECT_NE(listed().find("T3+"), std::string::npos);
    buy_draw_army_overview(s);
    // Place j at (17 + 152 (j / 7), 323 + 19 (j mod 7)) in the panel at (6, 8).
    for (int j = 0; j < 14; ++j) {
        // The places form two columns of seven. Place 9 is the third of the second column, probed
        // at x 6 + 169 + 100 = 275 and y 8 + 323 + 38 + 15 = 384. The cover's colour must appear
        // from place 3 on, since three officers are allowed.
        int x = 6 + (j / 7 == 0 ? 17 : 169) + 100, y = 8 + 323 + 19 * (j % 7) + 15;
        EXPECT_EQ(shown(x, y) == 9, j >= 3) << "place " << j;
    }
    rank_records[2].officers_allowed = 4;
    // Marking the rows again is enough after a change of allowance; the list need not be rebuilt.
    // Three officers are now below the limit of four.
    buy_mark_affordable(s);
    EXPECT_NE(listed().find("R1 Dee+"), std::string::npos) << listed();
}

TEST_F(BuyFixture, AFocusedOfferThatExpiredOrWasReplacedLosesItsFocus) {
    offer(3, 1, 25, "Eli");
    offer(5, 1, 30, "Fay");
    build();
    click("R1 Fay");
    ASSERT_EQ(s.focused_offer, 5);
    officer_offers[5].price = 33; // a turn later the same offer, dearer
    buy_after_turn(s);
    EXPECT_EQ(s.focused_offer, 5);
    EXPECT_EQ(s.price, 33);
    EXPECT_FALSE(disabled());
    // The offer ran out and a new one took its slot, on the same row.
    offer(5, 2, 11, "Gil");
    // Slot and row are the same as before, so neither is enough to recognise the focused offer.
    // Keeping the focus would let the player hire Gil after choosing Fay.
    buy_after_turn(s);
    EXPECT_EQ(s.focused_offer, -1);
    EXPECT_TRUE(disabled());
    EXPECT_EQ(shown(412 + 10, 434 + 20), 125);
    for (int i = 0; i < s.row_count; ++i) EXPECT_FALSE(s.rows[i].flags & LIST_SELECTED) << i;
    click("R2 Gil");
    officer_offers[5].turns_left = 0;
    buy_after_turn(s);
    EXPECT_EQ(s.focused_offer, -1) << "an expired offer";
    // No offer is focused any more, so the press hires nobody.
    buy_press(s);
    EXPECT_EQ(commanders[0].flags, 0);
    // A focused type keeps its focus and takes its price again.
    click("T3");
    // The focus is kept, but the stored price of 150 is out of date until buy_after_turn() reads
    // it again.
    price(0, TANK, 160);
    buy_after_turn(s);
    EXPECT_EQ(s.focused_type, TANK);
    EXPECT_EQ(s.price, 160);
}

} // namespace
