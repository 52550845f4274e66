/*
 * Turns mission script text into a campaign record and into the starting state of a battle. The
 * campaign side reads the level file and then the mission file through one shared text buffer. The
 * battle side first clears the units, objectives and events, then applies the MissionData lines
 * one by one to the global unit, cell, objective and event tables. A slot, cell, unit type or
 * campaign event number outside its table is logged and skipped, and reading goes on with the
 * rest. The map's size and cells must be loaded before the battle side runs, because cell numbers
 * are checked against them.
 */
#include "gamedata/scripts/mission.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/stats_ranks.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/level.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/script_keywords.h"
#include "battle/state/battle_state.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/rng.h"

MissionRecord mission_record;
MissionObjective mission_objectives[MISSION_OBJECTIVE_MAX];
// Entries 0 to the count - 1 are in use. An entry is stored before the count grows, so a refused
// line leaves no gap; the battle events work the same way.
int32_t mission_objective_count;
BattleEvent battle_events[BATTLE_EVENT_MAX];
int32_t battle_event_count;
// Holds 0 or 1; the battle set-up puts it back to 0 before the script can set it.
int32_t night_mission;

namespace {

// "<name>.DEF" upper-cased into out (20 bytes).
void mission_file_name(char* out, const char* name) {
    // The longest name a 13-byte field holds, 12 characters, needs 17 bytes here with ".DEF" and
    // the terminator; anything past 19 characters is cut.
    std::snprintf(out, 20, "%s.DEF", name);
    for (char* p = out; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

// A reward value kept in 16 bits: out-of-range values are held at the limit.
int16_t reward(int32_t v, const char* line) {
    // For example 70000 becomes 32767 and -40000 becomes -32768; a plain cast would wrap and could
    // turn a reward into a penalty.
    if (v < INT16_MIN || v > INT16_MAX) {
        log_errorf("Mission script: reward %d outside %d..%d held at the limit: %s", v, INT16_MIN, INT16_MAX,
                   line);
        v = v < 0 ? INT16_MIN : INT16_MAX;
    }
    return static_cast<int16_t>(v);
}

// Appends to a list of a packed record (taken by pointer: its count is not aligned).
void append_event(uint16_t* count_field, int16_t* list, const char* line) {
    // In the packed record the ok count and list lie at the odd offsets 41 and 43, so values are
    // moved with memcpy instead of through pointers that assume alignment.
    uint16_t count;
    std::memcpy(&count, count_field, sizeof count);
    int32_t n;
    def_int_arg(1, &n, line);
    // main arms these events by number in the 40-entry table.
    if (n < 0 || n >= LEVEL_EVENT_COUNT) {
        log_errorf("Mission script: event %d outside 0-39 ignored: %s", n, line);
        return;
    }
    // With 15 entries stored, the next goes to index 15 and makes the count 16. One more would be
    // written over the prestige field that follows the list.
    if (count >= MISSION_EVENT_LIST_MAX) {
        log_errorf("Mission script: event past the %d of the list ignored: %s", MISSION_EVENT_LIST_MAX, line);
        return;
    }
    int16_t v = static_cast<int16_t>(n);
    std::memcpy(list + count, &v, sizeof v);
    ++count;
    std::memcpy(count_field, &count, sizeof count);
}

// Number of cells on the loaded map, multiplied in 64 bits so the product cannot overflow before
// it is held at the capacity. The cell loops and cell checks here share this bound; a map without
// width or height has no cells, so every cell argument is refused.
int32_t map_cells_in_use() {
    int64_t n = int64_t{map_width} * map_height;
    if (n < 0) return 0;
    return n > MAP_CELL_CAPACITY ? MAP_CELL_CAPACITY : static_cast<int32_t>(n);
}

// A cell argument inside the map, or -1 (logged).
int32_t cell_arg(const char* line, int n) {
    int32_t cell;
    def_int_arg(n, &cell, line);
    if (cell < 0 || cell >= map_cells_in_use()) {
        log_errorf("Mission script: cell %d outside the map ignored: %s", cell, line);
        return -1;
    }
    return cell;
}

// A unit slot argument 0-99, or -1 (logged).
int32_t slot_arg(const char* line, int n) {
    int32_t slot;
    def_int_arg(n, &slot, line);
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) {
        log_errorf("Mission script: unit slot %d outside 0-99 ignored: %s", slot, line);
        return -1;
    }
    return slot;
}

// The object number put on start squares: the low 16 bits of the flag table's entry.
uint16_t start_marker() {
    return static_cast<uint16_t>(map_flag_objects[MAP_FLAG_START] & 0xFFFF);
}
uint16_t target_marker() {
    return static_cast<uint16_t>(map_flag_objects[MAP_FLAG_TARGET] & 0xFFFF);
}

// Case is ignored. A word that matches none of the three gives BEHAVIOUR_NONE and is not logged.
int behaviour_of(const char* word) {
    if (strcasecmp(word, "WaitForContact") == 0) return BEHAVIOUR_WAIT_FOR_CONTACT;
    if (strcasecmp(word, "ToughDefence") == 0) return BEHAVIOUR_TOUGH_DEFENCE;
    if (strcasecmp(word, "PatrolUnit") == 0) return BEHAVIOUR_PATROL;
    return BEHAVIOUR_NONE;
}

// Arguments in order: slot, type, cell, rank, strength, behaviour, name. The refusals come before
// the first write, so a bad line leaves both the unit slot and the map cell as they were.
void add_unit(const char* line) {
    int32_t slot, type, rank, strength;
    def_int_arg(1, &slot, line);
    // The other side's slots are 50-99; another slot would overwrite the player's units.
    if (slot < BATTLE_SIDE_SPLIT || slot >= BATTLE_UNIT_SLOTS) {
        log_errorf("Mission script: AddUnit slot %d outside 50-99 ignored: %s", slot, line);
        return;
    }
    def_int_arg(2, &type, line);
    if (type < 0 || type >= UNIT_TYPE_COUNT) {
        log_errorf("Mission script: AddUnit type %d outside the table ignored: %s", type, line);
        return;
    }
    int32_t cell = cell_arg(line, 3);
    if (cell < 0) return;
    def_int_arg(4, &rank, line);
    if (rank < 0 || rank > STATS_MAX_RANK) {
        log_errorf("Mission script: AddUnit rank %d outside 0-%d ignored: %s", rank, STATS_MAX_RANK, line);
        return;
    }
    def_int_arg(5, &strength, line);
    const UnitType& t = unit_types[type];
    BattleUnit& u = battle_units[slot];
    u.type = static_cast<uint16_t>(type);
    u.cell = static_cast<uint16_t>(cell);
    // Cells are numbered row by row: at a width of 40, cell 95 is column 15 of row 2. The width
    // cannot be 0 here, since cell_arg has then refused the cell.
    u.col = static_cast<uint16_t>(cell % map_width);
    u.row = static_cast<uint16_t>(cell / map_width);
    u.rank = static_cast<uint8_t>(rank);
    u.experience = stats_roll_experience(t, rank + 1, 1);
    // Strength is corrected without a log instead of refusing the line: with a maximum of 10, 15
    // becomes 10 and -3 becomes 0.
    if (strength > t.strength_max) strength = t.strength_max;
    if (strength < 0) strength = 0;
    u.strength = static_cast<uint8_t>(strength);
    char word[DEF_LINE_SIZE];
    def_str_arg(6, word, sizeof word, line);
    u.behaviour = static_cast<uint8_t>(behaviour_of(word));
    def_str_arg(7, word, sizeof word, line);
    // Only the first character is tested: a name beginning with '-' gives the unit its type's
    // name.
    def_copy_text(u.name, sizeof u.name, word[0] == '-' ? t.name : word);
    MapCell& c = map_cells[cell];
    // The cell and slot_id hold slot + 1, so slot 50 is written as 51 and 0 never names a unit.
    // Flying types have their own field, so one can share a cell with a ground unit.
    if (t.class_bits & CLASS_FLYING)
        c.air_unit = static_cast<uint8_t>(slot + 1);
    else
        c.ground_unit = static_cast<uint8_t>(slot + 1);
    u.class_bits = t.class_bits;
    u.figures = t.figures;
    u.strength_max = t.strength_max;
    u.slot_id = static_cast<uint8_t>(slot + 1);
    u.flags = 0;
    u.facing = static_cast<uint8_t>(rng_below(16));
    u.turret_facing = static_cast<uint8_t>(rng_below(16));
    // Called last, when the unit's record is complete.
    battle_view.unitgfx_load(slot, 0);
}

void add_objective(const char* line) {
    if (mission_objective_count >= MISSION_OBJECTIVE_MAX) {
        log_errorf("Mission script: objective past the %d ignored: %s", MISSION_OBJECTIVE_MAX, line);
        return;
    }
    // The order must follow the OBJECTIVE_* values, because the position + 1 becomes the kind:
    // "SeePlace" at index 1 gives 2.
    static const char* const kinds[] = {"DestroyAllUnits", "SeePlace",      "DestroyUnit",
                                        "DestroyObject",   "TransportUnit", "SaveUnit"};
    char word[DEF_LINE_SIZE];
    def_str_arg(1, word, sizeof word, line);
    int kind = 0;
    for (int i = 0; i < 6; ++i)
        if (strcasecmp(word, kinds[i]) == 0) kind = i + 1;
    if (kind == 0) return;
    MissionObjective o{};
    o.kind = kind;
    // This kind has no cell or slot, so its text is argument 2; for the other kinds it is argument
    // 3.
    if (kind == OBJECTIVE_DESTROY_ALL_UNITS) {
        def_str_arg(2, o.text, sizeof o.text, line);
    } else {
        // The argument indexes the cells (SeePlace, DestroyObject) or the unit slots.
        bool names_cell = kind == OBJECTIVE_SEE_PLACE || kind == OBJECTIVE_DESTROY_OBJECT;
        int32_t arg = names_cell ? cell_arg(line, 2) : slot_arg(line, 2);
        if (arg < 0) return;
        o.argument = arg;
        def_str_arg(3, o.text, sizeof o.text, line);
    }
    mission_objectives[mission_objective_count++] = o;
}

// The section number and the chance come after the target, so they are arguments 3 and 4 for
// SeePlace and SeeUnit but 2 and 3 for MissionStart. An unknown kind is dropped without a log.
void add_event(const char* line) {
    if (battle_event_count >= BATTLE_EVENT_MAX) {
        log_errorf("Mission script: event past the %d ignored: %s", BATTLE_EVENT_MAX, line);
        return;
    }
    char word[DEF_LINE_SIZE];
    def_str_arg(1, word, sizeof word, line);
    BattleEvent e{};
    int first; // argument holding the section number
    if (strcasecmp(word, "SeePlace") == 0) {
        int32_t cell = cell_arg(line, 2);
        if (cell < 0) return;
        e.kind = BATTLE_EVENT_SEE_PLACE;
        e.target = cell;
        // Nothing after this point can refuse the line, so a cell is not flagged without its event
        // being stored.
        map_cells[cell].cell_flags |= CELL_SEE_PLACE;
        first = 3;
    } else if (strcasecmp(word, "SeeUnit") == 0) {
        int32_t slot = slot_arg(line, 2);
        if (slot < 0) return;
        e.kind = BATTLE_EVENT_SEE_UNIT;
        e.target = slot;
        first = 3;
    } else if (strcasecmp(word, "MissionStart") == 0) {
        e.kind = BATTLE_EVENT_MISSION_START;
        first = 2;
    } else {
        return;
    }
    int32_t section, chance;
    def_int_arg(first, &section, line);
    def_int_arg(first + 1, &chance, line);
    e.section = static_cast<int16_t>(section);
    e.chance = static_cast<int16_t>(chance);
    battle_events[battle_event_count++] = e;
}

// A refused cell is skipped alone: on a map that has cells 5 and 9, the arguments 5, -1 and 9
// still call f for those two.
template <typename F> void for_each_cell_arg(const char* line, F f) {
    int n = def_count_args(line);
    for (int i = 1; i <= n; ++i) {
        int32_t cell = cell_arg(line, i);
        if (cell >= 0) f(map_cells[cell]);
    }
}

} // namespace

// A missing file is only logged and the result is still 1; a file without the wanted section gives
// -1 and leaves the record partly filled.
int mission_read_record(int t, const char* name, MissionRecord* record, const CampaignLevel* level) {
    // This also sets the event counts to 0, which append_event builds on, and leaves tutorial_file
    // empty where the other optional names get "none".
    std::memset(record, 0, sizeof *record);
    def_copy_text(record->name, sizeof record->name, name);
    std::strcpy(record->ok_mission, "none");
    std::strcpy(record->bad_mission, "none");
    std::strcpy(record->start_text, "none");
    std::strcpy(record->ok_text, "none");
    std::strcpy(record->bad_text, "none");
    std::strcpy(record->music, "none");
    if (!mission_is_tutorial(name)) {
        if (t >= 0 && t < TERRITORY_COUNT)
            def_copy_text(record->music, sizeof record->music, level->territories[t].music);
        else
            log_errorf("Mission %s: territory %d outside 0-31, no territory music", name, t);
        if (mission_is_random(name)) return 1;
    }
    // Only a random mission, which has returned by now, keeps the territory's music; the others
    // have "none" unless a music line in their section names a piece.
    std::strcpy(record->music, "none");
    char file[20];
    if (mission_is_tutorial(name))
        std::strcpy(file, "TUTORIAL.DEF");
    else
        level_file_name(file, level->level, "DEF");
    if (archive_load_def(file, script_file_text, SCRIPT_FILE_CAPACITY) >= 0) {
        const char* p = def_find_section("Mission", name, script_file_text);
        if (!p) return -1;
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int32_t a, b;
            switch (def_script_keyword(line)) {
            case SCRIPT_END_OK_MISSION: def_str_arg(1, record->ok_mission, MISSION_NAME_SIZE, line); break;
            case SCRIPT_END_BAD_MISSION: def_str_arg(1, record->bad_mission, MISSION_NAME_SIZE, line); break;
            case SCRIPT_END_OK_EVENT: append_event(&record->ok_event_count, record->ok_events, line); break;
            case SCRIPT_END_BAD_EVENT:
                append_event(&record->bad_event_count, record->bad_events, line);
                break;
            // The first argument is the money and the second the prestige, the reverse of their
            // order in the record.
            case SCRIPT_END_OK:
                def_int_arg(1, &a, line);
                def_int_arg(2, &b, line);
                record->ok_money = reward(a, line);
                record->ok_prestige = reward(b, line);
                break;
            case SCRIPT_END_BAD:
                def_int_arg(1, &a, line);
                def_int_arg(2, &b, line);
                record->bad_money = reward(a, line);
                record->bad_prestige = reward(b, line);
                break;
            case SCRIPT_MISSION_MUSIC: def_str_arg(1, record->music, MISSION_NAME_SIZE, line); break;
            case SCRIPT_TUTORIAL_FILE: def_str_arg(1, record->tutorial_file, MISSION_NAME_SIZE, line); break;
            default: break;
            }
        }
    } else {
        log_errorf("Mission %s: level file %s missing", name, file);
    }
    // The load below overwrites the level text in the shared buffer, so the Mission section must
    // be fully read by now.
    mission_file_name(file, name);
    if (archive_load_def(file, script_file_text, SCRIPT_FILE_CAPACITY) >= 0) {
        const char* p = def_find_section("MissionParameters", nullptr, script_file_text);
        if (!p) return -1;
        char line[DEF_LINE_SIZE];
        while ((p = def_section_line(p, line, sizeof line, 1))) {
            int32_t v;
            switch (def_script_keyword(line)) {
            case SCRIPT_TIME:
                def_int_arg(1, &v, line);
                record->time = static_cast<int16_t>(v);
                break;
            case SCRIPT_MISSION_START_TEXT:
                def_str_arg(1, record->start_text, MISSION_NAME_SIZE, line);
                break;
            case SCRIPT_MISSION_END_OK_TEXT: def_str_arg(1, record->ok_text, MISSION_NAME_SIZE, line); break;
            case SCRIPT_MISSION_END_BAD_TEXT:
                def_str_arg(1, record->bad_text, MISSION_NAME_SIZE, line);
                break;
            default: break;
            }
        }
    } else {
        log_errorf("Mission file %s missing", file);
    }
    return 1;
}

