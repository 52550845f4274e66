/*
 * Works out which officers command which player units and keeps that up to date as officers fall.
 * The build pass maps army positions to battle slots, settles companies, then battalions, then
 * regiments, each level resting on the one below, and writes level, officers and mark into the
 * units. When a unit is lost, the release step strikes its officers from the units they led and
 * lowers morale. The bonus update then gives units left at level 0 the next officer they still
 * name, so it has to run after the release.
 */
#include "battle/command.h"

#include "battle/state/records.h"
#include "battle/losses.h"
#include "campaign/state/records.h"

#include <algorithm>
#include <iterator>

int command_slot_level(int c) {
    if (c >= COMMAND_SLOT_COMPANY && c < COMMAND_SLOT_COMPANY + COMMAND_COMPANIES) return 1;
    if (c >= COMMAND_SLOT_BATTALION && c < COMMAND_SLOT_BATTALION + COMMAND_BATTALIONS) return 2;
    if (c >= COMMAND_SLOT_REGIMENT && c < COMMAND_SLOT_REGIMENT + COMMAND_REGIMENTS) return 3;
    return 0;
}

static bool officer_exists(const Commander& c) {
    return (c.flags & COMMANDER_EXISTS) != 0;
}

// The army record an officer rides, or -1; records come from save files.
static int officer_unit(const Commander& c) {
    return c.unit >= 0 && c.unit < ARMY_UNIT_COUNT ? c.unit : -1;
}

static int army_position(const ArmyUnit& a) {
    return a.position >= 0 && a.position < ARMY_POSITION_COUNT ? a.position : -1;
}

static uint8_t officer_bits(int army_index, int command_level) {
    uint8_t bits = 0;
    for (int k = 0; k < COMMANDER_COUNT; ++k) {
        const Commander& c = commanders[k];
        if (!officer_exists(c) || officer_unit(c) != army_index) continue;
        bits |= MARK_CARRIES_OFFICER;
        if (command_level != 0 && command_slot_level(c.command_slot) == command_level)
            bits |= MARK_OFFICER_AT_LEVEL;
    }
    return bits;
}

void command_build_hierarchy() {
    int position_record[ARMY_POSITION_COUNT];
    // Filled with 0, which is also a real slot, so an entry means something only for a record
    // found in position_record.
    uint8_t record_slot[ARMY_UNIT_COUNT];
    int company_officer[COMMAND_COMPANIES], battalion_officer[COMMAND_BATTALIONS],
        regiment_officer[COMMAND_REGIMENTS];
    bool company_in_force[COMMAND_COMPANIES] = {}, battalion_in_force[COMMAND_BATTALIONS] = {};
    std::fill(std::begin(position_record), std::end(position_record), -1);
    std::fill(std::begin(record_slot), std::end(record_slot), 0);
    std::fill(std::begin(company_officer), std::end(company_officer), -1);
    std::fill(std::begin(battalion_officer), std::end(battalion_officer), -1);
    std::fill(std::begin(regiment_officer), std::end(regiment_officer), -1);
    // Cleared for every officer first, since the code below only sets the bit and it would
    // otherwise outlast a command that fell apart.
    for (Commander& c : commanders) c.flags &= ~COMMANDER_ACTIVE;

    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        BattleUnit& u = battle_units[s];
        u.command_mark = 0;
        if (!u.slot_id) continue;
        u.command_level = 0;
        std::fill(std::begin(u.commanders), std::end(u.commanders), COMMANDER_NONE);
        if (u.army_index >= ARMY_UNIT_COUNT) continue; // none, or no record a save could name
        int a = u.army_index;
        int p = army_position(army_units[a]);
        if ((army_units[a].flags & ARMY_ACTIVE) && p != -1) {
            position_record[p] = a;
            record_slot[a] = static_cast<uint8_t>(s);
        }
        // Officers count as soon as their unit is in the battle, even when its record is not
        // active or has no position. If two hold the same slot, the higher officer number wins.
        for (int k = 0; k < COMMANDER_COUNT; ++k) {
            const Commander& c = commanders[k];
            if (!officer_exists(c) || officer_unit(c) != a) continue;
            switch (command_slot_level(c.command_slot)) {
            case 1: company_officer[c.command_slot - COMMAND_SLOT_COMPANY] = k; break;
            case 2: battalion_officer[c.command_slot - COMMAND_SLOT_BATTALION] = k; break;
            case 3: regiment_officer[c.command_slot - COMMAND_SLOT_REGIMENT] = k; break;
            default: break; // no command, or a slot the hierarchy never gives
            }
        }
    }

    // A company needs two of its four positions filled and an officer present: company 5 looks at
    // positions 20-23, and with only 21 filled it is out of force, which also keeps battalion 2
    // and regiment 1 out.
    for (int k = 0; k < COMMAND_COMPANIES; ++k) {
        int present = 0;
        for (int i = 0; i < 4; ++i) present += position_record[4 * k + i] != -1;
        company_in_force[k] = present >= 2 && company_officer[k] != -1;
        if (company_in_force[k]) commanders[company_officer[k]].flags |= COMMANDER_ACTIVE;
    }
    for (int b = 0; b < COMMAND_BATTALIONS; ++b) {
        battalion_in_force[b] =
            company_in_force[2 * b] && company_in_force[2 * b + 1] && battalion_officer[b] != -1;
        if (battalion_in_force[b]) commanders[battalion_officer[b]].flags |= COMMANDER_ACTIVE;
    }
    for (int r = 0; r < COMMAND_REGIMENTS; ++r) {
        bool in_force =
            battalion_in_force[2 * r] && battalion_in_force[2 * r + 1] && regiment_officer[r] != -1;
        if (in_force) commanders[regiment_officer[r]].flags |= COMMANDER_ACTIVE;
    }

    for (int k = 0; k < COMMANDER_COUNT; ++k) {
        const Commander& c = commanders[k];
        if (!officer_exists(c) || !(c.flags & COMMANDER_ACTIVE)) continue;
        int level = command_slot_level(c.command_slot);
        int first, count, mark;
        // The mark is one more than the number of the command's first company: regiment 1 covers
        // positions 16-31 and gives 5, battalion 3 covers 24-31 and gives 7.
        switch (level) {
        case 3:
            first = 16 * (c.command_slot - COMMAND_SLOT_REGIMENT), count = 16,
            mark = 4 * (c.command_slot - COMMAND_SLOT_REGIMENT) + 1;
            break;
        case 2:
            first = 8 * (c.command_slot - COMMAND_SLOT_BATTALION), count = 8,
            mark = 2 * (c.command_slot - COMMAND_SLOT_BATTALION) + 1;
            break;
        case 1:
            first = 4 * (c.command_slot - COMMAND_SLOT_COMPANY), count = 4,
            mark = c.command_slot - COMMAND_SLOT_COMPANY + 1;
            break;
        default: continue;
        }
        for (int p = first; p < first + count; ++p) {
            if (position_record[p] == -1) continue;
            BattleUnit& u = battle_units[record_slot[position_record[p]]];
            // Officers come in number order, not by level, so the maximum keeps a regiment's level
            // 3 when a company's officer follows.
            u.command_level = static_cast<uint8_t>(std::max<int>(u.command_level, level));
            u.commanders[level - 1] = static_cast<uint8_t>(k);
            u.command_mark = static_cast<uint8_t>(mark);
        }
    }

    // Runs last because the second officer bit depends on the unit's final level.
    for (int p = 0; p < ARMY_POSITION_COUNT; ++p) {
        int a = position_record[p];
        if (a == -1) continue;
        BattleUnit& u = battle_units[record_slot[a]];
        u.command_mark |= officer_bits(a, u.command_level);
    }
}

