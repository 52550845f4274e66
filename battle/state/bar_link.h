// What the battle keeps for its bottom bar and the texts laid over the view: which
// parts of the bar are to be put on the screen again and by how many presentations
// (the loop and the combat actions set them after changing the bar), the bar's
// buttons, and the battle state that the presentation reads.
#pragma once
#include "platform/ui_button.h"

#include <cstdint>

enum {
    PANEL_BUTTON_SLOTS = 12,
    GROUP_NOTICE_SIZE = 64,
};

// The bar's parts to put on the screen, BAR_MARK_* (battleview/bar_state.h): 1 the
// left part, 2 the right, 4 the middle, 8 the side strips of wide screens.
extern uint8_t bar_marks;
// The presentations that still put the marked parts on the screen: 1, or 2 with a
// second display page. The full presentation counts it down in every call, from 0
// to 255; at 0 the marks are cleared.
extern uint8_t bar_redraw_count;

// The bar's buttons (positions from the bar's top-left corner), how many are in
// use, their pictures, and whether they must be drawn again.
extern ButtonRecord panel_buttons[PANEL_BUTTON_SLOTS];
extern int32_t panel_button_count;
extern ButtonImages panel_button_images;
extern uint8_t panel_buttons_dirty;

// The battle's state as the presentation reads it.
extern uint16_t battle_stage;      // 0 orders, 1 the action chooser is open, 2 deployment
extern uint32_t battle_phase;      // 0 normal, 1 reaction fire pending, 2 won, 3 lost, 4 back from it
extern uint32_t units_placed;      // the deployment's units on the map so far
extern uint32_t deploy_unit_count; // and the number it places
extern uint8_t overlay_changed;    // the view is to be shaded anew: the overlay's label is shown
extern char group_notice_text[GROUP_NOTICE_SIZE];
extern int32_t view_shake_rows; // rows the presented view lies lower while the screen shakes
