// The units screen: the upgrade list of a unit's group, toggling its rows, the
// action panel's time and price against the money, ordering, cancelling in the
// order's turn, dismissing, and the portrait remap.
#include "campaign/units_screen.h"
#include "tests/campaign/army_screen_fixture.h"
#include "tests/support/archive_builder.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the units screen against a small made-up army and checks what the player would get: rows
// open or closed, time and price, money, flags and single pixels. A unit is put into a slot and
// selected, which builds its list. Row clicks then write pending orders into the unit's record,
// and the panel's price and time follow from those. Ordering turns them into a paid job, and
// cancelling may give the money back. The screen, the units, the upgrades and the money are
// globals, so the set-up fills the tables before it builds the equipment rows.
enum : int {
    RIFLES = 0,
    SCOUT = 2,
    TANK = 3,
    MEDIUM = 4,
    MORTAR = 7,
    MILITIA_MORTAR = 8, // counts as 7
    LORRY = 14,
    JACKAL = 17,
    MARKSMEN = 35, // counts as 36
    SHARPSHOOTERS = 36,
    CAPTURED = 73, // counts as 17
    HOLLOW = 50,   // a type without strength
};
// Indices into the upgrade table. A unit's record stores the index plus 1, so 0 can mean no
// upgrade: an ordered Engine A reads 1 and an ordered Gun B reads 2.
enum { ENGINE = 0, WEAPON = 1, ARMOUR = 2, OLD_ENGINE = 3 };

struct UnitsFixture : armytest::ArmyScreenTest {
    // A reference to the global screen, so the assignment of a fresh UnitsScreen in SetUp resets
    // the very object the screen's functions work on.
    UnitsScreen& s = units_screen;

