/*
 * Holds the one shared table of unit types, zeroed until filled.
 */
#include "gamedata/unit_type.h"

UnitType unit_types[UNIT_TYPE_COUNT];
