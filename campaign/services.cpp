/*
 * Works out, between battles, what the campaign's map, research and army records should hold next,
 * changing the shared global tables in place. Visibility spreads from held territories to their
 * neighbours and yields the level's attack timing. Research availability is settled by repeated
 * passes over the items, since one finished item can open others. Unit jobs are completed in two
 * stages, workshop before repair, so a repair works with the type and strength limit the workshop
 * has just set. Indexes that may come from a save file are checked before they reach a table.
 */
#include "campaign/services.h"

#include "battle/stats.h"
#include "campaign/state/records.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/log.h"

#include <strings.h>

#include <cstring>

int16_t campaign_selection[CAMPAIGN_SELECTION_COUNT];
int16_t* campaign_selection_ptr = campaign_selection;
int32_t end_turn_in_progress = 0;
int32_t research_prereqs_loaded = 0;

int32_t campaign_update_visibility(CampaignLevel* level) {
    Territory* t = level->territories;
    // Only the visible flag is rebuilt from nothing. TERRITORY_TIME_RUNS and TERRITORY_DISCOVERED
    // are set below but not cleared here, so a territory that loses its held neighbour stays
    // discovered.
    for (int i = 0; i < TERRITORY_COUNT; ++i) t[i].flags &= uint8_t(~TERRITORY_VISIBLE);
    int32_t grace = 10000;
    int32_t step = 0;
    const uint8_t shown = TERRITORY_VISIBLE | TERRITORY_TIME_RUNS | TERRITORY_DISCOVERED;
    for (int i = 0; i < TERRITORY_COUNT; ++i) {
        if (!(t[i].flags & TERRITORY_HELD)) continue;
        t[i].flags |= shown;
        uint32_t mask = uint32_t(t[i].neighbours);
        for (int j = 0; j < TERRITORY_COUNT; ++j) {
            // Bit j of the mask stands for territory j, so a mask of 5 names territories 0 and 2.
            // The 32-bit mask has no room for a territory index above 31.
            if (!(mask & (1u << j))) continue;
            t[j].flags |= shown;
            // The smallest grace among bordering territories not held wins, and its step comes
            // with it: graces 5 and 3 give 3. On a tie the first one found stays. With no such
            // neighbour the result is 10000 and step 0.
            if (!(t[j].flags & TERRITORY_HELD) && t[j].attack_grace < grace) {
                grace = t[j].attack_grace;
                step = t[j].attack_step;
            }
        }
    }
    level->attack_grace = uint16_t(grace);
    level->attack_step = uint16_t(step);
    return grace;
}

namespace {

bool type_ok(int32_t type) {
    return type >= 0 && type < UNIT_TYPE_COUNT;
}

// Every prerequisite group has a researched member (an empty list holds).
bool prerequisites_met(int item) {
    // A row holds the number of groups, then for each group its size and its members. The row 2,
    // 1, 5, 2, 7, 9 asks for item 5 and for either 7 or 9. A group of size 0 can never be met.
    const uint16_t* row = research_prereqs[item];
    int groups = row[0];
    int at = 1;
    for (int g = 0; g < groups; ++g) {
        // A count running past the row would read the next item's groups.
        if (at >= PREREQ_ROW_WORDS) return false;
        int k = row[at++];
        if (at + k > PREREQ_ROW_WORDS) return false;
        bool any = false;
        for (int m = 0; m < k; ++m) {
            int member = row[at + m];
            // A member number beyond the loaded items counts as not researched; it does not fail
            // the group if another member is done.
            if (member < research_count && member < RESEARCH_MAX &&
                (research_items[member].flags & RESEARCH_DONE))
                any = true;
        }
        at += k;
        if (!any) return false;
    }
    return true;
}

} // namespace

void research_update_availability() {
    if (!research_prereqs_loaded) {
        def_load_research_prereqs(research_prereqs);
        research_prereqs_loaded = 1;
    }
    int count = research_count < 0 ? 0 : (research_count > RESEARCH_MAX ? RESEARCH_MAX : research_count);
    // Passes repeat because an item may depend on one further down the table. If item 2 needs item
    // 4, and item 4 takes no time, the first pass finishes 4, the second opens 2 and the third
    // changes nothing. Flags are only ever added, so the loop ends.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < count; ++i) {
            ResearchItem& r = research_items[i];
            bool unit_kind = r.kind == RESEARCH_KIND_UNIT_TYPE && type_ok(r.data);
            // A unit type already available makes its item researched at once, whatever its level
            // or prerequisites. This comes before the skip below so that it also reaches items
            // already marked available.
            if (unit_kind && (unit_type_availability[r.data] & UNIT_TYPE_AVAILABLE) &&
                !(r.flags & RESEARCH_DONE)) {
                r.flags |= RESEARCH_DONE;
                changed = true;
            }
            if (r.flags & (RESEARCH_DONE | RESEARCH_AVAILABLE)) continue;
            if (r.level > campaign_level.level || r.kind == RESEARCH_KIND_SPECIAL) continue;
            if (r.kind == RESEARCH_KIND_UNIT_TYPE) {
                // A unit item naming no unit type cannot be checked against the table.
                if (!unit_kind || !(unit_type_availability[r.data] & UNIT_TYPE_OWNED)) continue;
                uint16_t ability = unit_types[r.data].ability;
                if (ability == ABILITY_CHANGE_BACK || ability == ABILITY_LAND ||
                    ability == ABILITY_CHANGE_BACK_2)
                    continue;
            }
            if (!prerequisites_met(i)) continue;
            r.flags |= RESEARCH_AVAILABLE;
            // An item that takes no time is finished as soon as it opens, which can meet the
            // prerequisites of others in the same or the next pass.
            if (r.time == 0) r.flags |= RESEARCH_DONE;
            changed = true;
        }
    }
}

