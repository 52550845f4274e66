// The main menu.
// PLACEHOLDER: menu_placeholder.cpp stands in for the real main menu until it is
// built; it offers the menu's results and nothing else.
#pragma once
#include <cstdint>

// 0 exit the game, 1 play the campaign, 2 the intro, 3 the credits,
// 100 + t tutorial t + 1.
// Headless: the answers of TARNVALE_MENU (for example "100,0"), then the keys.
int32_t menu_run_main();
