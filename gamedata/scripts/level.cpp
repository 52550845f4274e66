/*
 * Turns the level scripts into the campaign's records. level_load reads a level's DEF file, has
 * level_parse_init fill the territories, the starting army and officers, the research and the
 * event table, and then takes the neighbour masks from the SSD file. The event table holds just
 * countdowns, waits and flags for what an event contains; level_read_event reads the file again to
 * get the contents of one event. That function and level_reread_territory_mission work on the file
 * of campaign_level.level, so the level must be loaded first. Bad entries in a script are mostly
 * logged and skipped, and the rest of the script still counts.
 */
#include "gamedata/scripts/level.h"

#include <cstdio>
#include <cstring>

#include "battle/state/stats_ranks.h"
#include "campaign/state/records.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/script_keywords.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/rng.h"

// Shared by whoever loads a script: load_current_level_file and the mission reports both write
// here, so a pointer into it holds only until the next load. level_load uses scratch_buffer
// instead.
char script_file_text[SCRIPT_FILE_CAPACITY];
CampaignLevel campaign_level;
CampaignLevel* campaign_level_ptr = &campaign_level;
LevelEvent level_events[LEVEL_EVENT_COUNT];
LevelEventAction event_action;
LevelEventAction* event_action_ptr = &event_action;

namespace {

// The masks of the last .SSD read; a failed read copies these again.
int32_t last_ssd[TERRITORY_COUNT];

// A territory number from the data, or -1 (logged) when it names none.
int territory_arg(const char* line, int n) {
    int32_t t;
    def_int_arg(n, &t, line);
    if (t < 0 || t >= TERRITORY_COUNT) {
        log_errorf("Level script: territory %d outside 0-31 ignored: %s", t, line);
        return -1;
    }
    return t;
}

// One argument is a fixed time; two are a range with both ends included. For 5 and 8 the draw is
// below 8 - 5 + 1 = 4, so 0 to 3 is added to 5 and the result is 5 to 8.
int32_t random_time(const char* line) {
    int32_t a, b;
    def_int_arg(1, &a, line);
    if (def_count_args(line) < 2) return a;
    def_int_arg(2, &b, line);
    // b below a would turn the draw's bound into a huge unsigned number.
    if (b < a) {
        log_errorf("Level script: time range %d-%d reversed, %d taken: %s", a, b, a, line);
        return a;
    }
    return a + static_cast<int32_t>(rng_below(static_cast<uint32_t>(b - a + 1)));
}

// The integer arguments of a line into a list of max entries; the count.
uint16_t int_list(const char* line, int16_t* items, int max) {
    int n = def_count_args(line);
    if (n > max) {
        log_errorf("Level script: %d entries past the %d of the list ignored: %s", n - max, max, line);
        n = max;
    }
    // Script arguments are numbered from 1 and the list from 0. The values are stored as 16 bits,
    // and the count returned is the one after the cut to max, so it never runs past the list.
    for (int i = 0; i < n; ++i) {
        int32_t v;
        def_int_arg(i + 1, &v, line);
        int16_t item = static_cast<int16_t>(v);
        std::memcpy(items + i, &item, sizeof item); // the lists lie unaligned in the packed record
    }
    return static_cast<uint16_t>(n);
}

// Adds one entry at the end of the list, in script order. Duplicates are kept. A refused value
// leaves the list and its count as they were.
void append(EventList& list, int32_t value, int32_t limit, const char* line) {
    // Entries are used later as indexes into the event, research or territory tables.
    if (value < 0 || value >= limit) {
        log_errorf("Level script: entry %d outside 0-%d ignored: %s", value, limit - 1, line);
        return;
    }
    if (list.count >= EVENT_LIST_MAX) {
        log_errorf("Level script: entry past the %d of the list ignored: %s", EVENT_LIST_MAX, line);
        return;
    }
    list.items[list.count++] = static_cast<int16_t>(value);
}

// Each argument is judged by itself, so one bad entry does not drop the others on its line.
// Further lines with the same keyword go on filling the same list.
void append_all(EventList& list, int32_t limit, const char* line) {
    int n = def_count_args(line);
    for (int i = 1; i <= n; ++i) {
        int32_t v;
        def_int_arg(i, &v, line);
        append(list, v, limit, line);
    }
}

// A unit type argument, or -1 (logged) outside the table.
int type_arg(const char* line, int n) {
    int32_t type;
    def_int_arg(n, &type, line);
    if (type < 0 || type >= UNIT_TYPE_COUNT) {
        log_errorf("Level script: unit type %d outside the table ignored: %s", type, line);
        return -1;
    }
    return type;
}

// Strength from a percentage of the type's maximum, at least 1.
int unit_strength(int type, int32_t percent) {
    // The product comes before the division so that the percentage is not lost to rounding: 50 at
    // 75 percent is 3750 / 100 = 37. For a maximum of 10 at 5 percent the division gives 0, which
    // is raised to 1.
    int32_t s = int32_t{unit_types[type].strength_max} * percent / 100;
    return s < 1 ? 1 : s;
}

// The name argument, or the type's name when it begins with '-'.
void unit_name(char* out, size_t size, const char* line, int n, int type) {
    char name[DEF_LINE_SIZE];
    def_str_arg(n, name, sizeof name, line);
    def_copy_text(out, size, name[0] == '-' ? unit_types[type].name : name);
}

// Puts a new unit straight into army_units, not into the level record. All checks come before the
// first write to the slot, so a refused line leaves the slot free.
void add_unit_to_player(const char* line) {
    int type = type_arg(line, 1);
    if (type < 0) return;
    int active = 0;
    int free_slot = -1;
    // One pass both counts the active units and finds the first free slot. A slot is free only
    // when all its flags are 0; a record that is not active but has another flag set keeps its
    // place.
    for (int i = 0; i < ARMY_UNIT_COUNT; ++i) {
        if ((army_units[i].flags & ARMY_ACTIVE) && active < ARMY_POSITION_COUNT) ++active;
        if (free_slot < 0 && army_units[i].flags == 0) free_slot = i;
    }
    // With the active units at the limit or no free slot the line has no effect, and nothing is
    // logged.
    if (active >= ARMY_POSITION_COUNT || free_slot < 0) return;
    int32_t level, percent;
    def_int_arg(2, &level, line);
    def_int_arg(3, &percent, line);
    // The level becomes a rank (level - 1) that indexes the rank bands.
    if (level < 1 || level > STATS_MAX_RANK + 1) {
        log_errorf("Level script: unit level %d outside 1-%d ignored: %s", level, STATS_MAX_RANK + 1, line);
        return;
    }
    ArmyUnit& u = army_units[free_slot];
    const UnitType& t = unit_types[type];
    u.type = static_cast<uint16_t>(type);
    // Scripts count levels from 1 and records count ranks from 0, so level 1 is stored as rank 0.
    u.rank = static_cast<uint16_t>(level - 1);
    u.strength = static_cast<uint8_t>(unit_strength(type, percent));
    u.strength_max = t.strength_max;
    unit_name(u.name, sizeof u.name, line, 4, type);
    u.flags = ARMY_ACTIVE;
    u.position = -1;
    u.experience = stats_roll_experience(t, level, 1);
    // flags == 0 says nothing about the other fields of a slot, which may still hold a former
    // unit's values, so they are set one by one here.
    u.after_battle = 0;
    for (int i = 0; i < 3; ++i) {
        u.upgrades[i] = 0;
        u.pending_upgrades[i] = 0;
    }
    u.reserved_54 = 0;
    u.pending_type = 0;
    u.job_price = 0;
}

void add_commander_to_player(const char* line) {
    // The officer takes the first record with no flags, and the return after it keeps one line
    // from filling more than one record. When all records are taken the line does nothing.
    for (Commander& c : commanders) {
        if (c.flags != 0) continue;
        char rank_name[DEF_LINE_SIZE];
        def_str_arg(1, rank_name, sizeof rank_name, line);
        int r = def_rank_index(rank_name);
        int32_t base = rank_records[r].officer_experience;
        int32_t next = r + 1 < RANK_RECORD_COUNT ? rank_records[r + 1].officer_experience : base;
        // The new officer starts in the lowest quarter of the rank's experience range. If the rank
        // begins at 100 and the next at 180, the band is 80 / 4 = 20 and the draw gives 100 to
        // 119. The last rank has no next one, so next equals base and the band is 0.
        int32_t band = (next - base) / 4;
        c.rank = static_cast<uint16_t>(r);
        // rng_below takes an unsigned bound, so a negative band has to become 0 here or it would
        // turn into a huge number.
        c.experience = static_cast<uint16_t>(base + static_cast<int32_t>(rng_below(band > 0 ? band : 0)));
        def_str_arg(2, c.name, sizeof c.name, line);
        c.flags = COMMANDER_EXISTS;
        c.command_slot = -1;
        c.unit = -1;
        c.busy_turns = 0;
        return;
    }
}

void set_research_flags(const char* line) {
    int n = def_count_args(line);
    for (int i = 1; i <= n; ++i) {
        int32_t item;
        def_int_arg(i, &item, line);
        if (item < 0 || item >= RESEARCH_MAX) {
            log_errorf("Level script: research item %d outside the table ignored: %s", item, line);
            continue;
        }
        ResearchItem& r = research_items[item];
        // Flags are only added, so an item named twice, or already done, stays as it is.
        r.flags |= RESEARCH_DONE | RESEARCH_AVAILABLE;
        // For an item of the races group, data is used as a unit type; the test against
        // CAMPAIGN_UNIT_TYPES keeps it inside the availability table.
        if (r.group == RESEARCH_GROUP_RACES && r.data < CAMPAIGN_UNIT_TYPES)
            unit_type_availability[r.data] |= UNIT_TYPE_OWNED | UNIT_TYPE_AVAILABLE;
    }
}

// Time, AbsTime and FrequencyOfRandomAttacks of territory t's Mission section.
void read_mission_timing(const char* text, Territory& t, bool with_abs_time) {
    // The section is found by the mission name in the territory record, so that name must be set
    // before this is called. Keywords that the section lacks leave their fields alone, which is
    // why the callers run clear_timing first.
    const char* p = def_find_section("Mission", t.mission, text);
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        switch (def_script_keyword(line)) {
        case SCRIPT_TIME: t.time = random_time(line); break;
        case SCRIPT_ABS_TIME:
            // Without with_abs_time the whole line is passed over: neither the time nor the
            // running flag changes.
            if (!with_abs_time) break;
            t.time = random_time(line);
            // This flag is the difference from a Time line, which sets the time alone. If a
            // section has both lines, the later one gives the time.
            t.flags |= TERRITORY_TIME_RUNS;
            break;
        case SCRIPT_FREQUENCY_OF_RANDOM_ATTACKS: {
            int32_t step, grace;
            def_int_arg(1, &step, line);
            def_int_arg(2, &grace, line);
            t.attack_step = static_cast<uint16_t>(step);
            t.attack_grace = static_cast<uint16_t>(grace);
            break;
        }
        default: break;
        }
    }
}

