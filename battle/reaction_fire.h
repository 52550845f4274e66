// Reaction fire of either side: the units that may fire at a moving unit, listed when
// the move enters the view of the other side, and the unit they fire at.
#pragma once
#include <cstdint>

enum { REACTION_FIRE_ROOM = 50 };

extern uint8_t reaction_fire_shooters[REACTION_FIRE_ROOM]; // unit slots
extern uint32_t reaction_fire_count;
extern uint32_t reaction_fire_target; // slot of the moving unit