void campaign_reset_selection() {
    static const int16_t start[CAMPAIGN_SELECTION_COUNT] = {0, -1, 0, 0, 0, -1, -1};
    std::memcpy(campaign_selection, start, sizeof start);
}

int32_t campaign_load_territory_mission(int32_t territory, MissionRecord* record) {
    // An index from a save file outside the level would read past the territories.
    if (territory < 0 || territory >= TERRITORY_COUNT) {
        log_errorf("Error loading mission: territory %d", int(territory));
        return -1;
    }
    char name[MISSION_NAME_SIZE];
    std::memcpy(name, campaign_level.territories[territory].mission, sizeof name);
    // The name is copied so that it can be ended by force: a field filled to its last byte has no
    // closing zero and would be read past its end.
    name[MISSION_NAME_SIZE - 1] = 0;
    if (mission_read_record(territory, name, record, &campaign_level) == -1) {
        log_errorf("Error loading mission: %s", name);
        return -1;
    }
    return 0;
}

void campaign_complete_job(ArmyUnit& u) {
    // A type from a save file outside the table would index past it.
    if (!type_ok(u.type)) return;
    if (u.flags & ARMY_IN_WORKSHOP) {
        // pending_type is the new type plus 1, so 0 means no change of type. A value outside the
        // type table falls through to the upgrades branch.
        if (u.flags & ARMY_NEW) {
            // a bought unit is delivered as it is
        } else if (u.pending_type > 0 && type_ok(u.pending_type - 1)) {
            const UnitType& old_type = unit_types[u.type];
            const UnitType& new_type = unit_types[u.pending_type - 1];
            // Strength is carried over as a share of the maximum: 6 of 8 is 75 percent, which
            // becomes 9 of 12. A maximum of 0 counts as 100 percent, avoiding a division by zero.
            int32_t pct = old_type.strength_max ? u.strength * 100 / old_type.strength_max : 100;
            // A name equal to the old type's name, ignoring case, follows the type; any other name
            // is kept.
            if (strcasecmp(u.name, old_type.name) == 0) {
                std::memset(u.name, 0, sizeof u.name);
                std::strncpy(u.name, new_type.name, sizeof u.name - 1);
            }
            int32_t e = int32_t(int64_t(u.experience) * 66 / 100);
            int r = stats_calc_rank(old_type, e);
            int32_t t1 = stats_calc_rank_threshold(old_type, r + 1);
            int32_t t2 = stats_calc_rank_threshold(old_type, r + 2);
            // The unit keeps its relative place between two rank thresholds. With 150 between 100
            // and 200, f is 0.5, and new thresholds of 200 and 400 give 300. Equal old thresholds
            // give 0 instead of a division by zero.
            float f = t2 != t1 ? float(e - t1) / float(t2 - t1) : 0.0f;
            int32_t u1 = stats_calc_rank_threshold(new_type, r + 1);
            int32_t u2 = stats_calc_rank_threshold(new_type, r + 2);
            u.rank = uint16_t(r);
            u.experience = int32_t(float(u1) + float(u2 - u1) * f);
            u.type = uint16_t(u.pending_type - 1);
            int32_t s = new_type.strength_max * pct / 100;
            // Rounding down could leave 0, so a converted unit keeps at least 1 strength.
            u.strength = uint8_t(s < 1 ? 1 : s);
            u.strength_max = new_type.strength_max;
            for (int k = 0; k < 3; ++k) u.upgrades[k] = 0;
        } else {
            for (int k = 0; k < 3; ++k)
                if (u.pending_upgrades[k]) u.upgrades[k] = u.pending_upgrades[k];
        }
        for (int k = 0; k < 3; ++k) u.pending_upgrades[k] = 0;
        u.pending_type = 0;
        u.job_price = 0;
    }
    if (u.flags & ARMY_IN_REPAIR) {
        const UnitType& t = unit_types[u.type];
        // Experience is spread over strength points. With 200 experience and 6 of 10 strength,
        // each point is worth 20: option 0 keeps 120, option 1 adds half value for the 4
        // replacements and gives 160, and higher options keep 200.
        if (u.job_option <= 1 && u.strength_max > 0) {
            float q = float(u.experience) / float(u.strength_max);
            float e = float(u.strength) * q;
            if (u.job_option == 1) e += float(u.strength_max - u.strength) * q * 0.5f;
            u.experience = int32_t(e);
            u.rank = uint16_t(stats_calc_rank(t, u.experience));
        }
        // The refill has to follow the experience sum, which needs the strength before repair.
        u.strength = u.strength_max;
    }
}

void campaign_apply_upgrades() {
    // Each record gets its after_battle reset, even one whose type campaign_complete_job turns
    // away.
    for (ArmyUnit& u : army_units) {
        campaign_complete_job(u);
        u.after_battle = 0;
    }
}

int32_t campaign_sum_production() {
    int32_t sum = 0;
    for (const Territory& t : campaign_level.territories)
        if (t.flags & TERRITORY_HELD) sum += t.reserve;
    return sum;
}