    void SetUp() override {
        UiTest::SetUp();
        reset_records(10);
        unit_types[HOLLOW].strength_max = 0;
        // A zeroed record has flags 0 and is therefore not listed, which keeps every slot not
        // filled below out of the equipment rows.
        std::memset(upgrades, 0, sizeof upgrades);
        group(0, {RIFLES, MORTAR, MILITIA_MORTAR, MARKSMEN, SHARPSHOOTERS});
        group(1, {TANK, MEDIUM, JACKAL, CAPTURED});
        group(4, {SCOUT, LORRY});
        group(6, {HOLLOW});
        for (int t : {RIFLES, SCOUT, TANK, MEDIUM, MORTAR, MILITIA_MORTAR, LORRY, JACKAL, MARKSMEN,
                      SHARPSHOOTERS, CAPTURED, HOLLOW})
            unit_type_availability[t] = UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE;
        upgrade(ENGINE, "Engine A", 1, 200, 2, {TANK, MEDIUM, JACKAL});
        upgrade(WEAPON, "Gun B", 2, 300, 3, {TANK});
        upgrade(ARMOUR, "Plate C", 3, 350, 3, {TANK, MEDIUM});
        upgrade(OLD_ENGINE, "Engine D", 1, 10, 1, {TANK});
        upgrades[OLD_ENGINE].flags = 0; // not researched: never listed
        // Of the vehicles, just TANK gets a price here. MEDIUM is left without one on purpose:
        // later tests need a type change at the minimum price and a repair for nothing.
        price(0, TANK, 100);
        price(1, SCOUT, 100);
        player_state.money = 1000;

        s = UnitsScreen{};
        uint8_t* free = pictures.data();
        side_list_load(s.list, s.rows, UPGRADE_LIST_ROWS, "SB_BG03.LZ", 3, free);
        // The panel picture and the page lie one behind the other in the same buffer. The screen
        // keeps bare pointers into it, so the buffer has to outlive their use.
        s.panel_picture = free;
        free += ARMY_PANEL_W * ARMY_PANEL_H;
        s.page = free;
        s.carry_out = ButtonRecord{0, 74, 4, 70, 28, BUTTON_DISABLED, 0, 47};
        s.dismiss = ButtonRecord{0, 346, 438, 70, 28, 0, 0, 45};
        mode(UNITS_MODE_UPGRADE);
        units_build_equipment_rows(s);
    }
    // Writes one researched upgrade, since flags is set to 1; a caller wanting an unresearched one
    // clears flags afterwards. The list of suitable types must fit the record's array, as nothing
    // here checks its length.
    void upgrade(int i, const char* name, int kind, int cost, int time, std::vector<int> suits) {
        UpgradeRecord& u = upgrades[i];
        std::snprintf(u.name, sizeof u.name, "%s", name);
        u.kind = uint16_t(kind);
        u.flags = 1;
        u.price = uint16_t(cost);
        u.time = uint16_t(time);
        u.type_count = uint16_t(suits.size());
        for (size_t k = 0; k < suits.size(); ++k) u.suitable_types[k] = uint8_t(suits[k]);
    }
    // Fills a slot and returns its number, so that the call can stand inside select(). The flags
    // are replaced, not added to, so a reused slot loses any earlier repair or workshop state.
    // Pending orders, fitted upgrades and the job's price are left as they were.
    int unit(int slot, int type, int strength = 10, int level = 0) {
        ArmyUnit& u = army_units[slot];
        std::snprintf(u.name, sizeof u.name, "Unit %d", slot);
        u.type = uint16_t(type);
        u.flags = ARMY_ACTIVE;
        u.strength = uint8_t(strength);
        u.strength_max = unit_types[type].strength_max;
        u.rank = uint16_t(level);
        u.position = int16_t(slot);
        return slot;
    }
    // The mode is held both in a global and in the panel; the two are set together so that the
    // list and the panel agree.
    void mode(int m) {
        units_mode = m;
        s.panel.mode = m;
    }
    // Selects a unit the way a click on its row does.
    void select(int slot) {
        units_rebuild_army_lists(s);
        // With no unit selected before, there is no group whose prepared order could carry over.
        // Tests about that carrying over call units_select_unit directly instead.
        s.selected = -1;
        units_select_unit(s, slot);
    }
    // A left click on list row r (the list shows every row from the first).
    void click_row(int r) {
        // Rows are 8 pixels high from y = 6, and the click falls 2 pixels into the row: row 3 is
        // hit at y = 32. A failed assertion leaves this helper before the toggle, but the calling
        // test goes on.
        int32_t row = -1;
        ASSERT_EQ(list_hit_test(&s.list.box, 20, 6 + r * 8 + 2, &row), LIST_HIT_ROW);
        ASSERT_EQ(row, r);
        units_toggle_row(s, r);
    }
    int row_of(const char* text) { return ArmyScreenTest::row_of(s.rows, s.list.box.item_count, text); }
    // The list as one string: B and a number is a section heading, _ a blank row, T and a number a
    // unit type. A plus marks a row that can be chosen, a minus a disabled one.
    std::string listed() { return ArmyScreenTest::listed(s.rows, s.list.box.item_count); }
};

TEST_F(UnitsFixture, TheListHoldsTheResearchedEquipmentThenTheGroupsTypes) {
    select(unit(0, TANK));
    // Tanks bring the Tanks and the Transport sections; 73 is never offered and the
    // tank's own type cannot be chosen.
    EXPECT_EQ(listed(), "B13 Engine A+ _ B14 Gun B+ _ B15 Plate C+ _ B17 T3- T4+ T17+ _ B21 T2+ T14+ ");
    // Three headings, three upgrades and the two blanks between them make 8. The blank before the
    // type sections is not counted, as it is absent when no section follows.
    EXPECT_EQ(s.panel.equipment_rows, 8);
    struct Case {
        int type;
        const char* list;
    };
    // The first group holds five types but lists three, because 8 and 35 appear under 7 and 36. A
    // minus on an upgrade here means that it does not suit the type, and on a type that the unit
    // already counts as it.
    const Case cases[] = {
        // 73 counts as 17: 17 is its own type, the Engine suits it; 35 as 36, 8 as 7.
        {CAPTURED, "B13 Engine A+ _ B14 Gun B- _ B15 Plate C- _ B17 T3+ T4+ T17- _ B21 T2+ T14+ "},
        {MARKSMEN, "B13 Engine A- _ B14 Gun B- _ B15 Plate C- _ B16 T0+ T7+ T36- "},
        {MILITIA_MORTAR, "B13 Engine A- _ B14 Gun B- _ B15 Plate C- _ B16 T0+ T7- T36+ "},
        // The transport group lists its own section first; another group none.
        {SCOUT, "B13 Engine A- _ B14 Gun B- _ B15 Plate C- _ B21 T2- T14+ _ B17 T3+ T4+ T17+ "},
        {HOLLOW, "B13 Engine A- _ B14 Gun B- _ B15 Plate C- "},
    };
    for (const Case& c : cases) {
        select(unit(1, c.type));
        EXPECT_EQ(listed(), c.list) << "type " << c.type;
        army_units[1].flags = 0;
    }
}

