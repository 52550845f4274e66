// The war-map screen's bottom bar: a 640 x 100 picture under the view whose top 20
// rows lie over the view's last 20 rows (colour 0 shows the map through). It is
// three parts, each restored from the clean bar before it is redrawn and put on the
// screen as a whole, and two side strips on screens wider than 640:
//   left   columns 0-233    the selected unit's card
//   middle columns 234-406  the panel buttons and the status line
//   right  columns 407-639  the button plate, the card of the unit or the object
//                           under the pointer, the radar
// bar_marks says which parts the next presentations put on the screen, and
// bar_redraw_count how many presentations still do.
#pragma once
#include <cstdint>

enum {
    BAR_WIDTH = 640,
    BAR_HEIGHT = 100,
    BAR_TOP_ROWS = 20, // the rows over the view
    BAR_LEFT_X = 0,
    BAR_LEFT_WIDTH = 234,
    BAR_MIDDLE_X = 234,
    BAR_MIDDLE_WIDTH = 173,
    BAR_RIGHT_X = 407,
    BAR_RIGHT_WIDTH = 233,
};

// bar_marks
enum : uint8_t {
    BAR_MARK_LEFT = 1,
    BAR_MARK_RIGHT = 2,
    BAR_MARK_MIDDLE = 4,
    BAR_MARK_SIDES = 8,
    BAR_MARK_ALL = 15,
};

extern uint8_t bar_picture[BAR_WIDTH * BAR_HEIGHT];    // the composed bar
extern uint8_t bar_background[BAR_WIDTH * BAR_HEIGHT]; // the clean bar
extern uint8_t bar_marks;
extern uint8_t bar_redraw_count;
