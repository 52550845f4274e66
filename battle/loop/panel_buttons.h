// The bottom bar's buttons in the battle: ten fixed ones for the view and the turn
// (records 0-9) and one or two that follow the selected unit (record 10, heal or the
// start of the battle; record 11, its type's special action). The pass refresh sets
// up their labels and enabled state, a click or a key presses one, and its action
// runs once in the first pass that is not busy; the pressed look lasts 16 game ticks.
#pragma once
#include "battle/state/bar_link.h"

#include <cstdint>

// The labels: each is the caption's index in button_texts and the action's code.
enum : uint16_t {
    LABEL_NEXT_NOT_DONE = 0,
    LABEL_NEXT_UNIT = 1,
    LABEL_OVERVIEW = 2,
    LABEL_GOTO_LIST = 3,
    LABEL_GROUND_FIRST = 4, // shown while air units are preferred
    LABEL_AIR_FIRST = 5,
    LABEL_OPTIONS = 6,
    LABEL_END_TURN = 7,
    LABEL_ALT_FORM = 9,
    LABEL_NORMAL_FORM = 10,
    LABEL_TRANSFORM = 22,
    LABEL_TRANSFORM_BACK = 23,
    LABEL_HEAL = 24,
    LABEL_TAKE_OFF = 27,
    LABEL_LAND = 28,
    LABEL_SUMMON = 29,
    LABEL_DESTROY = 35,
    LABEL_START_BATTLE = 36,
    LABEL_RETREAT = 41,
    LABEL_TRANSFORM_ANIMATED = 48,
    LABEL_TRANSFORM_BACK_ANIMATED = 49,
    LABEL_EXPLODE = 50,
    LABEL_STATUS_BOXES = 51,
    LABEL_UNIT_INFO = 65,
    LABEL_RESTART = 72,
};

enum {
    PANEL_FIXED_BUTTONS = 10,
    PANEL_BUTTON_WIDTH = 35,
    PANEL_BUTTON_HEIGHT = 29,
    PANEL_CARD_WIDTH = 234, // the selected unit's card left of the buttons
    PANEL_HEAL_RECORD = 10,
    PANEL_ABILITY_RECORD = 11,
    PANEL_LAYER_RECORD = 1,
    PANEL_RETREAT_RECORD = 7,
    PANEL_NEXT_NOT_DONE_RECORD = 8,
    MOUSE_LEFT = 1,
    MOUSE_RIGHT = 2,
    SAMPLE_CLICK = 39, // sample_names entry played by every button
};

// Lines of other_texts the retreat question and the groups read.
enum {
    OTHER_TEXT_LEAVING_UNITS = 32,
    OTHER_TEXT_LOST_UNITS = 33,
    OTHER_TEXT_RETREAT_QUESTION = 34,
    OTHER_TEXT_NONE_UNITS = 58,
    OTHER_TEXT_GROUP = 62, // a format with the group's number
};

// The pressed button: its record (-1 none), the mouse button that pressed it and
// whether its action ran.
struct PressedButton {
    int32_t index;
    int32_t mouse_button;
    uint8_t handled;
};
extern PressedButton pressed_button;
// Set by the start button of the deployment; the deployment ends the stage and clears it.
extern uint8_t battle_start_requested;

// The records at the battle start: positions and labels, records 0-9 disabled
// except the overview, the layer button and the go-to list; records 10 and 11 unused.
void panel_buttons_start(bool tutorial);
// After the deployment or when a saved battle resumes: records 0-9 enabled.
void panel_buttons_enable_fixed();
// The per-pass set-up of the enabled states and of records 10 and 11 for the stage
// and the selected unit; then the bar is drawn for what lies under the pointer.
void panel_buttons_refresh();
// 1 when the unit may heal: all its action points, and damage to repair or a reserve.
bool panel_unit_may_heal(int32_t unit);

// A click at (x, y) of the screen by a mouse button: the pressed marks cleared, and
// the first enabled record that holds the point inside the bar pressed when none is.
// True when a record was pressed.
bool panel_press_at(int32_t x, int32_t y, int32_t mouse_button);
// Presses the enabled record of a label as the left button would ("N", "H"). True
// when one was pressed.
bool panel_press_label(uint16_t label);
// The hovered record under the pointer; true when it changed.
bool panel_update_hover();
// The pressed button's action (once, while not busy) and its release after 16
// game ticks. True when the pass ends.
bool panel_run_pressed();
// The action of one label, as a press by the mouse button runs it.
void panel_run_action(uint16_t label, int32_t mouse_button);

// The unit strip and the bottom bar drawn anew and put on the screen.
void panel_refresh();

// The retreat question's text of the player's units that leave and that are lost,
// into out (size bytes, always terminated; names that do not fit are left out).
void panel_compose_retreat_text(char* out, int32_t size);
