// Units leaving the war map through combat, and units changing their type.
//
// Every destroyed unit, whatever destroyed it, goes through
// battle_remove_destroyed_unit, which books the loss everywhere it shows: a flag on
// its cell, the reinforcement budget, the key-unit and protected-unit flags, the
// battle statistics, the enemy AI's records, the objectives, the cell, the summon
// links, the sight, the slot, and for a unit of the player's army its officers and
// its army record. The caller redraws the map.
#pragma once
#include <cstdint>

#include "platform/picture.h"

enum {
    UNIT_TYPE_KEY = 83,           // its loss loses the campaign
    OTHER_TEXT_OFFICER_LOST = 41, // ends the line of a lost officer
};

void battle_remove_destroyed_unit(int slot);
// The officers riding the army record are released as when its unit is lost: the
// loss counted and shown, the command bonuses and the player units' values anew.
// The record itself is left as it is.
void battle_release_army_officers(int army_index);
// A flag picture on the cell of a destroyed ground unit, of the first side's set
// (map_flag_objects) for a unit with class bit 6, else of the second's.
void combat_plant_flag(int slot);
// Changes the unit into another type in place (take-off, landing, change of form):
// sight, values and picture anew, its attack marks and movement range rebuilt. A
// type outside the table changes nothing.
void battle_transform_unit(int slot, int type, int32_t origin_col, int32_t origin_row);
// An amount spread randomly around a: from 3a/4 up to below 3a/4 + 2(a - 3a/4).
int battle_vary_amount(int a);
// Draws the picture count times in a row into the view buffer, the first at view
// offset address + 48 rows + 80, each next step bytes further.
void battle_draw_repeated(const ByteRunFrame* sprite, uint32_t address, int32_t count, int32_t step);

// The fighting values that come with a unit type, copied into the unit (its name
// and strength stay): class bits, AP per attack and per step, the attack values,
// defence, byte 68, sight and weapon range.
void battle_copy_type_values(int slot, int type);