int command_release_commanders(int army_index, uint8_t* out) {
    static const int amounts[3] = {20, 30, 40};
    int n = 0;
    for (int j = 0; j < COMMANDER_COUNT; ++j) {
        Commander& c = commanders[j];
        // officer_unit gives -1 for an officer without a valid unit, so a negative army_index
        // could match such officers; the last test stops that.
        if (!officer_exists(c) || officer_unit(c) != army_index || army_index < 0) continue;
        c.flags = 0;
        out[n++] = static_cast<uint8_t>(j);
        for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
            BattleUnit& u = battle_units[s];
            if (!u.slot_id) continue;
            for (int level = 1; level <= 3; ++level) {
                if (u.commanders[level - 1] != j) continue;
                u.commanders[level - 1] = COMMANDER_NONE;
                // The loss is 20, 30 or 40 by level before battle_vary_amount changes it, and
                // applies even when a higher officer still commands the unit. A morale of 25 less
                // 30 stops at 0; stored unclamped in a byte it would become 251.
                int morale = u.morale - battle_vary_amount(amounts[level - 1]);
                u.morale = static_cast<uint8_t>(morale < 0 ? 0 : morale);
                // Only a unit led at this very level drops to 0, which marks it for
                // command_update_bonuses.
                if (u.command_level == level) u.command_level = 0, u.command_mark = 0;
            }
        }
    }
    return n;
}

// The level and mark an officer named by a unit gives, or false: officer numbers
// and command slots come from save files.
static bool fallback_command(uint8_t officer, int level, uint8_t& mark) {
    if (officer >= COMMANDER_COUNT) return false;
    int c = commanders[officer].command_slot;
    if (command_slot_level(c) != level) return false;
    // Slot 67 at level 1 gives 67 - 63 = 4, the same mark the build gives company 3.
    switch (level) {
    case 3: mark = static_cast<uint8_t>(4 * (c - COMMAND_SLOT_REGIMENT) + 1); break;
    case 2: mark = static_cast<uint8_t>(2 * (c - COMMAND_SLOT_BATTALION) + 1); break;
    default: mark = static_cast<uint8_t>(c - (COMMAND_SLOT_COMPANY - 1)); break;
    }
    return true;
}

void command_update_bonuses() {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        BattleUnit& u = battle_units[s];
        // Units that still have a level keep it; the rest try regiment, battalion, company and
        // stop at the first usable entry.
        if (!u.slot_id || u.command_level != 0) continue;
        for (int level = 3; level >= 1; --level) {
            uint8_t mark;
            if (u.commanders[level - 1] == COMMANDER_NONE ||
                !fallback_command(u.commanders[level - 1], level, mark))
                continue;
            u.command_level = static_cast<uint8_t>(level);
            u.command_mark = mark;
            break;
        }
    }
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        BattleUnit& u = battle_units[s];
        if (!u.slot_id) continue;
        // Both bits are cleared first because an officer may have gone since they were set; the
        // rest of the mark stays.
        u.command_mark &= static_cast<uint8_t>(~(MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL));
        if (u.army_index < ARMY_UNIT_COUNT) u.command_mark |= officer_bits(u.army_index, u.command_level);
    }
}
