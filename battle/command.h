// The command hierarchy in battle: which commands of the player's officers are in
// force with the units actually present, and what follows when officers are lost.
//
// Positions 0-31 of the army: company k is 4k..4k+3, battalion b is companies 2b and
// 2b+1, regiment r battalions 2r and 2r+1. Command slots: 64 + k, 128 + b, 256 + r.
#pragma once
#include <cstdint>

enum {
    COMMAND_COMPANIES = 8,
    COMMAND_BATTALIONS = 4,
    COMMAND_REGIMENTS = 2,
    COMMAND_SLOT_COMPANY = 64,
    COMMAND_SLOT_BATTALION = 128,
    COMMAND_SLOT_REGIMENT = 256,
};

// The level of a command slot (1 company, 2 battalion, 3 regiment), 0 for -1 and for
// every slot outside 64-71, 128-131 and 256-257.
int command_slot_level(int command_slot);

// Recomputes the command data of player slots 0-49 and the in-force bit of every
// officer.
void command_build_hierarchy();
// The officers lost with army record army_index's unit, written to out (room for 14
// bytes); returns their number.
int command_release_commanders(int army_index, uint8_t* out);
// Gives units that lost their command level the next remaining one and recomputes
// the officer bits of every command mark.
void command_update_bonuses();