TEST_F(UnitsFixture, FittedUpgradesAndBusyOrRepairingUnitsDisableRows) {
    int tank = unit(0, TANK);
    // A fitted upgrade is stored as index plus 1, like a pending one. Plate C suits the tank, so
    // its row can be closed here just because it is already fitted.
    army_units[tank].upgrades[EQUIPMENT_ARMOUR] = ARMOUR + 1;
    select(tank);
    EXPECT_EQ(listed(), "B13 Engine A+ _ B14 Gun B+ _ B15 Plate C- _ B17 T3- T4+ T17+ _ B21 T2+ T14+ ");
    army_units[tank].flags |= ARMY_IN_REPAIR;
    units_build_upgrade_list(s, tank, 0);
    EXPECT_EQ(listed(), "B13 Engine A- _ B14 Gun B- _ B15 Plate C- _ B17 T3- T4- T17- _ B21 T2- T14- ")
        << "a busy unit";
    army_units[tank].flags = ARMY_ACTIVE;
    // The unit is idle again, so the closed rows come from the last argument alone.
    units_build_upgrade_list(s, tank, 1);
    EXPECT_EQ(listed(), "B13 Engine A- _ B14 Gun B- _ B15 Plate C- _ B17 T3- T4- T17- _ B21 T2- T14- ")
        << "repair mode";
}

TEST_F(UnitsFixture, ATypeChangeClearsTheEquipmentAndEquipmentTheTypeChange) {
    int tank = unit(0, TANK);
    select(tank);
    ArmyUnit& u = army_units[tank];
    // Gun B and Engine A are of different kinds and go to different equipment places, so both can
    // be pending at once.
    click_row(row_of("Gun B"));
    click_row(row_of("Engine A"));
    EXPECT_EQ(u.pending_upgrades[EQUIPMENT_WEAPON], WEAPON + 1);
    EXPECT_EQ(u.pending_upgrades[EQUIPMENT_ENGINE], ENGINE + 1);
    // Prices add up, 300 + 200.
    EXPECT_EQ(s.panel.upgrade_price, 500);
    // Times do not add up: the job takes as long as its longest part, the larger of 3 and 2.
    EXPECT_EQ(s.panel.upgrade_time, 3);
    click_row(row_of("T4"));
    EXPECT_EQ(u.pending_type, MEDIUM + 1);
    EXPECT_EQ(u.pending_upgrades[EQUIPMENT_WEAPON], 0);
    EXPECT_EQ(u.pending_upgrades[EQUIPMENT_ENGINE], 0);
    EXPECT_FALSE(s.rows[row_of("Gun B")].flags & LIST_SELECTED);
    EXPECT_EQ(s.panel.upgrade_price, 1) << "type 4 has no price: a change costs at least 1";
    click_row(row_of("T17")); // the section allows one new type
    EXPECT_EQ(u.pending_type, JACKAL + 1);
    EXPECT_FALSE(s.rows[row_of("T4")].flags & LIST_SELECTED);
    // The exclusion works in this direction too: choosing equipment drops the pending type and its
    // row's mark, so an order is never both.
    click_row(row_of("Plate C"));
    EXPECT_EQ(u.pending_type, 0);
    EXPECT_EQ(u.pending_upgrades[EQUIPMENT_ARMOUR], ARMOUR + 1);
    EXPECT_FALSE(s.rows[row_of("T17")].flags & LIST_SELECTED);
    click_row(row_of("Plate C"));
    EXPECT_EQ(u.pending_upgrades[EQUIPMENT_ARMOUR], 0) << "a second click takes it back";
}

