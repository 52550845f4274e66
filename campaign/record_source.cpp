/*
 * Answers the pop-ups' questions about campaign records through a table of functions. Each
 * function defined here for the table checks its index before touching a record and gives false,
 * null or 0 when there is nothing to show.
 */
#include "campaign/record_source.h"

#include "battle/state/stats_ranks.h"
#include "campaign/state/records.h"
#include "campaign/unit_prices.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

namespace {

bool type_ok(int32_t type) {
    return type >= 0 && type < UNIT_TYPE_COUNT;
}

// On false, out is left untouched, so the caller must test the result before reading it.
bool army_unit(int32_t index, PopupArmyUnit* out) {
    if (index < 0 || index >= ARMY_UNIT_COUNT || army_units[index].flags == 0) return false;
    const ArmyUnit& u = army_units[index];
    *out = PopupArmyUnit{u.name, u.type, u.strength, u.rank, u.experience};
    return true;
}

const uint8_t* unit_type(int32_t type) {
    return type_ok(type) ? reinterpret_cast<const uint8_t*>(&unit_types[type]) : nullptr;
}

// Both limits are needed: upgrade_count is a variable and could exceed the table's fixed size.
const uint8_t* upgrade(int32_t index) {
    return index >= 0 && index < upgrade_count && index < UPGRADE_COUNT
               ? reinterpret_cast<const uint8_t*>(&upgrades[index])
               : nullptr;
}

bool commander(int32_t index, PopupCommander* out) {
    if (index < 0 || index >= COMMANDER_COUNT || !(commanders[index].flags & COMMANDER_EXISTS)) return false;
    const Commander& c = commanders[index];
    // A rank outside the table has no name.
    const char* rank = c.rank < RANK_RECORD_COUNT ? rank_records[c.rank].name : "";
    *out = PopupCommander{c.name, rank, c.experience};
    return true;
}

int32_t experience_for_rank(int32_t type, int32_t level) {
    return type_ok(type) ? stats_roll_experience(unit_types[type], level, 0) : 0;
}

bool type_available(int32_t type) {
    return type_ok(type) && type < CAMPAIGN_UNIT_TYPES &&
           (unit_type_availability[type] & UNIT_TYPE_AVAILABLE);
}

} // namespace

// The initialisers are positional, so their order must follow the fields of UiRecordSource.
const UiRecordSource campaign_records = {army_unit,           unit_type,           upgrade,       commander,
                                         campaign_type_price, experience_for_rank, type_available};

void campaign_set_record_source() {
    ui_set_record_source(&campaign_records);
}
