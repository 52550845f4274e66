// VESA screen modes, the banked window and page flipping.
#pragma once
#include <cstdint>

void screen_set_text_mode();