TEST_F(UnitsFixture, TheSameGroupKeepsTheOrderBeingPreparedAnotherGroupClearsIt) {
    int tank = unit(0, TANK), medium = unit(1, MEDIUM), scout = unit(2, SCOUT);
    select(tank);
    click_row(row_of("Engine A"));
    click_row(row_of("Gun B"));
    // Selected directly, with the tank still the current unit, so the screen sees a move within
    // one group and offers the tank's order to the medium tank.
    units_select_unit(s, medium);
    // The Engine suits the medium tank and stays its order; the gun does not.
    EXPECT_EQ(army_units[medium].pending_upgrades[EQUIPMENT_ENGINE], ENGINE + 1);
    EXPECT_EQ(army_units[medium].pending_upgrades[EQUIPMENT_WEAPON], 0);
    EXPECT_TRUE(s.rows[row_of("Engine A")].flags & LIST_SELECTED);
    EXPECT_EQ(army_units[tank].pending_upgrades[EQUIPMENT_ENGINE], ENGINE + 1)
        << "until it is selected again";
    units_select_unit(s, scout);
    for (int i = 0; i < s.list.box.item_count; ++i) EXPECT_FALSE(s.rows[i].flags & LIST_SELECTED) << i;
    EXPECT_EQ(army_units[scout].pending_upgrades[EQUIPMENT_ENGINE], 0);
    // The tank's record still held Engine A from before. Coming back from the scout's group clears
    // it, so a stale order cannot be paid for by accident.
    units_select_unit(s, tank);
    EXPECT_EQ(army_units[tank].pending_upgrades[EQUIPMENT_ENGINE], 0)
        << "a unit out of the workshop starts afresh";
}

TEST_F(UnitsFixture, MoneyEqualToThePriceAllowsTheOrderOneLessDisablesIt) {
    mode(UNITS_MODE_REPAIR);
    int tank = unit(0, TANK, 5);
    select(tank);
    // Option 0 of a type priced 100 at 5 of 10: 50, 2 turns.
    struct Case {
        int32_t money;
        bool allowed;
    };
    // The limit is price <= money: 50 against 50 passes, 49 does not. Negative money must compare
    // as a signed number, or a debt of 5 would look like a fortune.
    const Case cases[] = {{50, true}, {49, false}, {1000, true}, {-5, false}};
    for (const Case& c : cases) {
        player_state.money = c.money;
        units_draw_action_panel(s);
        EXPECT_EQ(!(s.carry_out.flags & BUTTON_DISABLED), c.allowed) << c.money;
        uint8_t colour = c.allowed ? 127 : 125;
        EXPECT_EQ(shown(421 + 2, 434 + 4), colour) << "the time line, money " << c.money;
        EXPECT_EQ(shown(421 + 2, 434 + 20), colour) << "the price line, money " << c.money;
    }
    // The last draw had money -5, so price and time are worked out even when the order is refused.
    EXPECT_EQ(s.panel.repair_price, 50);
    EXPECT_EQ(s.panel.repair_time, 2);
    // A type without a price repairs for nothing, and a debt still forbids it.
    int free_unit = unit(1, MEDIUM, 5);
    units_select_unit(s, free_unit);
    // Price 0 against money 0 is the equal case again, so the order is allowed.
    player_state.money = 0;
    units_draw_action_panel(s);
    EXPECT_EQ(s.panel.repair_price, 0);
    EXPECT_FALSE(s.carry_out.flags & BUTTON_DISABLED);
}

TEST_F(UnitsFixture, AnOrderDearerThanTheJobRecordHoldsIsRefused) {
    // The job's price is kept in 16 bits for the refund: 65535 is the dearest order.
    mode(UNITS_MODE_UPGRADE);
    select(unit(0, TANK, 5));
    player_state.money = 1000000;
    struct Case {
        int32_t price;
        bool allowed;
    };
    // Cut to 16 bits, 65536 would be stored as 0 and 200000 as 3392, so a refund would lose money.
    // A stored 0 would also make the order impossible to cancel, because cancelling treats it as
    // already settled.
    const Case cases[] = {{65535, true}, {65536, false}, {200000, false}};
    for (const Case& c : cases) {
        s.panel.mode = UNITS_MODE_UPGRADE;
        // The panel's values are written by hand and checked without a draw. The time is not 0, so
        // that the price alone decides, with money enough for all three cases.
        s.panel.upgrade_time = 2;
        s.panel.upgrade_price = c.price;
        EXPECT_EQ(units_job_affordable(s), c.allowed) << c.price;
    }
}

