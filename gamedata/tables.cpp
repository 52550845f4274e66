/*
 * Fills the global definition tables from the DEF text files. The loaders share one path: load the
 * text, find a section, walk its lines, let a keyword number choose the field and convert the
 * arguments. Research, upgrades and bonuses use numbered sections read up to the first gap, while
 * upgrade groups, ranks and music each use a single section with one entry per line.
 * def_load_research must run before def_load_research_prereqs, which takes its number of rows from
 * research_count. Prerequisite items, suitable unit types and ranks are range-checked before they
 * are stored or used as an index.
 */
#include "gamedata/tables.h"

#include "gamedata/data_files.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/unit_type.h"
#include "platform/log.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

ResearchItem research_items[RESEARCH_MAX];
int32_t research_count;
// A row holds the number of groups, then for each group its item count followed by the items.
uint16_t research_prereqs[RESEARCH_MAX][PREREQ_ROW_WORDS];
UpgradeRecord upgrades[UPGRADE_COUNT];
int32_t upgrade_count;
// Only the first upgrade_group_counts[g] entries of row g are valid; the loader resets the counts
// and leaves old entries in place.
int16_t upgrade_group_types[UPGRADE_GROUP_COUNT][UPGRADE_GROUP_TYPES];
int16_t upgrade_group_counts[UPGRADE_GROUP_COUNT];
RankRecord rank_records[RANK_RECORD_COUNT];
StatBonus level_bonuses[LEVEL_BONUS_COUNT];
StatBonus formation_bonuses[FORMATION_BONUS_COUNT];
MusicEntry music_entries[MUSIC_MAX];
int32_t music_count;

namespace {

// Returns null after logging, so a caller only has to stop.
const char* load_or_log(const char* name) {
    const char* text = data_load_def_text(name);
    if (!text) log_errorf("Error loading file \"%s\" !!!!", name);
    return text;
}

void log_overflow(const char* file, const char* what) {
    log_errorf("Too many %s in file \"%s\", the rest is ignored !!!!", what, file);
}

// Returns the argument as a value, so that callers can narrow it in one expression. The narrowing
// casts keep the low bits: 70000 stored in a uint16_t field becomes 4464.
int32_t int_arg(int n, const char* line) {
    int32_t v;
    def_int_arg(n, &v, line);
    return v;
}

// Section arguments are matched as text, so the number is written out first: 12 looks for the
// section with argument "12". The search starts from the text passed in, so the order of sections
// in the file does not matter to the loaders.
const char* find_numbered(const char* name, int n, const char* text) {
    char arg[16];
    std::snprintf(arg, sizeof arg, "%d", n);
    return def_find_section(name, arg, text);
}

// Case is ignored, and an unknown or empty word falls back to 1, the "other" group.
uint8_t research_group_of(const char* s) {
    if (strcasecmp(s, "Races") == 0) return 2;
    if (strcasecmp(s, "Upgrades") == 0) return 3;
    if (strcasecmp(s, "Technologies") == 0) return 4;
    return 1;
}

// Here the fallback for an unknown word is 4, which lies in the middle of the range, not at its
// end.
uint8_t research_kind_of(const char* s) {
    if (strcasecmp(s, "Special") == 0) return 1;
    if (strcasecmp(s, "UpgradeItem") == 0) return 2;
    if (strcasecmp(s, "UnitType") == 0) return 3;
    if (strcasecmp(s, "NewUnit") == 0) return 5;
    if (strcasecmp(s, "WaitItem") == 0) return 6;
    return 4;
}

uint16_t upgrade_kind_of(const char* s) {
    if (strcasecmp(s, "Engine") == 0) return 1;
    if (strcasecmp(s, "Weapon") == 0) return 2;
    if (strcasecmp(s, "Armor") == 0) return 3;
    return 4;
}

// The position in this list is the group number and the row in upgrade_group_types, so reordering
// the names would renumber the groups.
const char* const UPGRADE_GROUP_NAMES[6] = {"Infantry",  "Tanks",     "Radars",
                                            "Artillery", "Transport", "Aerial"};

// Section numbers start at 1 and table indexes at 0, so section 3 fills table[2]. The table is
// cleared first: a missing file leaves it all zero, and a missing section 3 leaves table[2] and
// everything after it zero.
void load_bonus_sections(const char* file, const char* section, StatBonus* table, int count) {
    std::memset(table, 0, sizeof(StatBonus) * static_cast<size_t>(count));
    const char* text = load_or_log(file);
    if (!text) return;
    char line[DEF_LINE_SIZE];
    for (int n = 1; n <= count; ++n) {
        const char* p = find_numbered(section, n, text);
        if (!p) return;
        StatBonus& b = table[n - 1];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            switch (def_bonus_keyword(line)) {
            case 1: b.attack = int_arg(1, line); break;
            case 2: b.attack_pt = int_arg(1, line); break;
            case 3: b.defence = int_arg(1, line); break;
            case 4: b.move = int_arg(1, line); break;
            default: break;
            }
        }
    }
}

} // namespace

