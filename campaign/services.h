// The campaign services the game's main flow calls between battles: territory
// visibility, research availability, the selection record, the mission of a
// territory, and what a level end does to the army and the money.
#pragma once
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"

#include <cstdint>

struct ArmyUnit;

enum { CAMPAIGN_SELECTION_COUNT = 7 };

// Choices the strategic screens carry from one visit to the next.
extern int16_t campaign_selection[CAMPAIGN_SELECTION_COUNT];
extern int16_t* campaign_selection_ptr;
// Set while an end of turn is half-way (an attack or granted units stopped it).
extern int32_t end_turn_in_progress;
// Cleared when a campaign's research definitions are read afresh: the next
// availability pass reads the prerequisite table again.
extern int32_t research_prereqs_loaded;

// Recomputes the visible territories and the level's attack grace and step;
// returns the grace.
int32_t campaign_update_visibility(CampaignLevel* level);
// Marks research items available or researched until a pass changes nothing.
void research_update_availability();
void campaign_reset_selection();
// Fills the record with the mission named in the territory; 0, or -1 when it
// could not be read (logged; the record holds what the reader left in it).
int32_t campaign_load_territory_mission(int32_t territory, MissionRecord* record);
// Completes a unit's running job: the workshop part, then the repair part.
void campaign_complete_job(ArmyUnit& unit);
// Completes every running job of the army at once; busy turns become 0.
void campaign_apply_upgrades();
// The strategic reserves of the held territories, summed.
int32_t campaign_sum_production();
