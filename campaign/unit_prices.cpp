#include "campaign/unit_prices.h"

#include "campaign/state/records.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

#include <algorithm>
#include <cmath>

namespace {

bool type_price_item(int32_t item, int32_t type) {
    const ResearchItem& r = research_items[item];
    return r.group == TYPE_PRICE_RESEARCH_GROUP && r.data == type;
}

int32_t research_items_used() {
    return std::clamp(research_count, 0, int32_t(RESEARCH_MAX));
}

// Each factor is worked out exactly and rounded once to a 32-bit float; the
// products of a price and a factor are exact in double and truncate toward zero.
float as_factor(double value) {
    return float(value);
}
// A level or strength out of its range (a changed save) could carry the product past
// 32 bits: it is held at the range's ends.
int32_t scaled(int32_t price, float factor) {
    double v = std::trunc(double(price) * double(factor));
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

int32_t campaign_type_price(int32_t type) {
    int32_t n = research_items_used();
    // Tried at its own index first; only an index the table holds (past the count
    // the entries are stale or unread).
    if (type >= 0 && type < n && type_price_item(type, type)) return research_items[type].price;
    for (int32_t i = 0; i < n; ++i)
        if (type_price_item(i, type)) return research_items[i].price;
    return 0;
}

// The pending and fitted words are save data: an index past the table counts 0.
int32_t upgrade_cost(int32_t upgrade) {
    return upgrade >= 0 && upgrade < UPGRADE_COUNT ? upgrades[upgrade].price : 0;
}
int32_t upgrade_time(int32_t upgrade) {
    return upgrade >= 0 && upgrade < UPGRADE_COUNT ? upgrades[upgrade].time : 0;
}

int32_t units_type_strength(int32_t type) {
    return type >= 0 && type < UNIT_TYPE_COUNT ? unit_types[type].strength_max : 0;
}

int32_t units_repair_factor(const ArmyUnit& unit, int32_t option) {
    int32_t level = unit.rank;
    switch (option) {
    case 0: return 0;
    case 1: return level == 0 ? REPAIR_NOT_ALLOWED : (level == 1 ? 1 : level / 2);
    case 2: return level >= 2 ? level : REPAIR_NOT_ALLOWED;
    default: return REPAIR_NOT_ALLOWED;
    }
}

int32_t units_repair_cost(const ArmyUnit& unit, int32_t option) {
    int32_t k = units_repair_factor(unit, option);
    int32_t max = units_type_strength(unit.type);
    // A type without strength cannot be repaired: nothing to divide by.
    if (k == REPAIR_NOT_ALLOWED || max == 0) return 0;
    float fa = as_factor(1.0 + 0.1 * k);
    float fb = as_factor(1.0 - double(unit.strength) / max);
    int32_t a = scaled(campaign_type_price(unit.type), fa);
    // A unit above its type's strength misses nothing: a negative price would pay the
    // player for the repair.
    return std::max(scaled(a, fb), int32_t(0));
}

int32_t units_repair_time(const ArmyUnit& unit, int32_t option) {
    int32_t max = units_type_strength(unit.type);
    if (units_repair_factor(unit, option) == REPAIR_NOT_ALLOWED || max == 0) return 0;
    return REPAIR_BASE_TURNS + unit.strength / max;
}

int32_t units_pending_upgrade_cost(const ArmyUnit& unit) {
    int32_t sum = 0;
    for (uint16_t v : unit.pending_upgrades)
        if (v != 0) sum += upgrade_cost(int32_t(v) - 1);
    return sum;
}

int32_t units_pending_upgrade_time(const ArmyUnit& unit) {
    int32_t longest = 0;
    for (uint16_t v : unit.pending_upgrades)
        if (v != 0) longest = std::max(longest, upgrade_time(int32_t(v) - 1));
    return longest;
}

int32_t units_scaled_value(const ArmyUnit& unit) {
    int32_t max = units_type_strength(unit.type);
    if (max == 0) return 0; // a type change of a type without strength is never offered
    int32_t price = campaign_type_price(int32_t(unit.pending_type) - 1);
    return std::max(scaled(price, as_factor(double(unit.strength) / max)), int32_t(1));
}