void def_load_research() {
    // Clears campaign state along with definitions: the done and available flags, kept progress
    // and abandoned turns are lost on a reload.
    for (ResearchItem& r : research_items) {
        r.reserved_0 = 0;
        r.flags = 0;
        r.level = 0;
        r.data = 0;
        r.price = 0;
        r.kept_progress = 0;
        r.abandoned_turns = 0;
    }
    research_count = 0;
    const char* text = load_or_log("RESEARCH.DEF");
    if (!text) return;
    char line[DEF_LINE_SIZE];
    char value[DEF_LINE_SIZE];
    // Items are numbered from 0, and the first missing number ends the table even if higher ones
    // exist.
    for (int n = 0;; ++n) {
        const char* p = find_numbered("Item", n, text);
        if (!p) return;
        // Tested after the search, so exactly 200 items load without a message and only an
        // existing item 200 is reported.
        if (n >= RESEARCH_MAX) {
            log_overflow("RESEARCH.DEF", "items");
            return;
        }
        ResearchItem& r = research_items[n];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            switch (def_table_keyword(line)) {
            case 1: def_str_arg(1, r.name, sizeof r.name, line); break;
            case 3:
                def_str_arg(1, value, sizeof value, line);
                r.kind = research_kind_of(value);
                break;
            case 4: r.time = static_cast<uint16_t>(int_arg(1, line)); break;
            case 5:
                def_str_arg(1, value, sizeof value, line);
                r.group = research_group_of(value);
                break;
            case 6: r.data = static_cast<uint16_t>(int_arg(1, line)); break;
            case 8: r.level = static_cast<uint8_t>(int_arg(1, line)); break;
            case 18: r.price = static_cast<uint16_t>(int_arg(1, line)); break;
            default: break;
            }
        }
        ++research_count;
    }
}

// Each prerequisite line with arguments becomes one group. An item with the lines (3, 7) and (12)
// gets the row 2, 2, 3, 7, 1, 12: two groups, then a count and its items for each. Rows from
// research_count on are not touched.
void def_load_research_prereqs(uint16_t (*table)[PREREQ_ROW_WORDS]) {
    const char* text = load_or_log("RESEARCH.DEF");
    if (!text) return;
    char line[DEF_LINE_SIZE];
    bool overflow = false;
    int count = research_count < RESEARCH_MAX ? research_count : RESEARCH_MAX;
    for (int n = 0; n < count; ++n) {
        const char* p = find_numbered("Item", n, text);
        if (!p) break;
        uint16_t* row = table[n];
        row[0] = 0;
        int used = 1; // words of the row filled, the count included
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            if (def_table_keyword(line) != 7) continue;
            int k = def_count_args(line);
            if (k == 0) continue;
            // A group that does not fit would run into the next row.
            if (used + 1 + k > PREREQ_ROW_WORDS) {
                // The whole group is dropped, not cut short. With 18 words used, a group of 3
                // would need 22 and is skipped, while a later group of 2 still fits the 21.
                overflow = true;
                continue;
            }
            // Reserves the group's count word ahead of its items. It is raised only for accepted
            // items, so it matches what is stored even when a bad number is skipped.
            uint16_t* group = &row[used++];
            *group = 0;
            for (int i = 1; i <= k; ++i) {
                int32_t item = int_arg(i, line);
                // The campaign indexes research_items with these: one outside the table would read past it.
                if (item < 0 || item >= RESEARCH_MAX) {
                    log_errorf("Bad research item %d in file \"RESEARCH.DEF\" !!!!", item);
                    continue;
                }
                row[used++] = static_cast<uint16_t>(item);
                ++*group;
            }
            ++row[0];
        }
    }
    if (overflow) log_overflow("RESEARCH.DEF", "prerequisites");
}

