// What the units and buy screens' tests share: the records those screens read,
// emptied, with every unit type named "T<n>" and the big map's texts "B<n>"; type
// groups and type prices set in a line each; the list's rows read back as text.
#pragma once
#include "campaign/state/records.h"
#include "campaign/unit_prices.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/screen.h"
#include "platform/ui_list.h"
#include "tests/support/ui_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace armytest {

struct ArmyScreenTest : uitest::UiTest {
    std::vector<uint8_t> pictures = std::vector<uint8_t>(800000); // the screen's pictures

    // Fresh campaign records, no research items or upgrade groups, and the types
    // "T<n>" of `strength` members; research items 0 and 1 are left to price types.
    void reset_records(uint8_t strength) {
        std::memset(unit_types, 0, sizeof unit_types);
        std::memset(research_items, 0, sizeof research_items);
        std::memset(upgrade_group_types, 0, sizeof upgrade_group_types);
        std::memset(upgrade_group_counts, 0, sizeof upgrade_group_counts);
        std::memset(big_map_texts, 0, sizeof big_map_texts);
        campaign_reset_records();
        for (int t = 0; t < UNIT_TYPE_COUNT; ++t) {
            std::snprintf(unit_types[t].name, sizeof unit_types[t].name, "T%d", t);
            unit_types[t].strength_max = strength;
        }
        research_count = 2;
        for (int i = 0; i < 30; ++i) std::snprintf(big_map_texts[i], BIG_MAP_TEXT_SIZE, "B%d", i + 1);
    }
    void group(int g, std::vector<int> types) {
        upgrade_group_counts[g] = int16_t(types.size());
        for (size_t i = 0; i < types.size(); ++i) upgrade_group_types[g][i] = int16_t(types[i]);
    }
    void price(int item, int type, int amount) {
        research_items[item].group = TYPE_PRICE_RESEARCH_GROUP;
        research_items[item].data = uint16_t(type);
        research_items[item].price = uint16_t(amount);
    }
    // The item row with this text, -1 none.
    static int row_of(const ListItem* rows, int count, const char* text) {
        for (int i = 0; i < count; ++i)
            if (rows[i].kind == LIST_LINE && std::string(rows[i].text) == text) return i;
        return -1;
    }
    // The rows as "text+" (enabled) or "text-" (disabled) for items, the text for
    // headings and "_" for blank rows, each followed by a space.
    static std::string listed(const ListItem* rows, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            const ListItem& r = rows[i];
            out += r.kind == LIST_EMPTY ? "_" : std::string(r.text);
            if (r.kind == LIST_LINE) out += (r.flags & LIST_DISABLED) ? "-" : "+";
            out += " ";
        }
        return out;
    }
    static uint8_t shown(int x, int y) {
        uint8_t p;
        screen_get_rect(x, y, 1, 1, &p);
        return p;
    }
};

} // namespace armytest
