// The battle's modal screens that the player's loop opens from the war map besides
// the overview map and the go-to list (overview_map.h, goto_list.h).
// STAND-IN (battle screens): battle_screens_standin.cpp returns at once, nothing
// picked or changed, until the screens are built.
#pragma once
#include <cstdint>

// The unit information screen opened on a unit: the slot of the unit shown last,
// or -1 for none.
int32_t unitinfo_run_screen(int32_t unit);
// The battle options (they may load a saved battle into the three values).
void hud_run_options(int32_t* selected, int32_t* view_col, int32_t* view_row);
// The help screen.
void hud_show_help();
