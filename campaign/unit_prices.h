// What a unit type, a repair and an upgrade cost and take. Prices that scale by a
// factor hold the factor as a 32-bit float and truncate each product toward zero.
#pragma once
#include <cstdint>

struct ArmyUnit;

enum {
    REPAIR_OPTION_COUNT = 3, // new recruits, trained recruits, veterans
    REPAIR_BASE_TURNS = 2,   // a repair of a unit below its type's full strength
    TYPE_CHANGE_TURNS = 2,   // a change into another type of the upgrade group
    REPAIR_NOT_ALLOWED = -1, // the option is above the unit's level
    TYPE_PRICE_RESEARCH_GROUP = 2,
};

// The price word of the first research item of group 2 naming type t; 0 when none.
int32_t campaign_type_price(int32_t type);
// The upgrade's price and time words; 0 for an index outside the 36 upgrades.
int32_t upgrade_cost(int32_t upgrade);
int32_t upgrade_time(int32_t upgrade);

// Option 0 always has factor 0; option 1 needs level 1 (factor 1, from level 2 on
// level / 2), option 2 level 2 (factor level). REPAIR_NOT_ALLOWED otherwise.
int32_t units_repair_factor(const ArmyUnit& unit, int32_t option);
// P x (1 + 0.1 k) x (1 - strength / M), M the type's maximum strength; 0 when the
// option is not allowed or the type has no strength at all.
int32_t units_repair_cost(const ArmyUnit& unit, int32_t option);
// 2 + strength / M turns; 0 when not allowed or M is 0.
int32_t units_repair_time(const ArmyUnit& unit, int32_t option);
// The sum of the prices and the longest time of the pending equipment.
int32_t units_pending_upgrade_cost(const ArmyUnit& unit);
int32_t units_pending_upgrade_time(const ArmyUnit& unit);
// The pending new type's price scaled by strength / M, at least 1.
int32_t units_scaled_value(const ArmyUnit& unit);
// The unit type's maximum strength from the table; 0 for a type outside it.
int32_t units_type_strength(int32_t type);