TEST_F(UnitsFixture, OptionsAboveTheLevelAndFullUnitsCannotBeRepaired) {
    mode(UNITS_MODE_REPAIR);
    int recruit = unit(0, TANK, 5, 0), full = unit(1, TANK, 10, 3), hollow = unit(2, HOLLOW, 0, 3);
    struct Case {
        int unit, option;
        int times[3];
    };
    // A time of 0 marks an option that cannot be ordered. The level 0 recruit gets option 0 alone;
    // the full unit has nothing to repair at any level; the hollow one has a maximum of 0, so its
    // level 3 does not help.
    const Case cases[] = {
        {recruit, 1, {2, 0, 0}}, {full, 0, {0, 0, 0}}, {hollow, 2, {0, 0, 0}}, {recruit, 0, {2, 0, 0}}};
    for (const Case& c : cases) {
        s.selected = c.unit;
        s.panel.repair_option = c.option;
        units_draw_action_panel(s);
        for (int o = 0; o < 3; ++o) EXPECT_EQ(s.option_times[o], c.times[o]) << c.unit << " option " << o;
        // Money is 1000 throughout, so the chosen option's time is what disables the button.
        // Choosing option 1 for the recruit disables it although option 0 is possible.
        EXPECT_EQ(bool(s.carry_out.flags & BUTTON_DISABLED), c.times[c.option] == 0) << c.unit;
        if (c.times[c.option] == 0) {
            EXPECT_EQ(shown(423, 438), 125) << c.unit;
        }
    }
}

TEST_F(UnitsFixture, OrdersArePaidAtOnceAndAWorkshopOrderIsRefundedInItsTurn) {
    int tank = unit(0, TANK, 5, 3);
    ArmyUnit& u = army_units[tank];
    mode(UNITS_MODE_REPAIR);
    select(tank);
    // Option 2 needs a unit of sufficient level, hence the level 3 tank. It costs 64 where option
    // 0 costs 50 for the same damage.
    s.panel.repair_option = 2;
    units_order_job(s);
    EXPECT_EQ(u.flags, ARMY_ACTIVE | ARMY_IN_REPAIR);
    EXPECT_EQ(u.after_battle, 2);
    EXPECT_EQ(u.job_option, 2);
    EXPECT_EQ(u.job_price, 64);
    EXPECT_EQ(int32_t(player_state.money), 1000 - 64);
    units_cancel_order(s, tank);
    EXPECT_EQ(int32_t(player_state.money), 1000 - 64) << "a repair is not cancelled";
    units_order_job(s);
    EXPECT_EQ(int32_t(player_state.money), 1000 - 64) << "a busy unit takes no second job";

    int medium = unit(1, MEDIUM, 10);
    mode(UNITS_MODE_UPGRADE);
    select(medium);
    click_row(row_of("Plate C"));
    // The panel's chosen row is copied into the job as its option, which is checked below.
    s.panel.upgrade_row = 1;
    units_order_job(s);
    ArmyUnit& m = army_units[medium];
    EXPECT_EQ(m.flags, ARMY_ACTIVE | ARMY_IN_WORKSHOP);
    EXPECT_EQ(m.after_battle, 3);
    EXPECT_EQ(m.job_option, 1);
    EXPECT_EQ(m.job_price, 350);
    EXPECT_EQ(m.pending_upgrades[EQUIPMENT_ARMOUR], ARMOUR + 1) << "the order the end of turn applies";
    EXPECT_EQ(int32_t(player_state.money), 1000 - 64 - 350);
    // Engine A suits the unit and was not ordered: it is closed because ordering rebuilds the list
    // for a unit that is now busy.
    EXPECT_TRUE(s.rows[row_of("Engine A")].flags & LIST_DISABLED);
    units_cancel_order(s, medium);
    EXPECT_EQ(int32_t(player_state.money), 1000 - 64);
    EXPECT_EQ(m.flags, ARMY_ACTIVE);
    EXPECT_EQ(m.pending_upgrades[EQUIPMENT_ARMOUR], 0);
    EXPECT_FALSE(s.rows[row_of("Engine A")].flags & LIST_DISABLED) << "the list is open again";
    EXPECT_FALSE(s.rows[row_of("Plate C")].flags & LIST_SELECTED) << "and shows no order";
    // The first cancel took the money from 586 back to 936. A second one finds no workshop order
    // and must not add 350 again.
    units_cancel_order(s, medium);
    EXPECT_EQ(int32_t(player_state.money), 1000 - 64) << "refunded once";

    // After the turn's end the price paid is 0: the order stands. A bought unit in
    // delivery has no price either.
    click_row(row_of("Plate C"));
    units_order_job(s);
    // Stands in for the end of the turn, after which the work has begun and the money is gone for
    // good.
    m.job_price = 0;
    units_cancel_order(s, medium);
    EXPECT_EQ(m.flags, ARMY_ACTIVE | ARMY_IN_WORKSHOP);
    int bought = unit(2, TANK);
    army_units[bought].flags |= ARMY_IN_WORKSHOP | ARMY_NEW;
    int32_t money = player_state.money;
    units_cancel_order(s, bought);
    EXPECT_EQ(int32_t(player_state.money), money);
    EXPECT_TRUE(army_units[bought].flags & ARMY_IN_WORKSHOP);
}

