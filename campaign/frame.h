// The frame every strategic screen shares: the 65-pixel column on the right with
// the status box (money, research points, turn), the nine screen buttons and the
// end-turn button with its sliding turn panel.
#pragma once
#include <cstdint>

enum {
    FRAME_COLUMN_W = 65,
    STATUS_BOX_X = 575,
    STATUS_BOX_Y = 17,
    STATUS_BOX_W = 65,
    STATUS_BOX_H = 89,
    STATUS_LABEL_COLOUR = 249,
    STATUS_VALUE_COLOUR = 207,
};

// Recomputes the research points of the coming turn (clamping the allocation) and
// draws the status box.
void campaign_draw_status_box();
