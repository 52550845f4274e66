// The main menu.
// PLACEHOLDER: menu_placeholder.cpp stands in for the real main menu until it is
// built; it offers the menu's results and nothing else.
#pragma once
#include <cstdint>

// menu_run_main's choice; MENU_TUTORIAL + t is tutorial t + 1.
enum : int32_t {
    MENU_EXIT = 0,
    MENU_CAMPAIGN = 1,
    MENU_INTRO = 2,
    MENU_CREDITS = 3,
    MENU_TUTORIAL = 100,
};

// MENU_*.
// Headless: the answers of TARNVALE_MENU (for example "100,0"), then the keys.
int32_t menu_run_main();