void mission_map_name(const char* name, char* out) {
    if (mission_is_random(name)) {
        // The territory is in the characters at index 3 and 4: '1' and '7' give 17. The length is
        // tested first so that both lie inside the string.
        if (std::strlen(name) < 5 || name[3] < '0' || name[3] > '9' || name[4] < '0' || name[4] > '9') {
            log_errorf("Random mission %s names no territory", name);
            return;
        }
        int t = (name[3] - '0') * 10 + (name[4] - '0');
        // The two digits index the 32 territories.
        if (t >= TERRITORY_COUNT) {
            log_errorf("Random mission %s: territory %d outside 0-31 ignored", name, t);
            return;
        }
        // The map comes from the global level record, so the current level must already be loaded.
        def_copy_text(out, MISSION_NAME_SIZE, campaign_level.territories[t].map);
        return;
    }
    char file[20];
    mission_file_name(file, name);
    if (archive_load_def(file, script_file_text, SCRIPT_FILE_CAPACITY) < 0) {
        log_errorf("Mission file %s missing", file);
        return;
    }
    const char* p = def_find_section("MissionData", nullptr, script_file_text);
    char line[DEF_LINE_SIZE];
    // The loop does not stop at a match, so the last map line wins.
    while ((p = def_section_line(p, line, sizeof line, 1)))
        if (def_script_keyword(line) == SCRIPT_MISSION_MAP) def_str_arg(1, out, MISSION_NAME_SIZE, line);
}