// The values a territory has when its Mission section says nothing about timing. The flags are not
// touched, so a TERRITORY_TIME_RUNS that is already set stays set.
void clear_timing(Territory& t) {
    t.time = -1;
    t.attack_step = 0;
    t.attack_grace = 10000;
}

// Fills the event table with what is needed to tell when an event is due and what kinds of content
// it has. The texts, units and other details are not kept here; level_read_event fetches them for
// one event.
void read_events(const char* text) {
    std::memset(level_events, 0, sizeof level_events);
    const char* p = text;
    int32_t n = 0;
    while ((p = def_next_section("Event", p, nullptr, &n))) {
        // n indexes the 40-entry event table.
        if (n < 0 || n >= LEVEL_EVENT_COUNT) {
            log_errorf("Level script: Event(%d) outside 0-39 ignored", n);
            continue;
        }
        LevelEvent& e = level_events[n];
        // q reads the lines of this event while p keeps the place from which the next Event
        // section is sought.
        const char* q = p;
        char line[DEF_LINE_SIZE];
        while ((q = def_section_line(q, line, sizeof line, 1))) {
            switch (def_script_keyword(line)) {
            case SCRIPT_TIME: e.countdown = random_time(line); break;
            case SCRIPT_ABS_TIME:
                e.countdown = random_time(line);
                // AbsTime both sets the countdown and arms the event; a Time line leaves it
                // unarmed.
                e.flags |= EVENT_ARMED;
                break;
            case SCRIPT_ARMY: e.flags |= EVENT_HAS_ARMY; break;
            case SCRIPT_EVENT_TEXT: e.flags |= EVENT_HAS_TEXT; break;
            case SCRIPT_ADD_UNIT_TO_PLAYER: e.flags |= EVENT_HAS_UNITS; break;
            case SCRIPT_CHANGE_MISSION: e.flags |= EVENT_HAS_CHANGE_MISSION; break;
            case SCRIPT_ADD_COMMANDER_TO_PLAYER: e.flags |= EVENT_HAS_COMMANDERS; break;
            case SCRIPT_WAIT_FOR_TERRITORIES: {
                int count = def_count_args(line);
                for (int i = 1; i <= count; ++i) {
                    int32_t t;
                    def_int_arg(i, &t, line);
                    // The saved mask has 16 bits; a wider shift would be undefined.
                    if (t < 1 || t > WAIT_TERRITORY_MAX) {
                        log_errorf("Level script: wait for territory %d outside 1-16 ignored", t);
                        continue;
                    }
                    // Territories are numbered from 1 on this line, unlike the other territory
                    // arguments, which start at 0. Number 1 is bit 0 and number 16 is bit 15, so a
                    // wait for 1 and 3 gives 1 | 4 = 5.
                    e.wait_territories = static_cast<uint16_t>(e.wait_territories | (1u << (t - 1)));
                }
                break;
            }
            case SCRIPT_WAIT_FOR_RESEARCH: e.wait_flags |= EVENT_WAITS_FOR_RESEARCH; break;
            default: break;
            }
        }
    }
}

