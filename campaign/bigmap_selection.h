// The big map's army and officer list: its rows, the choice of units for a mission
// and what the choice makes of the commands, and the promotions the big map
// announces when it opens.
#pragma once
#include "platform/ui_list.h"

#include <cstdint>

enum {
    // 3 rows above the officers, 14 officers, a blank, a heading and 48 units.
    BIGMAP_LIST_ROWS = 67,
    BIGMAP_ROW_ALL = 4096,
    BIGMAP_ROW_NONE = 4097,
    BIGMAP_OFFICER_GROUP = 1, // the number of headings above a row
    BIGMAP_ARMY_GROUP = 2,
    BIGMAP_ICON_COMPANY = 0,
    BIGMAP_ICON_BATTALION = 1,
    BIGMAP_ICON_REGIMENT = 2,
    // OTHER texts of the list
    OTHER_ARMY_HEADING = 27,
    OTHER_OFFICER_HEADING = 29,
    OTHER_ALL_ROW = 30,
    OTHER_NONE_ROW = 31,
};

int32_t bigmap_row_value(const ListItem& row);
void bigmap_set_row_value(ListItem& row, int32_t value);

// The rows: the officer heading, all, none, one "%s %s" row (rank's short name,
// name) per officer who exists, holds a command and rides a unit, by command slot
// (equal slots in officer order), a blank, the army heading and one row per army
// record in use. Every row starts disabled; the groups are left to list_init.
int32_t bigmap_build_rows(ListItem rows[BIGMAP_LIST_ROWS]);

// After any change of the choice: officers' rows follow their units' rows, the
// commands whose units are chosen in good order become active (COMMANDER_ACTIVE,
// the units' ARMY_IN_ACTIVE_* marks) and the army rows get their command icons.
void bigmap_propagate_selection(ListItem* rows, int32_t count, int16_t army_group, int16_t officer_group);

// Toggles the army rows of an officer's command: when one of them can still be
// chosen, all that can are chosen (1); otherwise all are cleared (0). An officer
// without a command changes nothing (0).
int32_t bigmap_select_command_group(ListItem* rows, int32_t officer, int32_t count, int16_t army_group);

// A drag over the army rows with the left button held, after a click on an
// enabled army row.
enum { BIGMAP_DRAG_NONE = 0, BIGMAP_DRAG_UP = 1, BIGMAP_DRAG_DOWN = 2 };
struct BigmapDrag {
    bool active;
    int32_t last_row;
    int32_t direction; // BIGMAP_DRAG_*
};
// The pointer over row (-1 none): the rows passed over since the last one are
// toggled (a turn back includes the last row again), enabled army rows only, each
// followed by propagation. True when the rows changed.
bool bigmap_drag_to(ListItem* rows, int32_t count, BigmapDrag* drag, int32_t row, int16_t army_group,
                    int16_t officer_group);

// The player rises to the highest rank whose prestige he reaches (1 when he rose).
int32_t campaign_promote_player();
// Officers rise by experience, at most to one rank below the player, never down;
// the promoted officers' indices go into out. The count.
int32_t campaign_promote_officers(uint8_t out[]);
