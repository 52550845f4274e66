// The deployment at a battle's start: the player puts the chosen units on the map's
// start squares one at a time, may take placed ones back, and starts the battle
// with the start button. The unit to place next is selected_unit, filled from the
// army list but off the map; -1 once every unit is placed.
#pragma once
#include "gamedata/scripts/mission.h"

#include <cstdint>

enum : uint8_t { BUTTON_LIT = 0x08 };

// The army list of the deployment: its first (deploy_unit_count - units_placed)
// entries are the army records still to place, in the order they come.
void deploy_set_army_list(uint16_t* list);

// A facing 0-15 into the map for a unit just put on its cell: a base by the cell's
// place near the edges, turned by 0-2 steps at random.
uint8_t battle_pick_deploy_facing(int32_t unit);

// A left click on a map cell: the current unit is put there when the cell is a
// start square with its layer free. True when the pass ends.
bool deploy_place_at(int32_t cell);
// A right click without Shift on a unit: a placed army unit on a start square goes
// back into the list. True when the pass ends.
bool deploy_remove(int32_t unit);
// With every unit placed: the start button's lit look toggled and the bar redrawn.
void deploy_blink_start_button();
// With nothing to place: the start button pressed at once.
void deploy_press_start_if_empty();
// The start button: every placed unit's sight, full action points, the orders stage.
void deploy_start_battle(const MissionRecord* mission);
