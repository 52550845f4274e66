/*
 * Reports the last drawn cursor position even at show count zero, when only the size drops to 0.
 */
#include "platform/pointer_glue.h"

#include "platform/pointer.h"

void pointer_get_drawn_rect(uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height) {
    *x = pointer_drawn_x;
    *y = pointer_drawn_y;
    bool shown = pointer_show_count > 0;
    *width = shown ? cursor_size.width : 0;
    *height = shown ? cursor_size.height : 0;
}