void mission_setup_battle(const char* name) {
    // The clearing comes before every early return, so a missing file leaves an empty list of
    // objectives and events and not those of the last battle.
    for (MissionObjective& o : mission_objectives) {
        o.kind = 0;
        o.done = 0;
    }
    night_mission = 0;
    mission_objective_count = 0;
    battle_event_count = 0;
    // This covers the whole table, the player's slots included: a type or rank stored there before
    // this call is lost.
    for (BattleUnit& u : battle_units) {
        u.slot_id = 0;
        u.type = 0;
        u.rank = 0;
        u.experience = 0;
    }
    const int32_t cells = map_cells_in_use();
    if (mission_is_random(name)) {
        MissionObjective& o = mission_objectives[0];
        o.kind = OBJECTIVE_DESTROY_ALL_UNITS;
        def_copy_text(o.text, sizeof o.text, other_texts[OTHER_TEXT_DESTROY_ALL]);
        mission_objective_count = 1;
        // A random mission keeps the start squares the map came with and only puts the marker
        // object on them.
        for (int32_t i = 0; i < cells; ++i)
            if (map_cells[i].cell_flags & CELL_START_SQUARE) map_cells[i].object = start_marker();
        return;
    }
    // Other missions name their own start squares, so the map's flags must go before the script's
    // lines set new ones.
    for (int32_t i = 0; i < cells; ++i) map_cells[i].cell_flags &= static_cast<uint8_t>(~CELL_START_SQUARE);
    char file[20];
    mission_file_name(file, name);
    char* text = reinterpret_cast<char*>(work_buffer);
    if (archive_load_def(file, text, WORK_BUFFER_SIZE) < 0) {
        log_errorf("Mission file %s missing: no units, objectives or events", file);
        return;
    }
    if (!mission_setup_from_text(text)) log_errorf("Mission file %s has no MissionData section", file);
}

