/*
 * Puts the campaign's records back to their starting state: tables are zeroed, then links where 0
 * would be a real index become -1, and the player gets starting values.
 */
#include "campaign/records.h"

#include "battle/standins.h"

#include <cstring>

void campaign_reset_records() {
    std::memset(army_units, 0, sizeof army_units);
    for (ArmyUnit& a : army_units) a.position = -1;
    std::memset(commanders, 0, sizeof commanders);
    for (Commander& c : commanders) {
        c.command_slot = -1;
        c.unit = -1;
    }
    std::memset(officer_offers, 0, sizeof officer_offers);
    offer_cooldown = 0;
    officer_name_index = 0;
    std::memset(unit_type_availability, 0, sizeof unit_type_availability);
    std::memset(campaign_statistics, 0, sizeof campaign_statistics);

    player_state = PlayerState{};
    player_state.rank = 2;
    // Prestige starts at rank 2's own threshold, so rank_records must be filled before this runs.
    player_state.prestige = rank_records[2].prestige_needed;
    player_state.research_chosen = -1;
    player_state.money = 100;
    player_state.research_points = 10;
}
