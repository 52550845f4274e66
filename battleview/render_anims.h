// Map animations on the war map. The 40 animation slots (slot 0 the selection arrow;
// the others placed by the map or started by combat, looping or one-shot) are drawn
// like units: erased by putting back the saved background, saved, queued on the
// draw list and drawn in depth order. A slot's saved background is a copy of its
// drawn run-length frame holding the pixels that were under it (at most 4800
// bytes). Cell animations loop in the terrain itself: each step draws its frame
// over the cell and has the units around it drawn again.
#pragma once
#include <cstdint>

enum { CELL_ANIMS_IN_VIEW_MAX = 200 };

// The cell animations collected for this frame (indices into cell_anims).
extern uint8_t cell_anims_in_view[CELL_ANIMS_IN_VIEW_MAX];
extern uint8_t cell_anims_in_view_count;
// The visible slots that the last anim_mark_visible_slots counted.
extern int32_t anim_visible_slot_count;

// Slots 1-39: visible when in use on an explored cell of the window; the count.
int32_t anim_mark_visible_slots(int32_t origin_col, int32_t origin_row);
void render_save_anim_slots_bg();
void render_queue_anim_slots(int32_t origin_col, int32_t origin_row);
void render_draw_anim_slot(int32_t slot);
// Puts back every drawn slot's background and frees the one-shot slots at their
// last frame (which is never shown).
void render_restore_anim_slots();
// One animation tick: every slot in use steps by its delay.
void anim_advance_slots();
// Before a scroll: no slot's saved background is trusted afterwards.
void render_clear_anim_drawn();

void anim_advance_cell_anims();
// 1 when a cell animation of an explored cell in the window was collected.
int32_t anim_collect_cell_anims(int32_t origin_col, int32_t origin_row);
void render_draw_cell_anims();
int32_t anim_cell_has_anim(int32_t cell);
int32_t anim_cells_have_anim(const int32_t cells[4]);
