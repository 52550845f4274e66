// The marks of a selected unit: the cells it can attack now and the cells it can
// reach with its action points left, shown by the view's overlays and read by the
// orders. Selecting a unit, the refresh of the selection, the turn start, a resumed
// battle and a unit's change of type mark them anew this way.
#pragma once
#include <cstdint>

// Clears the target marks, marks the unit's targets within its weapon range, then
// clears the movement range and computes the unit's own.
void battle_mark_selection(int32_t unit);
