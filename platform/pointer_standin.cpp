// Stand-in until the pointer module lands: no cursor is ever drawn, so the
// calls only keep their balance. Remove with pointer_standin.h.
#include "platform/pointer_standin.h"

void pointer_lock_redraw() {}
void pointer_unlock_redraw() {}
void pointer_show() {}
void pointer_hide() {}
void pointer_patch_read_window() {}
void pointer_get_drawn_rect(uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height) {
    *x = *y = 0;
    *width = *height = 0; // no cursor: nothing overlaps
}
