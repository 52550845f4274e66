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

// STAND-IN (unit losses): an amount spread from 3a/4 up to below 3a/4 + 2(a - 3a/4).
int battle_vary_amount(int a);
