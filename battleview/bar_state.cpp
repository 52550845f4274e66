#include "battleview/bar_state.h"

uint8_t bar_picture[BAR_WIDTH * BAR_HEIGHT];
uint8_t bar_background[BAR_WIDTH * BAR_HEIGHT];
uint8_t bar_marks = 0;
uint8_t bar_redraw_count = 0;
