/*
 * Fills battle slots with a unit's starting values. Building from an army record copies the type
 * and the record's own values first, then runs the general initialisation, which reads that type,
 * and last adds the army index and command data, which the initialisation resets. A slot_id of 0
 * marks a slot as off the map, and both functions leave putting the unit on the map to the caller.
 */
#include "battle/units.h"

#include "battle/state/records.h"
#include "battle/stats.h"
#include "campaign/state/records.h"

#include <cstring>

int32_t battle_slot_held = -1;

bool battle_slot_is_free(int slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS && battle_units[slot].slot_id == 0 &&
           slot != battle_slot_held;
}

void battle_init_unit_slot(int slot, int cell) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    BattleUnit& u = battle_units[slot];
    const UnitType& t = battle_unit_type(u);

    // Assigned, so all earlier flags are lost. The other side's units start hidden;
    // los_commit_visibility sets the flag when it finds them on a seen cell.
    u.flags = battle_is_player_slot(slot) ? uint32_t{UNIT_VISIBLE} : 0u;
    u.army_index = ARMY_INDEX_NONE;
    u.drawn_offset = 0;
    u.damage = 0;
    u.bg_saved = 0;

    u.figures = t.figures;
    u.class_bits = t.class_bits;
    u.ability = t.ability;
    u.sight = t.sight;
    u.ap = u.ap_max = t.ap_max;
    u.ap_attack = t.ap_attack;
    u.ap_step = t.ap_step;
    u.strength_max = t.strength_max;
    u.weapon_range = t.weapon_range;
    u.type_byte_68 = t.type_byte_68;
    std::memcpy(u.attack, t.attack, sizeof u.attack);
    u.defence = t.defence;
    u.entrench_countdown = t.entrench_delay;

    u.morale = 100;
    u.strength_reserve = 0;
    u.entrenchment = 0;
    u.reinforcement_point = 0;
    u.picture_state[0] = u.picture_state[1] = 0;
    u.idle_turns = 0;
    u.ap_penalty = 0;
    u.ai_group = 0;
    u.ai_state = 0;
    u.command_level = 0;
    u.command_mark = 0;
    u.seen_by_enemy = 0;
    u.height_line_rows = 0;
    u.status_saved = 0;
    std::memset(u.commanders, COMMANDER_NONE, sizeof u.commanders);
    u.group = -1;

    // A cell outside the table would give a position no map cell has.
    if (cell != -1 && cell >= 0 && cell < MAP_CELL_CAPACITY && map_width > 0) {
        // With map_width 40, cell 85 gives row 2 and column 85 - 80 = 5. Only the unit's side is
        // written; the map cell gets no reference to the unit here.
        u.row = static_cast<uint16_t>(cell / map_width);
        u.col = static_cast<uint16_t>(cell - u.row * map_width);
        u.cell = static_cast<uint16_t>(cell);
        u.cell_address = map_cells[cell].view_offset;
    }
}

void battle_create_unit_from_army(int slot, int army_index, int use_assignment) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    if (army_index < 0 || army_index >= ARMY_UNIT_COUNT) return;
    BattleUnit& u = battle_units[slot];
    const ArmyUnit& a = army_units[army_index];

    u.type = a.type;
    u.strength = a.strength;
    u.rank = static_cast<uint8_t>(a.rank & 0xFF);
    u.experience = a.experience;
    // The army name may lack its terminator in a damaged save.
    std::memcpy(u.name, a.name, sizeof u.name);
    u.name[sizeof u.name - 1] = 0;

    battle_init_unit_slot(slot, -1);
    u.army_index = static_cast<uint16_t>(army_index);

    if (use_assignment) {
        int count = command_assignment_count;
        // The count comes from a battle save: never walk past the table.
        if (count > COMMAND_ASSIGNMENT_SLOTS) count = COMMAND_ASSIGNMENT_SLOTS;
        // The first matching entry wins. Without one, the level 0 and COMMANDER_NONE set by the
        // initialisation remain.
        for (int i = 0; i < count; ++i) {
            const CommandAssignment& c = command_assignments[i];
            if (c.army_index != army_index) continue;
            u.command_level = static_cast<uint8_t>(c.command_level);
            u.command_mark = static_cast<uint8_t>(c.command_mark);
            for (int l = 0; l < 3; ++l) u.commanders[l] = static_cast<uint8_t>(c.commanders[l]);
            break;
        }
    }

    // stats_update_unit does nothing for a slot off the map, so the slot poses as occupied for
    // this call. Afterwards it counts as free again, and a search may hand it out until the caller
    // sets slot_id.
    u.slot_id = static_cast<uint8_t>(slot + 1);
    stats_update_unit(slot);
    u.slot_id = 0;
}
