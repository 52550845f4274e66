// Battle events: sections EventData(n) of the mission file that run when the player
// first sees a cell or a unit, or when the mission starts. A section's lines add
// units to either side or to the player's army (AddSpecialUnit), show a text that
// is spoken when a sample of its name exists (EventText), and play a movie
// (PlayCANAnimation). Every run draws the event's chance anew.
//
// AddSpecialUnit(kind, type, cell, rank, strength, name): kind SpecUnit1 (slot 48),
// SpecUnit2 (49), MissionUnit (a free slot 0-47), EnemyUnit (50-99), ArmyUnit or
// VoluntUnit (a new record of the player's army; at most 32 active, 16 granted by
// events); name "-" takes the type's.
#pragma once
#include <cstdint>

#include "gamedata/scripts/mission.h"

// event_run's phase: which lines run besides PlayCANAnimation, which always does.
enum EventPhase : int32_t { EVENT_PHASE_ALL = 1, EVENT_PHASE_NO_UNITS = 2, EVENT_PHASE_NO_TEXT = 3 };
// event_run's result.
enum EventResult : int32_t { EVENT_MISSING = 0, EVENT_RAN = 1, EVENT_MOVE_VIEW = 2 };

enum { EVENT_LINES_MAX = 64, EVENT_ARMY_ACTIVE_MAX = 32, EVENT_ARMY_GRANTED_MAX = 16 };

// Set when an event played a movie: the frame end fades the view in again.
extern int32_t fade_in_pending;

// EVENT_MISSING when the mission file or the section is missing; EVENT_MOVE_VIEW
// with the origin that shows the event written through the two pointers (nothing
// else done: run it again from there); else EVENT_RAN when a line the phase allows
// was reached.
int32_t event_run(BattleEvent* event, const char* mission_name, int32_t* origin_col, int32_t* origin_row,
                  int32_t no_sight, int32_t phase);
// Removes event `index`: the later ones move down. An index outside the count changes nothing.
void event_remove(int32_t index);
// The cell where a unit of the type added on `cell` goes: the cell, else a free
// neighbour that lets it in; when none, the unit on the cell is taken off the map.
int32_t event_find_free_cell(int32_t type, int32_t cell, int32_t origin_col, int32_t origin_row);
