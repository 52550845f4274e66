// The redraws of the war map, each in the one order the renderer relies on:
//
//   full redraw:    the low row above the window (or the top border), every cell of
//                   the window, the units and slots in view marked, then the tail;
//   partial redraw: view_redraw_begin (units erased, slot backgrounds put back),
//                   the frame's changes (new unit pictures, cell animation frames,
//                   a highlighted cell), view_redraw_end (backgrounds saved, slots
//                   and units queued, the draw list drawn);
//   animation tick: cell animations and slots advanced, then a partial redraw when
//                   a cell animation or a visible slot is in the window.
//
// The changed rectangles are left in dirty_rects for the frame's presenter (a full
// redraw presents the whole view instead).
#pragma once
#include <cstdint>

void view_redraw_full(int32_t origin_col, int32_t origin_row);
// The row above the window: its low cells, or at the map's first row the top
// border (when cell 0 lies at the lowest level).
void view_draw_row_above(int32_t origin_col, int32_t origin_row);
void view_redraw_begin();
void view_redraw_end(int32_t origin_col, int32_t origin_row);
// acting_unit >= 0: only the units around it are redrawn (a move, an attack or
// another action runs). full_pending: a full redraw follows anyway, so none here.
void view_animation_tick(int32_t origin_col, int32_t origin_row, int32_t acting_unit, bool full_pending);
