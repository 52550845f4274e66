// The command bonus: an officer whose command is in good order gets COMMANDER_BONUS,
// which decides whether he may go on a mission with the units chosen for it.
// The hierarchy: 32 positions, 8 companies of 4 positions (slots 64-71), 4
// battalions of 2 companies (128-131), 2 regiments of 2 battalions (256-257).
#pragma once
#include <cstdint>

enum {
    COMPANY_SLOT_FIRST = 64,
    BATTALION_SLOT_FIRST = 128,
    REGIMENT_SLOT_FIRST = 256,
    COMPANY_COUNT = 8,
    BATTALION_COUNT = 4,
    REGIMENT_COUNT = 2,
    COMPANY_POSITIONS = 4,
    COMPANY_READY_UNITS = 3,    // positions of a company that must hold a unit
    COMPANY_READY_NOT_BUSY = 2, // of those, units that must not be busy
};

// Recomputes COMMANDER_BONUS of every officer from the army's positions: a company
// gives it when at least 3 of its positions hold an active unit, 2 of them not busy,
// and its officer rides a unit that is not busy (inside his command or not); a
// battalion when both its companies give it and its officer rides a unit that is
// not busy; a regiment likewise over its battalions. Officers with busy turns hold
// no command here. Of two units on one position, or two officers on one slot, the
// later record counts.
void hierarchy_update_bonuses();
