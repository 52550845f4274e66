// Stand-in until the pointer module lands: the pointer calls the screen makes.
// Remove this header and pointer_standin.cpp when platform/pointer.h offers them.
#pragma once
#include <cstdint>

void pointer_lock_redraw();
void pointer_unlock_redraw();
void pointer_show();
void pointer_hide();
void pointer_patch_read_window();
// Where the cursor is drawn now and its size (the blitters' overlap test).
void pointer_get_drawn_rect(uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height);
