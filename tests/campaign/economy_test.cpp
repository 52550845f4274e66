// Production, research points and income.
#include "campaign/economy.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Held territories producing 12 and 8 with reserves left (S = 20), a held one with
// its reserve used up and an unheld one, which produce nothing.
void twenty_production() {
    // The level is one global record, so it is emptied first; territories not set below are unheld
    // and produce nothing.
    std::memset(&campaign_level, 0, sizeof campaign_level);
    Territory* t = campaign_level.territories;
    t[1].flags = TERRITORY_HELD, t[1].production = 12, t[1].reserve = 100;
    // A reserve of 1 is less than the production of 8, yet the full 8 counts: any reserve above 0
    // is enough.
    t[2].flags = TERRITORY_HELD, t[2].production = 8, t[2].reserve = 1;
    t[3].flags = TERRITORY_HELD, t[3].production = 50, t[3].reserve = 0;
    t[4].production = 70, t[4].reserve = 300;
}

TEST(Economy, ResearchPointsTakeThreeProductionEachAndTheRestIsIncome) {
    struct Case {
        uint16_t allocation;
        int32_t points, income; // points = min(allocation, 20 / 3), income = 20 - 3 x points
    };
    const Case cases[] = {{9, 6, 2}, {3, 3, 11}, {6, 6, 2}, {0, 0, 20}};
    twenty_production();
    for (const Case& c : cases) {
        player_state.research_allocation = c.allocation;
        // No case expects 99, so a call that failed to write the field would show.
        player_state.research_points = 99;
        int32_t points = -1, income = -1;
        EXPECT_EQ(campaign_compute_research_points(&points, &income), 20) << c.allocation;
        EXPECT_EQ(points, c.points) << c.allocation;
        EXPECT_EQ(income, c.income) << c.allocation;
        EXPECT_EQ(int(player_state.research_points), c.points) << "the coming turn's points";
        // The call writes the clamped figure back, 9 becoming 6, which is why the loop sets the
        // allocation anew for each case.
        EXPECT_EQ(int(player_state.research_allocation), c.points) << "the allocation is kept clamped";
    }
    player_state.research_allocation = 9;
    EXPECT_EQ(campaign_compute_research_points(nullptr, nullptr), 20) << "either pointer may be empty";
}

TEST(Economy, TheResearchShareIsCappedAtAHundredAndZeroWithoutProduction) {
    struct Case {
        uint16_t allocation;
        int32_t share; // allocation x 300 / 20, at most 100
    };
    // Each point costs three production, hence the 300: 6 points are 1800 / 20 = 90 percent, and 7
    // would be 105, cut to 100.
    const Case cases[] = {{6, 90}, {7, 100}, {1, 15}, {0, 0}};
    twenty_production();
    for (const Case& c : cases) {
        player_state.research_allocation = c.allocation;
        EXPECT_EQ(production_research_share(), c.share) << c.allocation;
    }
    // Production is the divisor of the share, so an empty level must give 0 without dividing.
    std::memset(&campaign_level, 0, sizeof campaign_level);
    player_state.research_allocation = 5;
    EXPECT_EQ(production_research_share(), 0) << "S 0";
}

TEST(Economy, TheAllocationIsClampedToWhatTheProductionPays) {
    struct Case {
        int32_t wanted, allowed; // 0 for none, at most 20 / 3
    };
    // 20 / 3 is cut to 6, so 7 is the first request to be lowered; a negative one becomes 0.
    const Case cases[] = {{-4, 0}, {0, 0}, {1, 1}, {6, 6}, {7, 6}, {1000, 6}};
    twenty_production();
    for (const Case& c : cases) EXPECT_EQ(production_clamp_allocation(c.wanted), c.allowed) << c.wanted;
}

TEST(Economy, TheReserveSumCountsHeldTerritoriesWhateverTheirReserve) {
    twenty_production();
    // The two sums differ in what they add: the first takes the production of held territories
    // with a reserve left, 12 + 8, the second adds up the reserves themselves.
    EXPECT_EQ(campaign_production(), 20) << "a used-up reserve produces nothing";
    EXPECT_EQ(campaign_sum_production(), 101) << "100 + 1 + 0: the unheld 300 is not counted";
}

} // namespace