// The current level's file into script_file_text; null (logged) when missing.
const char* load_current_level_file() {
    // The level number comes from campaign_level, whatever other level record a caller may hold.
    // The text replaces what was in script_file_text.
    char name[16];
    level_file_name(name, campaign_level.level, "DEF");
    if (archive_load_def(name, script_file_text, SCRIPT_FILE_CAPACITY) < 0) {
        log_errorf("Level file %s missing", name);
        return nullptr;
    }
    return script_file_text;
}

} // namespace

// out must have room for 16 bytes. Level 7 with "DEF" gives LEVEL_07.DEF; the remainder by 100
// keeps the number to two digits, so 107 would name the same file.
void level_file_name(char* out, int level_number, const char* extension) {
    std::snprintf(out, 16, "LEVEL_%02d.%s", level_number % 100, extension);
}

// Reads the whole script, not just LevelInit: text must also hold the Mission and Event sections
// used at the end. Returns 1, or -1 without LevelInit; by then the attack counts and the last win
// turn are already cleared, while the territories and the event table are unchanged.
int level_parse_init(const char* text, CampaignLevel* level) {
    level->attack_unit_count = 0;
    level->special_unit_count = 0;
    level->attack_flags[0] = 0;
    level->attack_flags[1] = 0;
    level->last_win_turn = 0;
    level->attack_step = 0;
    level->attack_grace = 0;
    const char* p = def_find_section("LevelInit", nullptr, text);
    if (!p) return -1;
    for (Territory& t : level->territories) {
        t.flags = 0;
        t.reserve = 0;
        t.production = 0;
    }
    // The territories named by Territory lines, whose timing is read after the loop. One that
    // appears on two lines is listed twice and takes two of the places.
    int noted[TERRITORY_COUNT];
    int noted_count = 0;
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        switch (def_script_keyword(line)) {
        case SCRIPT_START: {
            int t = territory_arg(line, 1);
            if (t >= 0) level->territories[t].flags |= TERRITORY_VISIBLE | TERRITORY_HELD;
            break;
        }
        case SCRIPT_TERRITORY: {
            int t = territory_arg(line, 1);
            if (t < 0) break;
            // The line gives the names only; flags, reserve and production come from other lines,
            // which may stand before or after this one.
            Territory& r = level->territories[t];
            def_str_arg(2, r.mission, sizeof r.mission, line);
            def_str_arg(3, r.map, sizeof r.map, line);
            def_str_arg(4, r.music, sizeof r.music, line);
            // Past the end of the list the names above are still stored, but the territory's own
            // timing is not read for that line.
            if (noted_count < TERRITORY_COUNT)
                noted[noted_count++] = t;
            else
                log_errorf("Level script: Territory line past the 32nd not timed: %s", line);
            break;
        }
        case SCRIPT_END: {
            int t = territory_arg(line, 1);
            if (t >= 0) level->end_territory = static_cast<uint8_t>(t);
            break;
        }
        case SCRIPT_ATTACK_UNITS:
            level->attack_unit_count = int_list(line, level->attack_units, LEVEL_ATTACK_UNITS_MAX);
            break;
        case SCRIPT_ATTACK_SPECIAL_UNITS:
            level->special_unit_count = int_list(line, level->special_units, LEVEL_ATTACK_UNITS_MAX);
            break;
        case SCRIPT_ATTACK_FLAGS: {
            int32_t v;
            // Arguments 1 to 4 go into the array and arguments 5 and 6 into fields of their own,
            // each cut to 16 bits.
            for (int i = 0; i < 4; ++i) {
                def_int_arg(i + 1, &v, line);
                level->attack_flags[i] = static_cast<int16_t>(v);
            }
            def_int_arg(5, &v, line);
            level->attack_flag_5 = static_cast<int16_t>(v);
            def_int_arg(6, &v, line);
            level->attack_flag_6 = static_cast<int16_t>(v);
            break;
        }
        // This line, the officer line and the research line change the player's global tables, not
        // the level record. Parsing the same script twice would therefore add the units and
        // officers twice, as far as there is room.
        case SCRIPT_ADD_UNIT_TO_PLAYER: add_unit_to_player(line); break;
        case SCRIPT_ADD_COMMANDER_TO_PLAYER: add_commander_to_player(line); break;
        case SCRIPT_LEVEL_MUSIC: def_str_arg(1, level->music, sizeof level->music, line); break;
        case SCRIPT_SET_RESEARCH_FLAG: set_research_flags(line); break;
        case SCRIPT_DEFINE_STRATEGIC_POINTS: {
            int t = territory_arg(line, 1);
            if (t < 0) break;
            int32_t reserve, production;
            def_int_arg(2, &reserve, line);
            def_int_arg(3, &production, line);
            level->territories[t].reserve = static_cast<uint16_t>(reserve);
            level->territories[t].production = static_cast<uint16_t>(production);
            break;
        }
        case SCRIPT_SET_SPECIAL_TERRITORY: {
            int t = territory_arg(line, 1);
            if (t >= 0) level->territories[t].flags |= TERRITORY_SPECIAL;
            break;
        }
        default: break;
        }
    }
    // All territories are cleared first, then the noted ones are read, since clearing afterwards
    // would wipe their times. Territories without a Territory line keep the cleared values.
    for (Territory& t : level->territories) clear_timing(t);
    for (int i = 0; i < noted_count; ++i) read_mission_timing(text, level->territories[noted[i]], true);
    read_events(text);
    return 1;
}