TEST_F(UnitsFixture, DismissalFreesTheSlotItsPlaceAndItsRiders) {
    int first = unit(3, TANK), second = unit(5, SCOUT);
    // Replaces the active flag set by unit(), so the two units lie in different lists and the
    // selection must cross from one to the other.
    army_units[second].flags = ARMY_EVENT_GRANTED; // in the reserve list
    commanders[2] = Commander{};
    commanders[2].flags = COMMANDER_EXISTS;
    commanders[2].unit = int16_t(first);
    // A second officer on the other unit shows that a dismissal takes off the riders of the freed
    // slot and no others.
    commanders[3].flags = COMMANDER_EXISTS;
    commanders[3].unit = int16_t(second);
    select(first);
    units_dismiss(s, first);
    EXPECT_EQ(army_units[first].flags, 0);
    EXPECT_EQ(army_units[first].position, -1);
    EXPECT_EQ(commanders[2].unit, -1) << "no officer rides a freed slot";
    EXPECT_EQ(commanders[3].unit, second);
    EXPECT_EQ(s.selected, second) << "the listed unit in the lowest slot";
    EXPECT_FALSE(s.dismiss.flags & BUTTON_DISABLED);
    // The last unit goes: nothing is left to select, so both buttons and every choosable row must
    // close, or a click would act on slot -1.
    units_dismiss(s, second);
    EXPECT_EQ(s.selected, -1);
    EXPECT_TRUE(s.dismiss.flags & BUTTON_DISABLED);
    EXPECT_TRUE(s.carry_out.flags & BUTTON_DISABLED);
    EXPECT_EQ(s.active_count + s.reserve_count, 0);
    for (int i = 0; i < s.list.box.item_count; ++i)
        if (s.rows[i].kind == LIST_LINE) {
            EXPECT_TRUE(s.rows[i].flags & LIST_DISABLED) << i;
        }
}

TEST_F(UnitsFixture, AUnitWithoutMaximumDrawsNoBar) {
    int full = unit(0, TANK, 10), hollow = unit(1, HOLLOW, 0);
    (void)hollow;
    units_rebuild_army_lists(s);
    // The bar's length comes from strength divided by maximum, so the hollow unit's maximum of 0
    // must be caught before the division.
    s.selected = full;
    units_draw_army_page(s);
    // Entry 0 at (10, 3), entry 1 at (10, 22): the bar 3 px high at (x0 + 22, y0 - 1).
    EXPECT_EQ(shown(6 + 10 + 22, 8 + 3 - 1), 122) << "a full unit's bar";
    // 26 pixels further right the bar is still filled, which a partly filled one need not be.
    EXPECT_EQ(shown(6 + 10 + 22 + 26, 8 + 3 - 1), 122);
    EXPECT_NE(shown(6 + 10 + 22, 8 + 22 - 1), 122) << "no bar, no division";
}