void def_load_upgrades() {
    for (UpgradeRecord& u : upgrades) {
        u.attack = u.attack_pt = u.defence = u.range = u.move = 0;
        u.kind = u.flags = u.price = u.time = u.type_count = 0;
    }
    upgrade_count = 0;
    const char* text = load_or_log("UPGRADES.DEF");
    if (!text) return;
    char line[DEF_LINE_SIZE];
    char value[DEF_LINE_SIZE];
    // Remembered and logged once after the loop, so a long list of rejected types gives a single
    // message.
    bool overflow = false;
    for (int n = 0;; ++n) {
        const char* p = find_numbered("Upgrade", n, text);
        if (!p) break;
        if (n >= UPGRADE_COUNT) {
            log_overflow("UPGRADES.DEF", "upgrades");
            break;
        }
        UpgradeRecord& u = upgrades[n];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            switch (def_table_keyword(line)) {
            case 1: def_str_arg(1, u.name, sizeof u.name, line); break;
            case 3:
                def_str_arg(1, value, sizeof value, line);
                u.kind = upgrade_kind_of(value);
                break;
            case 9: u.range = static_cast<int16_t>(int_arg(1, line)); break;
            case 10: u.attack = static_cast<int16_t>(int_arg(1, line)); break;
            case 11: u.attack_pt = static_cast<int16_t>(int_arg(1, line)); break;
            case 12: u.defence = static_cast<int16_t>(int_arg(1, line)); break;
            case 13: u.move = static_cast<int16_t>(int_arg(1, line)); break;
            case 14: u.sight = static_cast<int16_t>(int_arg(1, line)); break;
            // type_count carries on from line to line, so the types of one upgrade may be spread
            // over several lines.
            case 15: {
                int k = def_count_args(line);
                for (int i = 1; i <= k; ++i) {
                    int32_t t = int_arg(i, line);
                    // A type outside the table would index past unit_types later.
                    if (u.type_count >= UPGRADE_TYPES_MAX || t < 0 || t >= UNIT_TYPE_COUNT) {
                        overflow = true;
                        continue;
                    }
                    u.suitable_types[u.type_count++] = static_cast<uint8_t>(t);
                }
                break;
            }
            case 17: u.time = static_cast<uint16_t>(int_arg(1, line)); break;
            case 18: u.price = static_cast<uint16_t>(int_arg(1, line)); break;
            default: break;
            }
        }
        ++upgrade_count;
    }
    if (overflow) log_overflow("UPGRADES.DEF", "suitable types");
}

int def_upgrade_group_of(const char* name) {
    int group = 6;
    // An unmatched name keeps 6, which is still a valid row because the tables have seven groups,
    // so callers can index with the result unchecked.
    for (int g = 0; g < 6; ++g)
        if (strcasecmp(name, UPGRADE_GROUP_NAMES[g]) == 0) group = g;
    return group;
}

