// The unit information screen on a battle unit: the side's units it steps through,
// the rename of a unit with an army record, and the unit's values column.
#include "battleview/unit_info.h"

#include "battle/state/records.h"
#include "campaign/state/records.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

namespace {

enum { SIDE_SLOTS = BATTLE_SIDE_SPLIT };

bool in_use(int32_t slot) {
    return battle_units[slot].slot_id != 0;
}
// A unit the player may look at: his own in use, the other side's in use and seen.
bool shown(int32_t slot) {
    if (!in_use(slot)) return false;
    return battle_is_player_slot(slot) || (battle_units[slot].flags & UNIT_VISIBLE);
}
int32_t side_base(int32_t unit) {
    return battle_is_player_slot(unit) ? 0 : int32_t(BATTLE_SIDE_SPLIT);
}
// The army record of a unit, -1 none (the index checked against the army).
int32_t army_of(int32_t unit) {
    const uint16_t index = battle_units[unit].army_index;
    if (!battle_is_player_slot(unit) || (index & ARMY_INDEX_NONE) || index >= ARMY_UNIT_COUNT) return -1;
    return index;
}

int32_t battle_type_of(int32_t unit) {
    return battle_units[unit].type;
}
int32_t battle_count_shown(int32_t unit) {
    int32_t n = 0;
    for (int32_t s = side_base(unit); s < side_base(unit) + SIDE_SLOTS; ++s) n += shown(s);
    return n;
}
int32_t battle_step(int32_t unit, int32_t direction) {
    const int32_t base = side_base(unit);
    for (int32_t i = 1; i <= SIDE_SLOTS; ++i) {
        const int32_t s = base + ((unit - base + direction * i) % SIDE_SLOTS + SIDE_SLOTS) % SIDE_SLOTS;
        if (shown(s)) return s;
    }
    return unit;
}
bool battle_may_rename(int32_t unit) {
    return battle_is_player_slot(unit) && !(battle_units[unit].army_index & ARMY_INDEX_NONE);
}
// The other side's types the campaign has not met show no description.
bool battle_hides_text(int32_t unit) {
    const int32_t type = battle_units[unit].type;
    if (battle_is_player_slot(unit)) return false;
    return type < 0 || type >= CAMPAIGN_UNIT_TYPES || !(unit_type_availability[type] & UNIT_TYPE_AVAILABLE);
}
void battle_rename(int32_t unit) {
    unitinfo_draw_name_list(battle_units[unit].name);
}

} // namespace

const UnitInfoSide unitinfo_battle_side = {
    true, battle_type_of,    battle_count_shown,   battle_step,   battle_may_rename,
    true, battle_hides_text, unitinfo_draw_values, battle_rename,
};

int32_t unitinfo_run_screen(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return -1;
    return unitinfo_run(unitinfo_battle_side, unit);
}

void unitinfo_draw_values(int32_t unit) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return;
    // The other side's action points stay hidden.
    unitinfo_draw_column(UNITINFO_COLUMN_BATTLE, unit, army_of(unit), !battle_is_player_slot(unit));
}
