// Selecting one of the player's units on a clicked cell: its targets and movement
// range are marked (battle_mark_selection) and the selection arrow, animation slot
// 0, is put over it.
#pragma once
#include <cstdint>

// The player's unit on the cell's ground (or air) level: *unit and the result are
// its slot; -1, with nothing changed, when the level holds no unit of the player's.
int32_t view_select_ground_unit(int32_t* unit, int32_t cell);
int32_t view_select_air_unit(int32_t* unit, int32_t cell);
