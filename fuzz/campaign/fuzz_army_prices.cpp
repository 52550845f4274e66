// The prices and jobs of the units and buy screens over any army record, research
// table, upgrade table, unit strengths, offer and rank table, as a save and the
// definitions could hold them: no read outside a table, no division by zero, times
// never negative, a hired officer's rank within the table.
#include "campaign/buy_screen.h"
#include "campaign/state/records.h"
#include "campaign/unit_prices.h"
#include "campaign/units_screen.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    void fill(void* out, size_t n) {
        std::memset(out, 0, n);
        size_t k = at < size ? (size - at < n ? size - at : n) : 0;
        std::memcpy(out, data + at, k);
        at += k;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    in.fill(&research_count, sizeof research_count);
    in.fill(research_items, sizeof(ResearchItem) * 8);
    std::memset(research_items + 8, 0, sizeof research_items - sizeof(ResearchItem) * 8);
    in.fill(upgrades, sizeof(UpgradeRecord) * 2);
    std::memset(upgrades + 2, 0, sizeof upgrades - sizeof(UpgradeRecord) * 2);
    uint8_t strengths[UNIT_TYPE_COUNT];
    in.fill(strengths, sizeof strengths);
    for (int t = 0; t < UNIT_TYPE_COUNT; ++t) unit_types[t].strength_max = strengths[t];
    ArmyUnit u;
    in.fill(&u, sizeof u);
    for (int o = -1; o <= REPAIR_OPTION_COUNT; ++o) {
        int32_t factor = units_repair_factor(u, o);
        if (factor < REPAIR_NOT_ALLOWED) std::abort();
        if (units_repair_time(u, o) < 0 || units_repair_cost(u, o) < 0) std::abort();
    }
    if (units_pending_upgrade_time(u) < 0 || units_pending_upgrade_cost(u) < 0) std::abort();
    units_scaled_value(u);
    campaign_type_price(u.type);
    units_group_alias(u.type);

    std::memset(army_units, 0, sizeof army_units);
    std::memset(commanders, 0, sizeof commanders);
    army_units[0] = u;
    in.fill(&officer_offers[0], sizeof officer_offers[0]);
    in.fill(rank_records, sizeof rank_records);
    int32_t slot = buy_hire_officer(0);
    if (slot < 0) std::abort(); // the officer slots are empty
    const Commander& c = commanders[slot];
    if (c.rank < 1 || c.rank >= RANK_RECORD_COUNT || officer_offers[0].turns_left != 0) std::abort();
    int32_t type = int32_t(u.type);
    int32_t added = buy_add_unit(type);
    if (type < UNIT_TYPE_COUNT && added < 0) std::abort();
    if (added >= 0 && army_units[added].flags != BUY_UNIT_FLAGS) std::abort();
    return 0;
}