void def_load_upgrade_groups() {
    for (int16_t& c : upgrade_group_counts) c = 0;
    upgrade_count = 0;
    const char* text = load_or_log("UPGROUPS.DEF");
    if (!text) return;
    const char* p = def_find_section("UpgradeGroups", nullptr, text);
    if (!p) return;
    char line[DEF_LINE_SIZE];
    char name[DEF_LINE_SIZE];
    bool overflow = false;
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        if (def_table_keyword(line) != 16) continue;
        int k = def_count_args(line);
        def_str_arg(1, name, sizeof name, line);
        int g = def_upgrade_group_of(name);
        // Argument 1 is the group name, so types start at 2. For Tanks, 4, 9 the group is 1, k is
        // 3, and types 4 and 9 are appended to row 1.
        for (int i = 2; i <= k; ++i) {
            int32_t t = int_arg(i, line);
            if (upgrade_group_counts[g] >= UPGRADE_GROUP_TYPES || t < 0 || t >= UNIT_TYPE_COUNT) {
                overflow = true;
                continue;
            }
            upgrade_group_types[g][upgrade_group_counts[g]++] = static_cast<int16_t>(t);
        }
    }
    if (overflow) log_overflow("UPGROUPS.DEF", "unit types");
}

// Nothing is cleared here: a rank without a line in the file keeps its earlier values, and the
// name fields are not written.
void def_load_ranks() {
    const char* text = load_or_log("HODNOSTI.DEF");
    if (!text) return;
    const char* p = def_find_section("CommandersParameters", nullptr, text);
    if (!p) return;
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        if (def_script_keyword(line) != KW_DEFINE_COMMANDER) continue;
        // The first argument picks the record, so lines may come in any order and a repeated rank
        // overwrites the earlier one.
        int32_t r = int_arg(1, line);
        // A rank outside 0-8 would write past the table.
        if (r < 0 || r >= RANK_RECORD_COUNT) {
            log_errorf("Bad rank %d in file \"HODNOSTI.DEF\" !!!!", r);
            continue;
        }
        RankRecord& rec = rank_records[r];
        rec.units_per_mission = static_cast<uint16_t>(int_arg(2, line));
        // The file's argument order differs from the record's field order: experience comes before
        // prestige here.
        rec.officer_experience = static_cast<uint16_t>(int_arg(3, line));
        rec.prestige_needed = static_cast<uint16_t>(int_arg(4, line));
        rec.officers_allowed = static_cast<uint16_t>(int_arg(5, line));
    }
}

void def_load_bonuses() {
    load_bonus_sections("BONUSES.DEF", "UnitLevel", level_bonuses, LEVEL_BONUS_COUNT);
}

void def_load_formations() {
    load_bonus_sections("FORMACIE.DEF", "Formation", formation_bonuses, FORMATION_BONUS_COUNT);
}

void def_load_music() {
    music_count = 0;
    // Calls the loader directly instead of load_or_log, so this function logs nothing for a
    // missing MUSIC.DEF and leaves the table at zero songs.
    const char* text = data_load_def_text("MUSIC.DEF");
    if (!text) return;
    const char* p = def_find_section("MusicFiles", nullptr, text);
    if (!p) return;
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        if (def_script_keyword(line) != KW_ADD_MUSIC) continue;
        // Checked before the entry is addressed: a 17th song is logged and the 16 already read
        // stay valid.
        if (music_count >= MUSIC_MAX) {
            log_overflow("MUSIC.DEF", "songs");
            return;
        }
        MusicEntry& m = music_entries[music_count];
        def_str_arg(1, m.name, sizeof m.name, line);
        m.cd_track = int_arg(2, line);
        def_str_arg(3, m.file_driver_0, sizeof m.file_driver_0, line);
        def_str_arg(4, m.file_other, sizeof m.file_other, line);
        // Raised only once the entry is filled, so music_count covers complete entries.
        ++music_count;
    }
}

// Gives 0 to 6 in the order of the list, ignoring case. An unknown name also gives 0, so a caller
// cannot tell it from "Porucik".
int def_rank_index(const char* name) {
    static const char* const names[] = {"Porucik",      "Nadporucik", "Kapitan",     "Major",
                                        "Podplukovnik", "Plukovnik",  "GeneralMajor"};
    for (int i = 0; i < 7; ++i)
        if (strcasecmp(name, names[i]) == 0) return i;
    return 0;
}
