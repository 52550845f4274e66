/*
 * Range checks on the army, officer and level records of an unpacked save, and the ending of names
 * in the live tables. Each check takes a pointer to its block's first record, copies records out
 * of the bytes one at a time and refuses at the first bad value, so the live tables stay as they
 * were. The pointer comes without a length, so the state's length must be checked beforehand. The
 * two name functions work on the global tables instead, and so belong after those have been
 * filled.
 */
#include "gamedata/saves/state_records.h"

#include "battle/state/records.h"
#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"

namespace {

// The officers' command slots (Commander.command_slot): companies, battalions, the regiment.
enum {
    COMPANY_SLOT_FIRST = 64,
    COMPANY_SLOTS = 8,
    BATTALION_SLOT_FIRST = 128,
    BATTALION_SLOTS = 4,
    REGIMENT_SLOT_FIRST = 256,
    REGIMENT_SLOTS = 2,
    UPGRADE_SLOTS = 3,         // ArmyUnit.upgrades and pending_upgrades
    LEVEL_NUMBER_LIMIT = 100,  // LEVEL_nn: two digits
    LEVEL_FILE_NAME_SIZE = 16, // as level_file_name writes it
};

// The end is exclusive: with first 64 and count 8, 71 passes and 72 does not.
bool in_slots(int s, int first, int count) {
    return s >= first && s < first + count;
}

} // namespace

// The 64-bit parameter lets a wider computed index be tested before it is narrowed.
bool state_valid_cell(int64_t cell) {
    return cell >= 0 && cell < MAP_CELL_CAPACITY;
}

bool state_check_army(const uint8_t* p) {
    for (int i = 0; i < ARMY_UNIT_COUNT; ++i) {
        ArmyUnit u = state_get<ArmyUnit>(p + i * sizeof(ArmyUnit));
        if (u.type >= UNIT_TYPE_COUNT) STATE_REFUSE("Save: army unit %d has type %u", i, u.type);
        // -1 is accepted beside the table's positions, so code that indexes by position must test
        // for it first.
        if (u.position < -1 || u.position >= ARMY_POSITION_COUNT)
            STATE_REFUSE("Save: army unit %d has position %d", i, u.position);
        // Unlike the type above, these bounds are inclusive: 0 to UPGRADE_COUNT pass here, and 0
        // to UNIT_TYPE_COUNT for the pending type.
        for (int k = 0; k < UPGRADE_SLOTS; ++k)
            if (u.upgrades[k] > UPGRADE_COUNT || u.pending_upgrades[k] > UPGRADE_COUNT)
                STATE_REFUSE("Save: army unit %d names an upgrade outside the table", i);
        if (u.pending_type < 0 || u.pending_type > UNIT_TYPE_COUNT)
            STATE_REFUSE("Save: army unit %d has pending type %d", i, u.pending_type);
    }
    return true;
}

bool state_check_commanders(const uint8_t* p) {
    for (int i = 0; i < COMMANDER_COUNT; ++i) {
        Commander c = state_get<Commander>(p + i * sizeof(Commander));
        if (c.rank >= RANK_RECORD_COUNT) STATE_REFUSE("Save: officer %d has rank %u", i, c.rank);
        if (c.unit < -1 || c.unit >= ARMY_UNIT_COUNT)
            STATE_REFUSE("Save: officer %d rides unit %d", i, c.unit);
        int s = c.command_slot;
        // Accepted are -1, 64-71, 128-131 and 256-257; a number in a gap, such as 100, is refused.
        bool slot_ok = s == -1 || in_slots(s, COMPANY_SLOT_FIRST, COMPANY_SLOTS) ||
                       in_slots(s, BATTALION_SLOT_FIRST, BATTALION_SLOTS) ||
                       in_slots(s, REGIMENT_SLOT_FIRST, REGIMENT_SLOTS);
        if (!slot_ok) STATE_REFUSE("Save: officer %d has command slot %d", i, s);
    }
    return true;
}

bool state_check_level(const uint8_t* p) {
    const CampaignLevel l = state_get<CampaignLevel>(p);
    if (l.end_territory >= TERRITORY_COUNT)
        STATE_REFUSE("Save: end territory %u outside 0-%d", l.end_territory, TERRITORY_COUNT - 1);
    // A count equal to the maximum still passes.
    if (l.attack_unit_count > LEVEL_ATTACK_UNITS_MAX || l.special_unit_count > LEVEL_ATTACK_UNITS_MAX)
        STATE_REFUSE("Save: attack unit counts %u and %u past %d", l.attack_unit_count, l.special_unit_count,
                     LEVEL_ATTACK_UNITS_MAX);
    // The level's number names its files: in a level the data does not hold, no
    // mission, event or map of the campaign could be found (and LEVEL_nn has room
    // for two digits, so 102 would name level 2's files).
    if (l.level >= LEVEL_NUMBER_LIMIT)
        STATE_REFUSE("Save: level %u outside 0-%d", l.level, LEVEL_NUMBER_LIMIT - 1);
    // The name is built only after the limit check, which keeps the number to two digits. The DEF
    // file alone is looked up, and a negative offset means the archive lacks it.
    char file[LEVEL_FILE_NAME_SIZE];
    level_file_name(file, l.level, "DEF");
    if (archive_entry_offset("COMMON", file) < 0)
        STATE_REFUSE("Save: level %u, whose file %s is not in the data", l.level, file);
    return true;
}

void state_end_level_names() {
    // Covers the level's own music name and three names in each territory; a name field added to
    // either needs its line here.
    state_end_name(campaign_level.music);
    for (Territory& t : campaign_level.territories) {
        state_end_name(t.music);
        state_end_name(t.mission);
        state_end_name(t.map);
    }
}

void state_end_army_names() {
    for (ArmyUnit& u : army_units) state_end_name(u.name);
    for (Commander& c : commanders) state_end_name(c.name);
}
