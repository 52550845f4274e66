// What the units and buy screens share: the army panel's entries (name, strength
// bar, status icon, busy turns), the green palette ramp and the portrait remap, the
// portraits, the list box on the right and its scrolling by keys, arrows and thumb.
#pragma once
#include "platform/keyboard.h"
#include "platform/ui_list.h"

#include <cstddef>
#include <cstdint>

struct ArmyUnit;

enum {
    ARMY_PANEL_X = 6,
    ARMY_PANEL_Y = 8,
    ARMY_PANEL_W = 406,
    ARMY_PANEL_H = 464,
    ARMY_PAGE_SHOWN_W = 310, // the part of the panel the lists redraw
    ARMY_ROW_STEP = 19,
    ARMY_ROWS = 16,
    ARMY_COLUMN_0 = 10,
    ARMY_COLUMN_1 = 162,
    ARMY_FIRST_ROW = 3,
    ARMY_BAR_W = 27,
    ARMY_BAR_H = 3,
    ARMY_BAR_COLOUR = 122,
    ARMY_BUSY_BOX_COLOUR = 67,
    ARMY_BUSY_TEXT_COLOUR = 123,
    ARMY_MARKER_W = 146,
    ARMY_MARKER_H = 17,
    ARMY_ACTIVE_MAX = 32,
    ARMY_RESERVE_MAX = 16,
    TYPE_PANEL_X = 334,
    TYPE_PANEL_Y = 292,
    TYPE_PANEL_W = 241,
    TYPE_PANEL_H = 141,
    PORTRAIT_W = 60,
    PORTRAIT_H = 50,
    PORTRAIT_BYTES = PORTRAIT_W * PORTRAIT_H,
    PORTRAIT_X = 171,
    PORTRAIT_Y = 7,
    SIDE_LIST_X = 412,
    SIDE_LIST_Y = 5,
    SIDE_LIST_W = 163,
    SIDE_LIST_H = 287,
    SIDE_LIST_BAR_W = 22,
    SIDE_LIST_ARROW_H = 28,
    SIDE_LIST_THUMB_W = 16,
    SIDE_LIST_TRACK = SIDE_LIST_H - 2 * SIDE_LIST_ARROW_H,
    SIDE_LIST_HIT_LEFT = 413, // where a click counts as one on the list
    SIDE_LIST_HIT_RIGHT = 574,
    SIDE_LIST_HIT_TOP = 6,
    SIDE_LIST_HIT_BOTTOM = 291,
    LABEL_COLOUR = 107,
    VALUE_COLOUR = 125,
    ENABLED_COLOUR = 127,
    DISABLED_COLOUR = 125,
    OWN_BUTTON_LABEL = 122,
    OWN_BUTTON_DISABLED_LABEL = 73,
    OWN_BUTTON_W = 70,
    OWN_BUTTON_H = 28,
    GREEN_RAMP_FIRST = 128,
    GREEN_RAMP_COUNT = 64,
    UNIT_COLOURS_FIRST = 128, // the war map's unit colours a portrait is drawn in
    UNIT_COLOURS_COUNT = 128,
    SCROLL_ARROW_TICKS = 8,
    SAMPLE_LIST_TOGGLE = 5,
    SAMPLE_LIST_SCROLL = 6,
    SAMPLE_THUMB_DRAG = 7,
    PULSE_COLOUR = 123,
    PULSE_STEP_TICKS = 6,
    PULSE_HALF_PERIOD = 8,
};

// A line for a panel; a longer text is cut at the buffer's end.
void army_format(char* out, size_t size, const char* format, ...);

// Colour 123 glows between two greens, one step every 6 game ticks (half period 8).
struct ColourPulse {
    int32_t phase = 0;
    uint32_t last_step = 0;
};
void army_pulse_step(ColourPulse& pulse);

// The list's 32-bit value (an upgrade, a unit type or an offer slot) is kept in
// the row's spare bytes.
int32_t list_row_value(const ListItem& row);
void list_set_row(ListItem& row, uint8_t kind, const char* text, int32_t value);

// Entries 128-191 of the palette: (0, 4 i, 0).
void army_set_green_ramp(uint8_t* palette);
// UNITS.PAL and SYSTEM.PAL back to back; entry 128 + i shows unit colour i at its
// brightness in the green ramp, entries 0-127 map to themselves.
void army_build_portrait_remap(uint8_t* remap);
// The type's 60 x 50 portrait mapped through the table into dst (pitch); false
// when the type or its picture is missing.
bool army_draw_portrait(int32_t type, const uint8_t* remap, uint8_t* dst, int32_t pitch);

// The army slots of the active units (at most 32) and of the granted units that are
// not active (at most 16), in slot order.
int32_t army_list_active(uint8_t* slots);
int32_t army_list_reserve(uint8_t* slots);
// The place of entry i of a list of `rows` rows, in the panel.
void army_entry_place(int32_t i, int32_t rows, int32_t first_row, int32_t* x0, int32_t* y0);
// An army entry in the panel (pitch ARMY_PANEL_W) at (x0, y0): the name in its
// colour, the strength bar, the selection marker (or null), the status icon, the
// busy turns.
void army_draw_entry(uint8_t* panel, int32_t x0, int32_t y0, const ArmyUnit& unit, uint8_t name_colour,
                     const uint8_t* marker);

// The list box on the right with its pictures and rows; the thumb drag and the
// arrows pressed by a scroll command.
struct SideList {
    ListBox box{};
    ListItem* rows = nullptr;
    int32_t capacity = 0;
    uint8_t* background = nullptr;
    uint8_t* thumb = nullptr;
    uint8_t* up = nullptr;
    uint8_t* down = nullptr;
    uint8_t* work = nullptr;
    bool arrows_pressed = false;
    bool dragging = false;
    int32_t drag_last_y = 0;
    int32_t drag_start_x = 0, drag_start_y = 0, drag_start_offset = 0; // where the thumb was taken
};
// Loads a picture of `bytes` at *free (cleared first, so a missing one is blank) and
// moves *free past it.
uint8_t* army_load_picture(const char* name, int32_t bytes, uint8_t*& free);
// The screen's main picture: the content area of its frame picture (loaded into
// scratch; cleared when it is missing) with the army panel over its left.
void army_compose_main_picture(uint8_t* main_picture, const char* frame_name, const uint8_t* panel,
                               uint8_t* scratch);
// Loads its pictures from *free on (moving it) and sets the box up.
void side_list_load(SideList& l, ListItem* rows, int32_t capacity, const char* background,
                    uint8_t selection_mode, uint8_t*& free);
// The scroll keys (Up, Down, PgUp, PgDn, plain or grey); true when taken.
bool side_list_key(SideList& l, KeyCode key);
// A list hit of 2 to 6: starts a drag or scrolls as the keys.
void side_list_command(SideList& l, int32_t hit);
// Whether the screen's (x, y) lies on the list, its rim included.
bool side_list_contains(int32_t x, int32_t y);
// A left click at the screen's (x, y) on the list: the row hit (the box's hit test
// has toggled its selection), else -1 after the hit's command.
int32_t side_list_click(SideList& l, int32_t x, int32_t y);
// The row under the screen's (x, y), nothing changed; -1 none.
int32_t side_list_row_at(SideList& l, int32_t x, int32_t y);
// Each pass: the arrows after the countdown, the drag's end with the button up.
void side_list_step(SideList& l);
// The drag while the pointer moved.
void side_list_track(SideList& l);
void side_list_end_drag(SideList& l);
