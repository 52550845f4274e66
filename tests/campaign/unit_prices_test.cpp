// What a unit type, a repair, an upgrade and a type change cost and take: the
// factors as 32-bit floats, the products truncated toward zero.
#include "campaign/state/records.h"
#include "campaign/unit_prices.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

enum { TANK = 3, SCOUT = 2, UNPRICED = 7, EMPTY_TYPE = 30 };

struct Prices : ::testing::Test {
    void SetUp() override {
        std::memset(research_items, 0, sizeof research_items);
        std::memset(upgrades, 0, sizeof upgrades);
        std::memset(unit_types, 0, sizeof unit_types);
        unit_types[TANK].strength_max = 10;
        unit_types[SCOUT].strength_max = 10;
        unit_types[UNPRICED].strength_max = 10;
        // Item 0 prices the tank at 100, item 1 the scout at 100; item 2 is another
        // group's word for the tank, which is no price.
        price(0, TANK, 100);
        price(1, SCOUT, 100);
        research_items[2] = research_items[0];
        research_items[2].group = 3;
        research_items[2].price = 999;
        research_count = 3;
    }
    void price(int item, int type, int amount) {
        research_items[item].group = TYPE_PRICE_RESEARCH_GROUP;
        research_items[item].data = uint16_t(type);
        research_items[item].price = uint16_t(amount);
    }
    ArmyUnit unit(int type, int level, int strength) {
        ArmyUnit u{};
        u.type = uint16_t(type);
        u.rank = uint16_t(level);
        u.strength = uint8_t(strength);
        u.strength_max = uint8_t(unit_types[type].strength_max);
        return u;
    }
};

TEST_F(Prices, TheTypePriceIsTheFirstGroupTwoItemNamingTheType) {
    EXPECT_EQ(campaign_type_price(TANK), 100);
    EXPECT_EQ(campaign_type_price(SCOUT), 100);
    EXPECT_EQ(campaign_type_price(UNPRICED), 0) << "no item names it";
    EXPECT_EQ(campaign_type_price(-1), 0);
    // An item at the type's own index wins over an earlier one.
    price(2, SCOUT, 70);
    EXPECT_EQ(campaign_type_price(SCOUT), 70) << "item 2 is tried first for type 2";
    price(UNPRICED, UNPRICED, 55);
    EXPECT_EQ(campaign_type_price(UNPRICED), 0) << "an item past the count is not read";
    research_count = 8;
    EXPECT_EQ(campaign_type_price(UNPRICED), 55);
}

TEST_F(Prices, TheReplenishmentFactorGrowsWithTheLevel) {
    struct Case {
        int level;
        int factor[4]; // options 0-3
    };
    const int NO = REPAIR_NOT_ALLOWED;
    const Case cases[] = {
        {0, {0, NO, NO, NO}}, {1, {0, 1, NO, NO}}, {2, {0, 1, 2, NO}}, {3, {0, 1, 3, NO}}, {7, {0, 3, 7, NO}},
    };
    for (const Case& c : cases)
        for (int o = 0; o < 4; ++o)
            EXPECT_EQ(units_repair_factor(unit(TANK, c.level, 5), o), c.factor[o])
                << "level " << c.level << " option " << o;
    EXPECT_EQ(units_repair_factor(unit(TANK, 3, 5), -1), NO);
}

TEST_F(Prices, RepairsScaleThePriceByTheFactorAndTheMissingShare) {
    struct Case {
        int level, strength, option;
        int price, turns;
    };
    const Case cases[] = {
        // 100 x 1 x 0.5; 100 x 1.1 = 110 x 0.5; 100 x 1.3f = 129 (1.3f is below 1.3) x 0.5 = 64.
        {3, 5, 0, 50, 2},
        {3, 5, 1, 55, 2},
        {3, 5, 2, 64, 2},
        // 110 x (1 - 0.7 as a 32-bit float, just above 0.3) = 33.000001.
        {1, 7, 1, 33, 2},
        // Options above the level cost nothing and take no time.
        {0, 5, 1, 0, 0},
        {1, 5, 2, 0, 0},
        // A full unit is worth no repair but would take 3 turns.
        {3, 10, 0, 0, 3},
    };
    for (const Case& c : cases) {
        ArmyUnit u = unit(TANK, c.level, c.strength);
        EXPECT_EQ(units_repair_cost(u, c.option), c.price)
            << "level " << c.level << ", " << c.strength << "/10, option " << c.option;
        EXPECT_EQ(units_repair_time(u, c.option), c.turns)
            << "level " << c.level << ", " << c.strength << "/10, option " << c.option;
    }
    ArmyUnit free_type = unit(UNPRICED, 3, 2);
    EXPECT_EQ(units_repair_cost(free_type, 2), 0) << "a type without a price repairs for nothing";
    EXPECT_EQ(units_repair_time(free_type, 2), 2) << "and can be ordered";
}

