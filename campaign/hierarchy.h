// The hierarchy screen: one half of the army's command hierarchy at a time (a
// regiment, its 2 battalions, their 4 companies and 16 positions) beside the list
// of units and officers. Units are put on positions, officers on commands, and an
// officer is given the unit he rides.
#pragma once
#include "campaign/command_bonus.h"
#include "campaign/state/records.h"
#include "platform/ui_list.h"

#include <cstdint>

enum {
    // The army heading, 48 units, a blank, the officer heading and 14 officers.
    HIERARCHY_LIST_ROWS = 65,
    HIERARCHY_PAGE_PLACES = 16,
    HIERARCHY_PAGE_W = 406,
    HIERARCHY_PAGE_H = 464,
    HIERARCHY_MARKERS = 5,
    HIERARCHY_SECTION_ARMY = 1,
    HIERARCHY_SECTION_OFFICERS = 2,
    HIERARCHY_BAR_W = 27, // a full strength bar
};

// The markers kept packed: UNT_ACT, PRP_ACT, PLK_ACT, BRG_ACT, RTA_SEL.
enum { MARKER_UNIT = 0, MARKER_COMPANY = 1, MARKER_BATTALION = 2, MARKER_REGIMENT = 3, MARKER_SELECTED = 4 };
struct HierarchyMarker {
    const uint8_t* packed; // null: not loaded, never drawn
    int32_t size;
    int32_t w, h;
};

// The screen's state over one visit.
struct Hierarchy {
    int32_t positions[ARMY_POSITION_COUNT]; // army index, -1 empty
    int32_t companies[COMPANY_COUNT];       // officer index, -1 none
    int32_t battalions[BATTALION_COUNT];
    int32_t regiments[REGIMENT_COUNT];
    int32_t page = 0;
    int32_t selected_slot = -1; // the command whose officer's unit is being chosen, -1 none
    ListItem rows[HIERARCHY_LIST_ROWS];
    uint8_t sections[HIERARCHY_LIST_ROWS]; // HIERARCHY_SECTION_* of each row, 0 headings and blanks
    int32_t count;
    HierarchyMarker markers[HIERARCHY_MARKERS];
};

// The positions from the army (a position claimed twice goes to the first unit, the
// other loses it; every ARMY_UNDER_COMMAND is cleared) and the slot tables from the
// officers holding commands (busy ones too).
void hierarchy_build_tables(Hierarchy& h);
// The rows: the army heading (OTHER 27), the active units, a blank when any officer
// record is in use, the officer heading (OTHER 28) and the officers who exist.
int32_t hierarchy_build_rows(Hierarchy& h);
// Marks the units in the command's positions ARMY_UNDER_COMMAND, clearing the rest.
void hierarchy_mark_command_units(int32_t slot, const int32_t positions[ARMY_POSITION_COUNT]);
// Whether a command is active, over the screen's tables: a company ready (3 of its
// positions held, 2 of those units not busy) whose officer rides a unit that is not
// busy; a battalion or regiment over both of its commands below likewise.
bool hierarchy_command_active(const Hierarchy& h, int32_t slot);
// A strength bar's width: strength x 27 / maximum (0 without a maximum).
int32_t hierarchy_bar_width(int32_t strength, int32_t maximum);

// The page drawn into page (406 x 464) over background, and put on the screen.
void hierarchy_draw_page(const Hierarchy& h, uint8_t* page, const uint8_t* background);

// The player's actions, at screen points (left and right clicks); what they leave
// is in the records and in h. True when the point lay in a region of the page.
bool hierarchy_left_click(Hierarchy& h, int32_t x, int32_t y);
bool hierarchy_right_click(Hierarchy& h, int32_t x, int32_t y);
// Selects a list row as a click on it does (mode 0).
void hierarchy_select_row(Hierarchy& h, int32_t row);
// The row of an army unit or an officer, -1 none.
int32_t hierarchy_row_of(const Hierarchy& h, int32_t section, int32_t index);

// Shows a message (MSG0005, 0006, 0007, 0009) with its box's top at y + 4 when its
// text loads; tests may put their own here.
extern void (*hierarchy_message)(const char* name, int32_t y);

// The screen's state while it runs (for tests), and the screen itself.
Hierarchy& hierarchy_state();
int32_t hierarchy_run_screen();
