// The middle and right parts of the bottom bar, for what lies under the pointer:
// the button plate with the panel buttons, the card of a unit, or the description
// of an attackable object or an exit square; and the status line, which tells what
// a move of the selected unit to the pointer's cell leaves it.
#pragma once
#include <cstdint>

enum { BOTTOM_BAR_UNIT = 0, BOTTOM_BAR_CELL = 1 };

// mode 0: target = slot + 1 of the unit under the pointer, 0 none; mode 1: target =
// a cell with an attackable object or an exit mark. pointer_cell: the cell under the
// pointer (0 none); selected: the player's selected unit or -1.
void panel_draw_bottom_bar(int32_t target, int32_t mode, int32_t pointer_cell, int32_t selected);
// The status line alone (restoring its strip unless middle_restored is set).
void panel_draw_status_line(int32_t pointer_cell, int32_t selected, bool middle_restored);
// The unit whose action points the panel buttons' captions show.
extern int32_t panel_selected_unit;
