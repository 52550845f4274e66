// Where the cursor is drawn now, for the blitters' overlap test.
#pragma once
#include <cstdint>

// The drawn cursor's rectangle; width and height 0 while no cursor is shown.
void pointer_get_drawn_rect(uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height);
