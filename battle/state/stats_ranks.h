// Experience ranks: the experience a unit type needs for each level, the rank an
// experience value gives, and the experience a new unit of a given level starts
// with. The level and mission scripts, the rules and the campaign read them.
#pragma once
#include <cstdint>

#include "gamedata/unit_type.h"

enum { STATS_MAX_RANK = 11, STATS_MAX_LEVEL = 13 };

// Experience needed for level L (L = rank + 1).
int stats_calc_rank_threshold(const UnitType& t, int level);
// Rank 0-11 from experience.
int stats_calc_rank(const UnitType& t, int32_t experience);
// An experience value in the lower half of the band of rank L - 1; the random part
// only with randomise set.
int32_t stats_roll_experience(const UnitType& t, int level, int randomise);