// Returns the length of the DEF file, or -1 when it is missing or has no LevelInit. A missing file
// leaves the level as it was; a missing LevelInit is found only after the level number and the
// territory flags have been changed.
int32_t level_load(int level_number, CampaignLevel* level) {
    char name[16];
    level_file_name(name, level_number, "DEF");
    // The script stays in scratch_buffer while it is parsed, so nothing called from
    // level_parse_init may use that buffer.
    char* text = reinterpret_cast<char*>(scratch_buffer);
    int32_t length = archive_load_def(name, text, SCRATCH_BUFFER_SIZE);
    if (length < 0) {
        log_errorf("Level file %s missing", name);
        return -1;
    }
    for (Territory& t : level->territories) t.flags = 0;
    level->level = static_cast<uint8_t>(level_number);
    if (level_parse_init(text, level) < 0) {
        log_errorf("Level file %s has no LevelInit section", name);
        return -1;
    }
    level_file_name(name, level_number, "SSD");
    // Read into a local array first, so that a missing or short file cannot spoil the masks kept
    // in last_ssd.
    int32_t masks[TERRITORY_COUNT];
    int32_t n = archive_read_entry("COMMON", name, masks, sizeof masks);
    if (n == LEVEL_SSD_SIZE)
        std::memcpy(last_ssd, masks, sizeof last_ssd);
    else
        log_errorf("Level file %s missing or not %d bytes; the previous neighbours kept", name,
                   LEVEL_SSD_SIZE);
    // A bad SSD file does not fail the load: the territories then get the masks of the last good
    // one, or zeros when none has been read yet.
    for (int t = 0; t < TERRITORY_COUNT; ++t) level->territories[t].neighbours = last_ssd[t];
    return length;
}

