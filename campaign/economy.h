// The campaign's economy: the production of the held territories, split each turn
// between research points (3 production each) and money.
#pragma once
#include <cstdint>

enum { PRODUCTION_PER_RESEARCH_POINT = 3 };

// S: the production of every held territory whose strategic reserve is not used up.
int32_t campaign_production();
// The research points of the coming turn (the allocation, at most S / 3), stored as
// the points and as the allocation; income = S - 3 x points. Either pointer may be
// null. Returns S.
int32_t campaign_compute_research_points(int32_t* points, int32_t* income);
// The points an allocation of `wanted` is allowed: 0 for none, at most S / 3.
int32_t production_clamp_allocation(int32_t wanted);
// The share of the production going to research, in percent (0-100).
int32_t production_research_share();
