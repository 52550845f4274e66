/*
 * Adds up what the held territories produce and splits it between research points and money,
 * lowering a stored allocation the production can no longer pay for.
 */
#include "campaign/economy.h"

#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"

#include <algorithm>

int32_t campaign_production() {
    int32_t s = 0;
    for (const Territory& t : campaign_level.territories)
        if ((t.flags & TERRITORY_HELD) && t.reserve > 0) s += t.production;
    return s;
}

int32_t campaign_compute_research_points(int32_t* points, int32_t* income) {
    int32_t s = campaign_production();
    // With S = 100 and an allocation of 40, p is 33 and the income 100 - 99 = 1.
    int32_t p = std::min<int32_t>(player_state.research_allocation, s / PRODUCTION_PER_RESEARCH_POINT);
    player_state.research_points = p;
    player_state.research_allocation = uint16_t(p);
    if (points) *points = p;
    if (income) *income = s - PRODUCTION_PER_RESEARCH_POINT * p;
    return s;
}

int32_t production_clamp_allocation(int32_t wanted) {
    if (wanted <= 0) return 0;
    return std::min(wanted, campaign_production() / PRODUCTION_PER_RESEARCH_POINT);
}

int32_t production_research_share() {
    int32_t s = campaign_production();
    if (s == 0) return 0;
    // 300 is 3 production per point times 100 percent: 20 points of S = 120 give 50.
    return std::min<int32_t>(100, int32_t(player_state.research_allocation) * 300 / s);
}
