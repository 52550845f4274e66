// The strategic screens.
// PLACEHOLDER: screens_placeholder.cpp stands in for the strategic screen
// dispatcher until it is built.
#pragma once
#include "gamedata/ret_data.h"

// Runs the strategic screens and writes the player's choice into ret: state 1
// (menu), 2 (play the mission of ret->territory), 4 (game over) or 6 (a saved
// game was loaded).
// Headless: the answers of TARNVALE_SCREENS, each "state:territory" (for example
// "2:5,1"), then the keys.
void campaign_run_screens(RetData* ret);
