// Stand-ins for tables and services that other areas own and that the battle's
// rules read. Each block carries the real name, so the code that uses it does not
// change when the owner's version arrives: delete the block (and its definition in
// standins.cpp) and include the owner's header instead.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "gamedata/scripts/level.h" // the campaign level, whose number the rank scaling reads
#include "gamedata/tables.h"        // experience and formation bonuses, upgrades, upgrade groups, ranks

// STAND-IN (heal and special abilities): the readiness tests of the take-off and of
// summoning, which the enemy AI asks before it orders an ability.
// 1 when the unit's type takes off (kind 7), its cell's air level is free and its
// action points cover the ability's cost.
int ability_can_use_kind7(int unit);
// 1 when the unit may summon now: its side has fewer than 50 units in use, it is no
// summoner yet, its action points cover the cost, and the summoned type finds room (the
// air level of its cell for a flyer, else a free ground level of one of its four edge
// neighbours that lets the type in, away from the map's border).
int ability_can_summon(int unit);
