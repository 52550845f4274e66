// The group step executor: during the other side's turn the battle asks it again and
// again for one decision. It works through the groups of the other side one at a time
// (reconnaissance groups first, then from the highest number down): prepares the group
// for its order, lists its units that are to act, and hands back one action a call for
// one unit, switching a group's order when the situation asks for it. When no group is
// left, a free-fire sweep lets every unit that can still shoot fire at its best target;
// then the turn ends.
#pragma once
#include "ai/work.h"

#include <cstdint>

// One decision; current is the group being carried out (-1 none), kept by the battle.
int32_t ai_run_group_step(uint8_t* record, int32_t* current);

// Cell choosers over the unit's movement range (each computes the range first and
// leaves its marks on the map).
int ai_best_destination(int unit, int prefer_costlier); // the least dangerous cell, -1 none
int ai_random_far_cell(int unit);                       // one of the farthest cells, 0 none
int ai_cell_toward_direction(int unit, int degrees);    // a near cell that way, 0 none
int32_t ai_choose_flight_cell(int32_t unit);            // farthest from spotted enemies, 0 none
int ai_choose_cover_cell(int unit);                     // a free cell to set down on, -1 none
