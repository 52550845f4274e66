// The small redraw procedures of the battle: a unit drawn anew with its picture,
// the selection arrow (animation slot 0) put over a unit, and the redraw of a unit
// that moves or fires, which redraws only the units near it.
#pragma once
#include <cstdint>

// 1 while the selection arrow is to stay hidden (the deployment).
extern int32_t selection_arrow_hidden;

// Redraws the units and animation slots with the unit's picture loaded anew (frame
// 0 standing, 1 in motion); presents nothing.
void battle_draw_unit(int slot, int32_t origin_col, int32_t origin_row, int32_t frame);
// Puts the selection arrow over the unit: slot 0's cell and offset, and its visible
// bit while the arrow is not hidden and the unit is in view.
void battle_set_unit_screen_pos(int slot);
// The redraw of a moving or firing unit, drawing only the units near it: its
// standing picture (base null) or frame `frame` of the named picture.
void battle_redraw_moving_unit(int slot, const char* base, int32_t frame, int32_t origin_col,
                               int32_t origin_row);
