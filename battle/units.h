// A unit slot filled from its unit type, or from a record of the player's army.
#pragma once
#include <cstdint>

// Fills the slot from the unit type in BattleUnit.type (set beforehand) and, unless
// cell is -1, gives it that cell as its position. Name, slot_id, type, facings,
// experience, rank, strength and behaviour are left as they are.
void battle_init_unit_slot(int slot, int cell);

// Builds the unit of army record army_index in the slot, off the map (slot_id 0),
// with its derived values; a non-zero use_assignment also takes the record's
// command data from command_assignments.
void battle_create_unit_from_army(int slot, int army_index, int use_assignment);

// A slot freed while an action still reads it (the dive's attack runs with the
// values left in the diver's record), -1 none. Searches for a free slot pass it over.
extern int32_t battle_slot_held;
// True when the slot is off the map and not held.
bool battle_slot_is_free(int slot);
