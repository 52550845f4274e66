/*
 * Fits army records to the battle's unit information screen by handing unitinfo_run a table of
 * callbacks that take army slots. Stepping, counting and renaming work on army_units directly.
 * Drawing the values column instead rebuilds part of the battle state, so units standing in the
 * player's battle slots do not survive it.
 */
#include "campaign/army_info.h"

#include "battle/command.h"
#include "battle/state/records.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "campaign/state/records.h"

namespace {

enum { TEMPORARY_SLOT = 0 };

bool in_army(int32_t slot) {
    return army_units[slot].flags != 0;
}

int32_t army_type_of(int32_t slot) {
    return army_units[slot].type;
}
bool always(int32_t) {
    return true;
}
bool never(int32_t) {
    return false;
}
void army_rename(int32_t slot) {
    armyinfo_rename_dialog(slot);
}

// Filled by position, so the entries must keep the order of UnitInfoSide's fields.
const UnitInfoSide ARMY_SIDE = {
    false, army_type_of, armyinfo_count_shown,     armyinfo_step, always,
    false, never,        armyinfo_draw_type_stats, army_rename,
};

// The record's unit in battle slot 0, alone on the player's side.
void build_temporary_unit(int32_t army_slot) {
    // Ids are cleared before the hierarchy is built, so that it finds no other unit on the
    // player's side.
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT; ++s) battle_units[s].slot_id = 0;
    battle_create_unit_from_army(TEMPORARY_SLOT, army_slot, 0);
    battle_units[TEMPORARY_SLOT].slot_id = TEMPORARY_SLOT + 1;
    command_build_hierarchy();
    stats_update_unit(TEMPORARY_SLOT);
}

} // namespace

int32_t armyinfo_count_shown(int32_t army_slot) {
    int32_t n = 0;
    for (int32_t i = 1; i <= ARMY_UNIT_COUNT; ++i) n += in_army((army_slot + i) % ARMY_UNIT_COUNT);
    return n;
}

int32_t armyinfo_step(int32_t army_slot, int32_t direction) {
    for (int32_t i = 1; i <= ARMY_UNIT_COUNT; ++i) {
        // The second modulo repairs negative remainders: from slot 0 with direction -1, -1 % 48 is
        // -1, and adding 48 gives 47. The last pass, i = 48, lands on army_slot itself.
        const int32_t s = ((army_slot + direction * i) % ARMY_UNIT_COUNT + ARMY_UNIT_COUNT) % ARMY_UNIT_COUNT;
        if (in_army(s)) return s;
    }
    return army_slot;
}

bool armyinfo_rename_dialog(int32_t army_slot) {
    if (army_slot < 0 || army_slot >= ARMY_UNIT_COUNT) return false;
    return unitinfo_draw_name_list(army_units[army_slot].name);
}

int32_t armyinfo_run_screen(int32_t army_slot) {
    if (army_slot < 0 || army_slot >= ARMY_UNIT_COUNT) return -1;
    return unitinfo_run(ARMY_SIDE, army_slot);
}

void armyinfo_draw_type_stats(int32_t army_slot) {
    if (army_slot < 0 || army_slot >= ARMY_UNIT_COUNT) return;
    build_temporary_unit(army_slot);
    unitinfo_draw_column(UNITINFO_COLUMN_ARMY, TEMPORARY_SLOT, army_slot, false);
}