// Lines are applied in file order and add to what the tables hold; a false result means nothing
// was changed.
bool mission_setup_from_text(const char* text) {
    const char* p = def_find_section("MissionData", nullptr, text);
    if (!p) return false;
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        switch (def_script_keyword(line)) {
        case SCRIPT_ADD_UNIT: add_unit(line); break;
        case SCRIPT_ADD_MISSION_OBJECTIVE: add_objective(line); break;
        case SCRIPT_ADD_SPECIAL_EVENT: add_event(line); break;
        case SCRIPT_ADD_START_SQUARE:
            for_each_cell_arg(line, [](MapCell& c) {
                c.object = start_marker();
                c.cell_flags |= CELL_START_SQUARE;
            });
            break;
        case SCRIPT_ADD_ESCAPE_SQUARE:
            // The cell is also marked as explored, so the target marker stands on ground that
            // already counts as seen.
            for_each_cell_arg(line, [](MapCell& c) {
                c.cell_flags |= CELL_OBJECTIVE;
                c.marks |= CELL_EXPLORED | CELL_EXPLORED_BEFORE;
                c.object = target_marker();
            });
            break;
        case SCRIPT_ADD_TARGET_SQUARE:
            for_each_cell_arg(line, [](MapCell& c) { c.target_flags |= 1; });
            break;
        case SCRIPT_NIGHT_MISSION: night_mission = 1; break;
        default: break;
        }
    }
    return true;
}

