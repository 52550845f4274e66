// The battle's modal screens that the player's loop opens from the war map besides
// the overview map and the go-to list (overview_map.h, goto_list.h): the unit
// information screen (unit_info.h), the battle options (battle_options.h) and the
// help screen (help_screen.h).
#pragma once
#include "battleview/battle_options.h"
#include "battleview/help_screen.h"
#include "battleview/unit_info.h"
