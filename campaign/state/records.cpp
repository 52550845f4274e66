/*
 * Defines the campaign's global records and two routines that work on them. The reset zeroes whole
 * arrays first and then writes the fields whose empty or starting value is not 0. The marking
 * routine folds the army into the availability table; it only sets bits, so a type whose units are
 * gone keeps its marks.
 */
#include "campaign/state/records.h"

#include "gamedata/tables.h"

#include <cstring>

ArmyUnit army_units[ARMY_UNIT_COUNT];
Commander commanders[COMMANDER_COUNT];
OfficerOffer officer_offers[OFFICER_OFFER_COUNT];
PlayerState player_state;

int32_t difficulty = 0;
int32_t offer_cooldown = 0;
int32_t officer_name_index = 0;
int32_t campaign_statistics[CAMPAIGN_STATISTICS_COUNT];
uint16_t unit_type_availability[CAMPAIGN_UNIT_TYPES];
uint8_t strategic_base_palette[768];

int32_t level_number = 2;

uint16_t mission_unit_list[ARMY_UNIT_COUNT];
uint16_t mission_unit_count = 0;

// Leaves difficulty, level_number, the palette and the mission list as they are.
void campaign_reset_records() {
    std::memset(army_units, 0, sizeof army_units);
    // Position 0 is a real place in the layout, so this must follow the memset.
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
    // Reads the threshold of the rank set above, so rank_records must already be filled.
    player_state.prestige = rank_records[2].prestige_needed;
    player_state.research_chosen = -1;
    player_state.money = 100;
    player_state.research_points = 10;
}

void mark_army_unit_types() {
    for (const ArmyUnit& a : army_units) {
        if (!(a.flags & (ARMY_ACTIVE | ARMY_EVENT_GRANTED))) continue;
        // A type from a save file outside the table would mark past its end.
        if (a.type >= CAMPAIGN_UNIT_TYPES) continue;
        unit_type_availability[a.type] |= UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE;
    }
}
