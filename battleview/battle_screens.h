// The battle's modal screens that the player's loop opens from the war map besides
// the overview map and the go-to list (overview_map.h, goto_list.h): the unit
// information screen, the battle options (battle_options.h) and the help screen
// (help_screen.h).
// STAND-IN (unit information): battle_screens_standin.cpp returns at once, nothing
// shown, until the screen is built.
#pragma once
#include "battleview/battle_options.h"
#include "battleview/help_screen.h"

#include <cstdint>

// The unit information screen opened on a unit: the slot of the unit shown last,
// or -1 for none.
int32_t unitinfo_run_screen(int32_t unit);
