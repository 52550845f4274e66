// The pointer over the war map in the orders stage: which cell is highlighted, what
// a left click there would do (the hover mode) and the cursor that shows it, what
// the bottom bar shows beside the selected unit, the left and right clicks on the
// map, the action chooser that a cell offering two actions opens, and the unit
// information shown from a click.
#pragma once
#include <cstdint>

// hover_mode: what the cell under the pointer offers the selected unit.
enum : uint32_t {
    HOVER_MOVE = 1,          // in its movement range
    HOVER_GROUND_TARGET = 2, // a unit of the other side or an object it can attack
    HOVER_AIR_TARGET = 4,
    HOVER_OWN_GROUND = 8, // another of the player's ground units
    HOVER_OWN_AIR = 16,
    HOVER_UNIT_INFO = 32, // alone: the unit-information mode
};

enum : int32_t { SUBJECT_UNIT = 0, SUBJECT_CELL = 1 };

// What the bar shows beside the selected unit: a unit (value slot + 1) or a cell
// (value its index); value 0 nothing.
struct PanelSubject {
    int32_t kind;
    int32_t value;
};
extern PanelSubject panel_subject;

enum {
    CHOOSER_WIDTH = 60,
    CHOOSER_HEIGHT = 45,
    CHOOSER_ICON_A_X = 6, // the icons' hot areas from the picture's corner
    CHOOSER_ICON_B_X = 34,
    CHOOSER_ICON_Y = 4,
    CHOOSER_ICON_SIZE = 20,
    CHOOSER_CAPTION_Y = 28,
    CHOOSER_CAPTION_X = 4,
    CHOOSER_CAPTION_WIDTH = 53,
    CHOOSER_CAPTION_COLOUR = 143,
};

// The open action chooser: its two icons (ACTION_ICON_*), where its picture lies on
// the view, the hovered icon + 1 (0 none), the cell and hover mode of the click that
// opened it.
struct ActionChooser {
    int32_t icons[2];
    int32_t x, y;
    int32_t hovered;
    uint8_t redraw;
    int32_t cell;
    uint32_t hover_mode;
};
extern ActionChooser chooser;

// The hover mode of a cell for the selected unit under the overlay mode; 0 with a
// group selected, without a selected unit or without a cell.
uint32_t pointer_hover_mode(int32_t cell);
// The cursor that shows a hover mode.
uint8_t pointer_cursor_for(uint32_t mode);
// What the bar shows for a cell (0 none); shift swaps the layer preference.
PanelSubject pointer_panel_subject(int32_t cell, bool shift);

// The per-pass pointer step: when the pointer moved since pointer_cache, the
// highlighted cell, the hover mode and cursor, the hovered bar button and the bar.
void pointer_update();

// The latched left click in the orders or deployment stage. True when the pass ends.
// In the deployment a click on a cell is left to the deployment: *deploy_cell gets
// it (0 otherwise).
bool pointer_left_click(int32_t* deploy_cell);
// The latched right click in the orders or deployment stage. True when the pass
// ends. In the deployment a click without Shift on a placed unit is left to the
// deployment: *deploy_unit gets the unit (-1 otherwise).
bool pointer_right_click(int32_t* deploy_unit);
// One pass of the open chooser (battle_stage 1) with the key read in this pass.
void pointer_run_chooser(int32_t key);
// The chooser's picture and the hovered icon's caption into the view buffer
// (the idle part, when its redraw is asked for or rectangles are pending), and the
// picture straight onto the screen after the pass's presentation.
void pointer_draw_chooser(bool rects_pending);
void pointer_put_chooser();

// The unit information screen opened on a unit, and what follows it.
void pointer_show_unit_info(int32_t unit);