TEST_F(Prices, TheTypesMaximumDividesNotTheUnitsOwn) {
    ArmyUnit u = unit(TANK, 0, 5);
    u.strength_max = 5; // an own maximum below the type's: still half missing
    EXPECT_EQ(units_repair_cost(u, 0), 50);
    EXPECT_EQ(units_repair_time(u, 0), 2);
}

TEST_F(Prices, StrengthOrLevelsOutOfRangeNeverPayThePlayer) {
    // A save may hold a unit above its type's maximum, or any level word.
    ArmyUnit strong = unit(TANK, 3, 30);
    EXPECT_EQ(units_repair_cost(strong, 2), 0);
    ArmyUnit veteran = unit(TANK, 65535, 0);
    EXPECT_EQ(units_repair_cost(veteran, 2), 655450) << "100 x (1 + 6553.5)";
    // 60000 x 6554.5 x (1 - 255): far below the 32 bits, and no gain for the player.
    price(0, TANK, 60000);
    unit_types[TANK].strength_max = 1;
    EXPECT_EQ(units_repair_cost(unit(TANK, 65535, 255), 2), 0);
}

TEST_F(Prices, ATypeWithoutStrengthIsNeitherRepairedNorChanged) {
    unit_types[TANK].strength_max = 0;
    ArmyUnit u = unit(TANK, 3, 0);
    for (int o = 0; o < 3; ++o) {
        EXPECT_EQ(units_repair_cost(u, o), 0) << o;
        EXPECT_EQ(units_repair_time(u, o), 0) << o;
    }
    u.pending_type = SCOUT + 1;
    EXPECT_EQ(units_scaled_value(u), 0);
}

TEST_F(Prices, ATypeChangeCostsTheNewTypesPriceByTheStrengthShare) {
    struct Case {
        int strength, price;
    };
    // 100 x (0.7 as a 32-bit float, just below 0.7) = 69.99999; at least 1.
    const Case cases[] = {{7, 69}, {10, 100}, {5, 50}, {0, 1}};
    for (const Case& c : cases) {
        ArmyUnit u = unit(TANK, 0, c.strength);
        u.pending_type = SCOUT + 1;
        EXPECT_EQ(units_scaled_value(u), c.price) << c.strength << "/10";
    }
    ArmyUnit u = unit(TANK, 0, 7);
    u.pending_type = UNPRICED + 1;
    EXPECT_EQ(units_scaled_value(u), 1) << "a type without a price still costs 1";
}

TEST_F(Prices, PendingEquipmentAddsItsPricesAndTakesTheLongestTime) {
    upgrades[4].price = 30;
    upgrades[4].time = 2;
    upgrades[9].price = 40;
    upgrades[9].time = 3;
    ArmyUnit u = unit(TANK, 0, 10);
    EXPECT_EQ(units_pending_upgrade_cost(u), 0);
    EXPECT_EQ(units_pending_upgrade_time(u), 0);
    u.pending_upgrades[0] = 4 + 1;
    u.pending_upgrades[2] = 9 + 1;
    EXPECT_EQ(units_pending_upgrade_cost(u), 70);
    EXPECT_EQ(units_pending_upgrade_time(u), 3);
    // A saved word past the 36 upgrades counts nothing rather than reading past them.
    u.pending_upgrades[1] = 200;
    EXPECT_EQ(units_pending_upgrade_cost(u), 70);
    EXPECT_EQ(units_pending_upgrade_time(u), 3);
    EXPECT_EQ(upgrade_cost(UPGRADE_COUNT), 0);
    EXPECT_EQ(upgrade_time(-1), 0);
}

} // namespace