TEST(UnitsRemap, UnitColoursShowInTheGreenRampAtTheirBrightness) {
    tvtest::TempDir dir;
    tvtest::start_screen_host(dir.path());
    // Three bytes a colour: 96 colours fill 128 to 223 and 16 more fill 224 to 239. Colours not
    // set below stay black.
    std::string units(96 * 3, '\0'), system(16 * 3, '\0');
    // The strongest component gives the brightness: 200 / 4 = 50, so colour 128 becomes 178. Where
    // char is signed this byte is negative, so the palette has to be read as unsigned.
    units[0] = char(200), units[1] = char(40), units[2] = char(8);    // colour 128
    units[95 * 3 + 2] = char(252);                                    // colour 223
    system[0] = char(12), system[1] = char(100), system[2] = char(3); // colour 224
    dir.write("DATA/COMMON.FS", tvtest::fs_image({{"SYSTEM.PAL", system}, {"UNITS.PAL", units}}));
    archive_close_current();
    uint8_t remap[256];
    army_build_portrait_remap(remap);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(remap[i], i) << "below the unit colours: itself";
    EXPECT_EQ(remap[128], 128 + 200 / 4);
    // 252 / 4 = 63 gives 191, the top of the ramp that starts at 128.
    EXPECT_EQ(remap[128 + 95], 128 + 252 / 4);
    EXPECT_EQ(remap[128 + 96], 128 + 100 / 4) << "SYSTEM.PAL follows UNITS.PAL";
    EXPECT_EQ(remap[128 + 1], 128);
    // Entries 240 to 255 lie past the 96 + 16 colours of the two palettes.
    for (int i = 112; i < 128; ++i) EXPECT_EQ(remap[128 + i], 128) << "the cycling colours read as black";
    // This test has no fixture, so it closes the archive and stops the host itself, before the
    // temporary directory goes.
    archive_close_current();
    host_stop();
}

} // namespace

namespace {

// The thumb drag: the pointer is held in the middle of the screen, every move scrolls
// |dy| / 10 + 1 rows, the frozen cursor follows the thumb, and when the button is up
// the pointer comes back where it stands.
TEST_F(UnitsFixture, AThumbDragScrollsByTheMovesAndPutsThePointerBack) {
    for (int i = 0; i < 60; ++i) list_set_row(s.rows[i], LIST_LINE, "row", i);
    s.list.box.item_count = 60;
    // Called after the row count is set. With 34 of 60 rows visible the first row can go from 0 to
    // 26, so the moves below stay clear of both ends.
    list_init(&s.list.box, 0);
    // 34 rows of 8 show of 60.
    ASSERT_EQ(s.list.box.visible_rows, 34);
    pointer_x = 500;
    pointer_y = 100;
    // The button has to be down before the drag starts, as a step that finds it up ends the drag.
    pointer_buttons[0] = 1;
    side_list_command(s.list, LIST_HIT_THUMB);
    EXPECT_EQ(pointer_y, 240) << "held in the middle";
    pointer_y = 240 + 25;
    side_list_track(s.list);
    EXPECT_EQ(s.list.box.first_row, 3) << "25 / 10 + 1";
    // Measured from 240 again, not from the last position: from 265 this would be 30 pixels and 4
    // rows. Each tracked move therefore puts the pointer back in the middle.
    pointer_y = 240 - 5;
    side_list_track(s.list);
    EXPECT_EQ(s.list.box.first_row, 2) << "5 / 10 + 1 up";
    pointer_buttons[0] = 0;
    side_list_step(s.list);
    EXPECT_FALSE(s.list.dragging);
    EXPECT_EQ(pointer_x, 500);
    // Returning to plain y = 100 would leave the pointer off the thumb, which has moved down with
    // the list.
    EXPECT_EQ(pointer_y, 100 + list_thumb_offset(&s.list.box)) << "on the thumb, 2 rows down";
}

} // namespace
