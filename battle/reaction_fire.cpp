/*
 * Defines the shared shooter list, empty at start with count 0.
 */
#include "battle/reaction_fire.h"

uint8_t reaction_fire_shooters[REACTION_FIRE_ROOM];
uint32_t reaction_fire_count = 0;
uint32_t reaction_fire_target = 0;
