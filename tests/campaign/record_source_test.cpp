// The campaign's records as the pop-ups read them.
#include "campaign/record_source.h"
#include "campaign/unit_prices.h"
#include "campaign/state/records.h"
#include "gamedata/tables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the table of functions through which the pop-ups read units, commanders, unit types and
// upgrades. Each test empties the global records, fills in the few it needs and asks for them by
// index. Indexes out of range or not in use must be answered with false, null or 0, so that a
// caller can ask without checking first.
TEST(RecordSource, ArmyUnitsAndOfficersInUseOnly) {
    campaign_reset_records();
    army_units[3].flags = ARMY_ACTIVE;
    std::strcpy(army_units[3].name, "Kestrel Troop");
    army_units[3].type = 6;
    army_units[3].strength = 7;
    army_units[3].experience = 250;
    PopupArmyUnit u{};
    ASSERT_TRUE(campaign_records.army_unit(3, &u));
    EXPECT_STREQ(u.name, "Kestrel Troop");
    EXPECT_EQ(u.type, 6);
    EXPECT_EQ(u.strength, 7);
    EXPECT_EQ(u.experience, 250);
    // Before the table, a record inside it left unused by the reset, and one past its end.
    for (int32_t index : {-1, 4, int32_t(ARMY_UNIT_COUNT)})
        EXPECT_FALSE(campaign_records.army_unit(index, &u)) << index;

    std::strcpy(rank_records[2].name, "Captain");
    commanders[1].flags = COMMANDER_EXISTS;
    std::strcpy(commanders[1].name, "Edda Marrow");
    commanders[1].rank = 2;
    PopupCommander c{};
    ASSERT_TRUE(campaign_records.commander(1, &c));
    EXPECT_STREQ(c.name, "Edda Marrow");
    EXPECT_STREQ(c.rank_name, "Captain");
    // One past the last rank: the commander is still returned, with an empty rank name.
    commanders[1].rank = RANK_RECORD_COUNT; // a damaged save
    ASSERT_TRUE(campaign_records.commander(1, &c));
    EXPECT_STREQ(c.rank_name, "");
    for (int32_t index : {-1, 0, int32_t(COMMANDER_COUNT)})
        EXPECT_FALSE(campaign_records.commander(index, &c)) << index;
}

TEST(RecordSource, TypesOutsideTheTablesGiveNothing) {
    campaign_reset_records();
    unit_type_availability[5] = UNIT_TYPE_AVAILABLE;
    EXPECT_TRUE(campaign_records.type_available(5));
    EXPECT_FALSE(campaign_records.type_available(4));
    // The three lookups answer in their own ways: false, a null pointer and 0.
    for (int32_t type : {-1, 90, 1000}) {
        EXPECT_FALSE(campaign_records.type_available(type)) << type;
        EXPECT_EQ(campaign_records.unit_type(type), nullptr) << type;
        EXPECT_EQ(campaign_records.experience_for_rank(type, 2), 0) << type;
    }
    EXPECT_NE(campaign_records.unit_type(0), nullptr);
    EXPECT_EQ(campaign_records.upgrade(-1), nullptr);
    EXPECT_EQ(campaign_records.upgrade(upgrade_count), nullptr);
    // Compares the function's address; no price is worked out here.
    EXPECT_EQ(campaign_records.type_price, &campaign_type_price);
}

} // namespace