void mission_load_text(char* out, const char* name, int width, uint32_t capacity) {
    // With no capacity there is no room even for the terminator written next, which makes the
    // result an empty string when no line names a text.
    if (capacity == 0) return;
    out[0] = 0;
    // A random mission has no file of its own: its description is the common one.
    if (mission_is_random(name)) {
        archive_load_text("MSG0020", out, capacity, width);
        return;
    }
    char file[20];
    mission_file_name(file, name);
    // The file goes into script_file_text because p still points into it while archive_load_text
    // runs, and the text loaders use the scratch area.
    if (archive_load_def(file, script_file_text, SCRIPT_FILE_CAPACITY) < 0) {
        log_errorf("Mission file %s missing: description MSG0020", file);
        archive_load_text("MSG0020", out, capacity, width);
        return;
    }
    const char* p = def_find_section("MissionParameters", nullptr, script_file_text);
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 0))) {
        if (def_script_keyword(line) != SCRIPT_MISSION_TEXT) continue;
        char text_name[DEF_LINE_SIZE];
        def_str_arg(1, text_name, sizeof text_name, line);
        if (strcasecmp(text_name, "none") == 0) continue;
        // Each text is loaded at the start of out, so with several text lines the later one
        // replaces the earlier.
        if (archive_load_text(text_name, out, capacity, width) < 0) {
            log_errorf("Mission %s: text %s missing, MSG0020 shown", name, text_name);
            archive_load_text("MSG0020", out, capacity, width);
        }
    }
}
