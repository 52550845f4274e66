// PLACEHOLDER: bigmap_placeholder.cpp answers for the big map in headless runs
// that set TARNVALE_SCREENS, until those runs script the real screen. It runs the
// strategic frame with VMM_FULL.LZ and its screen button lit, shows the turn, the
// held and attacked territories and its keys, and takes:
//   P    play the first visible unheld territory with a held neighbour, with the
//        active units that are not busy, up to the rank's limit per mission;
//   Esc  back to the main menu;
//   D, G in a defence: defend the attacked territory, or give it up.
// It carries a turn's end on in every frame unless an attack waits for the
// player's choice.
// The answers of TARNVALE_SCREENS, one each time it waits: 0 ends the turn, 1 the
// menu, 2:t plays territory t (in a defence: defends), 3 gives up, 4 game over, 6
// a saved game was loaded. Then the keys.
#pragma once
#include <cstdint>

// The next screen code; before SCREEN_START_MISSION the territory to play.
int32_t bigmap_placeholder_run(int32_t* territory);
