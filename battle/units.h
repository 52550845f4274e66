// A unit slot filled from its unit type, or from a record of the player's army.
#pragma once

// Fills the slot from the unit type in BattleUnit.type (set beforehand) and, unless
// cell is -1, gives it that cell as its position. Name, slot_id, type, facings,
// experience, rank, strength and behaviour are left as they are.
void battle_init_unit_slot(int slot, int cell);

// Builds the unit of army record army_index in the slot, off the map (slot_id 0),
// with its derived values; a non-zero use_assignment also takes the record's
// command data from command_assignments.
void battle_create_unit_from_army(int slot, int army_index, int use_assignment);