// Collects what event n does into action and carries none of it out: units and officers go into
// the action's lists, not into the army. If the file or the event is missing, action stays empty,
// with no return value to tell of it.
void level_read_event(int n, LevelEventAction* action) {
    std::memset(action, 0, sizeof *action);
    // 0 is a real territory, so the cleared record needs -1 to say that no mission changes.
    action->change_territory = -1;
    const char* text = load_current_level_file();
    if (!text) return;
    const char* p = text;
    int32_t number = -1;
    // The search ends at the first section with this number; a second one with the same number is
    // not read.
    while ((p = def_next_section("Event", p, nullptr, &number)))
        if (number == n) break;
    if (!p) return;
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        switch (def_script_keyword(line)) {
        case SCRIPT_EVENT_TEXT: def_str_arg(1, action->text, sizeof action->text, line); break;
        case SCRIPT_CHANGE_MISSION: {
            int t = territory_arg(line, 1);
            // A bad territory leaves both fields alone, so a mission name is not stored without
            // its territory.
            if (t < 0) break;
            action->change_territory = static_cast<int16_t>(t);
            def_str_arg(2, action->change_mission, sizeof action->change_mission, line);
            break;
        }
        case SCRIPT_ARMY: {
            int count = def_count_args(line);
            for (int i = 1; i <= count; ++i) {
                int type = type_arg(line, i);
                // A bad type is skipped before the room is checked and takes no place in the army;
                // a full army ends the loop, as nothing after it could fit.
                if (type < 0) continue;
                if (action->army_count >= EVENT_ARMY_MAX) {
                    log_errorf("Level script: Army entries past %d dropped: %s", EVENT_ARMY_MAX, line);
                    break;
                }
                action->army[action->army_count++] = static_cast<int16_t>(type);
            }
            break;
        }
        case SCRIPT_ADD_UNIT_TO_PLAYER: {
            int type = type_arg(line, 1);
            if (type < 0) break;
            if (action->unit_count >= EVENT_LIST_MAX) {
                log_errorf("Level script: unit past the %d of an event ignored: %s", EVENT_LIST_MAX, line);
                break;
            }
            int32_t level, percent;
            def_int_arg(2, &level, line);
            def_int_arg(3, &percent, line);
            // Checked before a place is taken from the list, so a refused unit leaves no
            // half-filled entry behind.
            if (level < 1 || level > STATS_MAX_RANK + 1) {
                log_errorf("Level script: unit level %d outside 1-%d ignored: %s", level, STATS_MAX_RANK + 1,
                           line);
                break;
            }
            EventUnit& u = action->units[action->unit_count++];
            u.type = static_cast<uint16_t>(type);
            // Despite its name the field holds the rank counted from 0: level 3 in the script is
            // stored as 2.
            u.level = static_cast<uint16_t>(level - 1);
            u.strength = static_cast<uint16_t>(unit_strength(type, percent));
            unit_name(u.name, sizeof u.name, line, 4, type);
            break;
        }
        case SCRIPT_ADD_COMMANDER_TO_PLAYER: {
            if (action->commander_count >= EVENT_LIST_MAX) {
                log_errorf("Level script: officer past the %d of an event ignored: %s", EVENT_LIST_MAX, line);
                break;
            }
            EventCommander& c = action->commanders[action->commander_count++];
            char rank_name[DEF_LINE_SIZE];
            def_str_arg(1, rank_name, sizeof rank_name, line);
            c.rank = static_cast<uint16_t>(def_rank_index(rank_name));
            def_str_arg(2, c.name, sizeof c.name, line);
            break;
        }
        // Each list has the limit of the table its entries index later: events here, research
        // items and territories below.
        case SCRIPT_RUN_EVENTS: append_all(action->run_events, LEVEL_EVENT_COUNT, line); break;
        case SCRIPT_SET_RESEARCH_FLAG: append_all(action->research_flags, RESEARCH_MAX, line); break;
        case SCRIPT_WAIT_FOR_RESEARCH: append_all(action->wait_research, RESEARCH_MAX, line); break;
        case SCRIPT_SET_PLAYERS_TERRITORY:
            append_all(action->players_territories, TERRITORY_COUNT, line);
            break;
        case SCRIPT_PLAY_DELTA_ANIMATION:
            def_str_arg(1, action->delta_video, sizeof action->delta_video, line);
            break;
        case SCRIPT_PLAY_CAN_ANIMATION:
            def_str_arg(1, action->can_video, sizeof action->can_video, line);
            break;
        default: break;
        }
    }
}

// Reads the timing of territory t again from the current level's file, under the mission name now
// in its record. A caller that changes the mission has to store the new name first.
void level_reread_territory_mission(int t) {
    // t indexes the 32 territories.
    if (t < 0 || t >= TERRITORY_COUNT) {
        log_errorf("Level script: re-read of territory %d outside 0-31 ignored", t);
        return;
    }
    const char* text = load_current_level_file();
    if (!text) return;
    Territory& r = campaign_level.territories[t];
    clear_timing(r);
    // With false an AbsTime line is ignored, so a section that has no Time line leaves the time at
    // the cleared -1.
    read_mission_timing(text, r, false);
}

void level_start_new_game(CampaignLevel* level) {
    // Just the turn count goes back to 0; the territories, the events and the rest of the record
    // are left to level_load.
    level->turn = 0;
}
