/*
 * Runs a mission's scripted events: it rolls the event's chance, copies its section out of the
 * mission's DEF file, and carries out the lines that place units, show a text or play a movie. A
 * text event whose place is not yet centred first moves the origin and returns, and the caller has
 * to run it again for the lines to act. Placing a unit takes a free slot first and only then a
 * cell, since finding the cell may push another unit off the map. New units either live in the
 * battle slots alone or also get an army record.
 */
#include "battle/events.h"

#include "battle/combat_sounds.h"
#include "battle/grid.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "battle/view_centre.h"
#include "battle/window.h"
#include "campaign/state/records.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/script_keywords.h"
#include "gamedata/scripts/script_media.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/rng.h"
#include "platform/ui_help.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

int32_t fade_in_pending = 0;

namespace {

enum {
    SPECIAL_UNIT_1 = 48,
    SPECIAL_UNIT_2 = 49,
    MISSION_UNIT_SLOTS = 48,
    ENTRY_NAME_SIZE = 13,
};

// The lines of one section, copied out of the scratch area, which the event's
// sight, drawing and movies use too.
struct Section {
    char lines[EVENT_LINES_MAX][DEF_LINE_SIZE];
    int count = 0;
};

bool valid_cell(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// False means the file or the section is missing; an empty section is true with no lines. Lines
// are added at out.count, so the caller resets it first.
bool read_section(const char* mission_name, int section, Section& out) {
    char name[24];
    std::snprintf(name, sizeof name, "%.12s.DEF", mission_name);
    char* text = reinterpret_cast<char*>(scratch_buffer);
    if (archive_load_def(name, text, SCRATCH_BUFFER_SIZE) < 0) return false;
    char arg[16];
    std::snprintf(arg, sizeof arg, "%d", section);
    const char* pos = def_find_section("EventData", arg, text);
    if (!pos) return false;
    char line[DEF_LINE_SIZE];
    while ((pos = def_section_line(pos, line, sizeof line, 1)) != nullptr) {
        if (out.count == EVENT_LINES_MAX) {
            log_errorf("Event %d of %s: lines past the %d dropped", section, name, EVENT_LINES_MAX);
            break;
        }
        std::memcpy(out.lines[out.count++], line, sizeof line);
    }
    return true;
}

// The event's cell: the place of a SeePlace event, the unit's cell of a SeeUnit
// event; -1 for a mission start, which has none.
int32_t event_cell(const BattleEvent& e) {
    if (e.kind == BATTLE_EVENT_SEE_UNIT)
        return e.target >= 0 && e.target < BATTLE_UNIT_SLOTS ? battle_units[e.target].cell : -1;
    if (e.kind == BATTLE_EVENT_MISSION_START) return -1;
    return valid_cell(e.target) ? e.target : -1;
}

// The view origin that centres the view on the cell.
void centre_on(int32_t cell, int32_t* col, int32_t* row) {
    *col = cell % map_width;
    *row = cell / map_width;
    view_centre_on_cell(col, row);
}

int first_free(int first, int end) {
    for (int s = first; s < end; ++s)
        if (battle_slot_is_free(s)) return s;
    return -1;
}

int first_free_army_record() {
    for (int i = 0; i < ARMY_UNIT_COUNT; ++i)
        if (army_units[i].flags == 0) return i;
    return -1;
}

int count_army_records(uint16_t bit) {
    int n = 0;
    for (const ArmyUnit& a : army_units)
        if (a.flags & bit) n++;
    return n;
}

// Sets the chance to 0, which event_run's roll can never meet, rather than removing the events, so
// their indexes do not shift during a run.
void silence_see_place_events(int32_t target) {
    for (int32_t i = 0; i < battle_event_count && i < BATTLE_EVENT_MAX; ++i)
        if (battle_events[i].kind == BATTLE_EVENT_SEE_PLACE && battle_events[i].target == target)
            battle_events[i].chance = 0;
}

struct NewUnit {
    int type, cell, rank, strength;
    char name[sizeof BattleUnit::name];
};

bool seen_by_player(int32_t cell, bool flying) {
    const MapCell& c = map_cells[cell];
    return c.seen_player != 0 || (flying && c.seen_player_units != 0);
}

// Map levels hold slot + 1 with 0 for empty, so slot 48 is stored as 49.
void place(int slot, const NewUnit& n, bool flying) {
    (flying ? map_cells[n.cell].air_unit : map_cells[n.cell].ground_unit) = static_cast<uint8_t>(slot + 1);
}

void show_new_unit(int slot, int32_t no_sight, int32_t col, int32_t row) {
    if (!no_sight) los_scan_window(slot, battle_units[slot].sight, 1, SCAN_SIGHT);
    battle_view.view_mark_units_in_view(col, row);
    battle_draw_unit(slot, col, row, 0);
}

void add_battle_unit(int slot, const NewUnit& n, int32_t no_sight, int32_t col, int32_t row) {
    BattleUnit& u = battle_units[slot];
    const UnitType& t = unit_types[n.type];
    const bool flying = (t.class_bits & CLASS_FLYING) != 0;
    u.type = static_cast<uint16_t>(n.type);
    u.strength = static_cast<uint8_t>(n.strength);
    int rank = n.rank;
    // The floor lifts enemies only: with a floor of 3, a line's rank 1 becomes 3, and the
    // experience is then rolled for rank 3.
    if (!battle_is_player_slot(slot) && rank < enemy_rank_floor) rank = enemy_rank_floor;
    u.rank = static_cast<uint8_t>(rank);
    u.experience = stats_roll_experience(t, rank, 1);
    std::memcpy(u.name, n.name, sizeof u.name);
    battle_init_unit_slot(slot, n.cell);
    // No army record stands behind this unit, so command_build_hierarchy passes over it.
    u.army_index = ARMY_INDEX_NONE;
    u.slot_id = static_cast<uint8_t>(slot + 1);
    u.cell_address = map_cells[n.cell].view_offset;
    place(slot, n, flying);
    if (seen_by_player(n.cell, flying)) u.flags |= UNIT_VISIBLE;
    show_new_unit(slot, no_sight, col, row);
    if (!battle_is_player_slot(slot)) {
        const uint8_t one = static_cast<uint8_t>(slot);
        battle_ai.ai_create_group(&one, 1);
    }
    stats_update_unit(slot);
}

// Fills the record before the slot, because battle_create_unit_from_army is given only the
// record's number. Unlike a unit without a record, the new one is visible at once, whatever the
// player has seen.
void add_army_unit(int slot, int record, uint16_t flag, const NewUnit& n, int32_t no_sight, int32_t col,
                   int32_t row) {
    ArmyUnit& a = army_units[record];
    const UnitType& t = unit_types[n.type];
    a = ArmyUnit{};
    std::memcpy(a.name, n.name, sizeof a.name);
    a.type = static_cast<uint16_t>(n.type);
    a.rank = static_cast<uint16_t>(n.rank);
    a.experience = stats_roll_experience(t, n.rank, 1);
    a.flags = flag;
    a.strength = static_cast<uint8_t>(n.strength);
    a.strength_max = t.strength_max;
    // Position -1 keeps the unit out of every company, which is why its commanders, mark and level
    // are blanked below.
    a.position = -1;
    battle_create_unit_from_army(slot, record, 0);
    BattleUnit& u = battle_units[slot];
    std::memset(u.commanders, COMMANDER_NONE, sizeof u.commanders);
    u.command_mark = 0;
    u.command_level = 0;
    u.slot_id = static_cast<uint8_t>(slot + 1);
    u.flags |= UNIT_VISIBLE;
    const bool flying = (u.class_bits & CLASS_FLYING) != 0;
    place(slot, n, flying);
    u.row = static_cast<uint16_t>(n.cell / map_width);
    u.col = static_cast<uint16_t>(n.cell % map_width);
    u.cell = static_cast<uint16_t>(n.cell);
    u.cell_address = map_cells[n.cell].view_offset;
    show_new_unit(slot, no_sight, col, row);
}

// An AddSpecialUnit line with the event going ahead; false when no slot was found,
// which ends the event.
bool add_special_unit(const char* line, const BattleEvent& e, int32_t no_sight, int32_t col, int32_t row) {
    char kind[DEF_LINE_SIZE], name[DEF_LINE_SIZE];
    int32_t type = 0, cell = 0, rank = 0, strength = 0;
    def_str_arg(1, kind, sizeof kind, line);
    def_int_arg(2, &type, line);
    def_int_arg(3, &cell, line);
    def_int_arg(4, &rank, line);
    def_int_arg(5, &strength, line);
    def_str_arg(6, name, sizeof name, line);
    // The type and the cell index tables; the mission file is outside data.
    if (type < 0 || type >= UNIT_TYPE_COUNT || !valid_cell(cell)) {
        log_errorf("Event line with a type or cell outside the tables skipped: %s", line);
        // Returning true skips just this line; the rest of the event still runs.
        return true;
    }
    const UnitType& t = unit_types[type];
    // Rank is held to 0-STATS_MAX_RANK. Strength is cut to the type's maximum first and raised to
    // 1 last, so 99 for a type with maximum 10 gives 10, and 0 gives 1.
    NewUnit n{type, cell, rank < 0 ? 0 : (rank > STATS_MAX_RANK ? STATS_MAX_RANK : rank), strength, {}};
    if (n.strength > t.strength_max) n.strength = t.strength_max;
    if (n.strength < 1) n.strength = 1;
    std::snprintf(n.name, sizeof n.name, "%.*s", static_cast<int>(sizeof n.name - 1),
                  (name[0] == '-' && name[1] == 0) || name[0] == 0 ? t.name : name);

    int slot = -1, record = -1;
    uint16_t army_flag = 0;
    if (strcasecmp(kind, "SpecUnit1") == 0 || strcasecmp(kind, "SpecUnit2") == 0) {
        // A special unit already on the map is not replaced.
        int s = strcasecmp(kind, "SpecUnit1") == 0 ? SPECIAL_UNIT_1 : SPECIAL_UNIT_2;
        // These two kinds have a fixed slot each, 48 and 49, outside the 0-47 that mission and
        // army units search.
        slot = battle_slot_is_free(s) ? s : -1;
    } else if (strcasecmp(kind, "MissionUnit") == 0) {
        slot = first_free(0, MISSION_UNIT_SLOTS);
    } else if (strcasecmp(kind, "EnemyUnit") == 0) {
        slot = first_free(BATTLE_SIDE_SPLIT, BATTLE_UNIT_SLOTS);
    } else if (strcasecmp(kind, "ArmyUnit") == 0 || strcasecmp(kind, "VoluntUnit") == 0) {
        const bool volunteer = strcasecmp(kind, "VoluntUnit") == 0;
        army_flag = volunteer ? ARMY_EVENT_GRANTED : ARMY_ACTIVE;
        // With no free record the line is not dropped: record stays -1 and the unit joins as a
        // plain battle unit, present in the battle but in no army record.
        record = first_free_army_record();
        if (record >= 0) {
            // The limit is counted by flag, so granted and active units have separate ceilings.
            // Once it is reached, the SeePlace events with the same target are silenced and the
            // event ends.
            if (count_army_records(army_flag) >=
                (volunteer ? EVENT_ARMY_GRANTED_MAX : EVENT_ARMY_ACTIVE_MAX)) {
                silence_see_place_events(e.target);
                return false;
            }
        }
        slot = first_free(0, MISSION_UNIT_SLOTS);
    } else {
        log_errorf("Event line of an unknown kind skipped: %s", line);
        return true;
    }
    if (slot < 0) return false;
    // Comes after the slot test, since this call may displace a unit, and a line that finds no
    // slot must leave the map alone.
    n.cell = event_find_free_cell(type, cell, col, row);
    if (record >= 0)
        add_army_unit(slot, record, army_flag, n, no_sight, col, row);
    else
        add_battle_unit(slot, n, no_sight, col, row);
    return true;
}

void play_movie(const char* line, const BattleEvent& e, int32_t* col, int32_t* row) {
    char name[DEF_LINE_SIZE];
    def_str_arg(1, name, sizeof name, line);
    const int32_t cell = event_cell(e);
    if (cell >= 0 && map_width > 0) centre_on(cell, col, row);
    // Music, loops and CD are silenced before the movie, and the CD resumes after it. The two
    // script_media calls may be unset, in which case they are skipped.
    if (script_media.music_stop) script_media.music_stop();
    combat_sounds.sound_stop_all_loops();
    combat_sounds.music_pause_cd();
    if (script_media.movie_play) script_media.movie_play(name);
    battle_view.panel_redraw_whole_bar();
    combat_sounds.music_resume_cd();
    combat_sounds.sound_update_environment(*col, *row);
    fade_in_pending = 1;
}

bool has_text_line(const Section& s) {
    // A text named none counts as well, so such an event still moves the view.
    for (int i = 0; i < s.count; ++i)
        if (def_script_keyword(s.lines[i]) == SCRIPT_EVENT_TEXT) return true;
    return false;
}

} // namespace

int32_t event_run(BattleEvent* event, const char* mission_name, int32_t* origin_col, int32_t* origin_row,
                  int32_t no_sight, int32_t phase) {
    if (!event || !mission_name || !origin_col || !origin_row) return EVENT_MISSING;
    const BattleEvent& e = *event;
    // The roll comes before anything is read, so it uses a random number even when the section is
    // missing. With rng_below(99) giving 0 to 98, the roll is 1 to 99: chance 0 never goes ahead,
    // 30 does on rolls 1 to 30.
    const bool go = !(e.chance < 1 + static_cast<int32_t>(rng_below(99)));
    // Kept between calls, so the count is reset each time; a run started from inside another would
    // overwrite the lines still being walked.
    static Section section;
    section.count = 0;
    if (!read_section(mission_name, e.section, section)) return EVENT_MISSING;

    // The view moves to a text's event before any line acts: the run that follows
    // from there does the rest, once.
    const int32_t cell = event_cell(e);
    if (go && phase != EVENT_PHASE_NO_TEXT && cell >= 0 && map_width > 0 && has_text_line(section)) {
        int32_t col = *origin_col, row = *origin_row;
        centre_on(cell, &col, &row);
        if (col != *origin_col || row != *origin_row) {
            *origin_col = col;
            *origin_row = row;
            return EVENT_MOVE_VIEW;
        }
    }

    message_text[0] = 0;
    char spoken[ENTRY_NAME_SIZE] = {};
    int32_t ran = 0;
    for (int i = 0; i < section.count; ++i) {
        const char* line = section.lines[i];
        switch (def_script_keyword(line)) {
        case SCRIPT_ADD_SPECIAL_UNIT:
            if (phase == EVENT_PHASE_NO_UNITS) break;
            // Set even when the roll failed: the result tells that the event had a line for this
            // phase, not that a unit arrived.
            ran = 1;
            // A line that finds no slot ends the run before the notice, so a text loaded earlier
            // is not shown.
            if (go && !add_special_unit(line, e, no_sight, *origin_col, *origin_row)) return EVENT_RAN;
            break;
        case SCRIPT_EVENT_TEXT: {
            if (phase == EVENT_PHASE_NO_TEXT) break;
            ran = 1;
            if (!go) break;
            char name[DEF_LINE_SIZE];
            def_str_arg(1, name, sizeof name, line);
            if (strcasecmp(name, "none") == 0) break;
            def_copy_text(spoken, sizeof spoken, name);
            archive_load_text(name, message_text, sizeof message_text, 0);
            break;
        }
        case SCRIPT_PLAY_CAN_ANIMATION:
            // Neither the phase nor the roll is tested here, unlike the two cases above.
            play_movie(line, e, origin_col, origin_row);
            ran = 1;
            break;
        default: break;
        }
    }
    if (message_text[0] != 0) {
        if (spoken[0] != 0) combat_sounds.clip_open_speech("SAMPLES", spoken);
        battle_view.view_show_notice(message_text);
        combat_sounds.clip_close_speech();
    }
    return ran;
}

void event_remove(int32_t index) {
    int32_t count = battle_event_count < BATTLE_EVENT_MAX ? battle_event_count : BATTLE_EVENT_MAX;
    if (index < 0 || index >= count) return;
    // Later events move down one place and keep their order: removing 1 of 4 puts 2 and 3 at 1 and
    // 2. A caller walking upwards has to look at the same index again.
    for (int32_t i = index; i + 1 < count; ++i) battle_events[i] = battle_events[i + 1];
    battle_event_count = count - 1;
}

namespace {

// A candidate cell (col + dcol on even rows, + dcol_odd on odd rows, row + drow), or -1 off the map.
int32_t candidate(int32_t cell, int dcol_even, int dcol_odd, int drow) {
    const int32_t col = cell % map_width, row = cell / map_width;
    // Rows are staggered, so a neighbour's column depends on the row's parity. On a map 40 wide,
    // north-west of cell 85 (column 5, row 2) is 45, but north-west of 45 (row 1) is 4. The column
    // test stops a step from wrapping into another row.
    const int32_t c = col + ((row & 1) == 0 ? dcol_even : dcol_odd), r = row + drow;
    if (c < 0 || c >= map_width || r < 0 || r >= map_height) return -1;
    return r * map_width + c;
}

// Takes the unit on the cell's level off the map as if it had never been there: no
// flag, no statistics, no losses.
void displace(int32_t cell, bool flying, int32_t col, int32_t row) {
    MapCell& c = map_cells[cell];
    uint8_t& level = flying ? c.air_unit : c.ground_unit;
    if (!unit_ref_valid(level)) return;
    const int slot = level - 1;
    BattleUnit& u = battle_units[slot];
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    // Takes back with -1 the sight that show_new_unit adds with 1, and has to happen while the
    // slot still describes the unit.
    los_scan_window(slot, u.sight, -1, SCAN_SIGHT);
    u.slot_id = 0;
    u.flags = 0;
    level = 0;
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_view.render_queue_anim_slots(col, row);
    battle_view.render_queue_units(col, row);
    battle_view.render_draw_sorted();
    const int32_t n =
        mission_objective_count < MISSION_OBJECTIVE_MAX ? mission_objective_count : MISSION_OBJECTIVE_MAX;
    for (int32_t i = 0; i < n; ++i)
        if (mission_objectives[i].kind == OBJECTIVE_DESTROY_UNIT && mission_objectives[i].argument == slot) {
            // Slot numbers are reused, so an objective left on this one would pass to the next
            // unit placed there. Only the first match is cleared.
            mission_objectives[i].argument = -1;
            break;
        }
}

} // namespace

int32_t event_find_free_cell(int32_t type, int32_t cell, int32_t origin_col, int32_t origin_row) {
    if (type < 0 || type >= UNIT_TYPE_COUNT || !valid_cell(cell) || map_width <= 0) return cell;
    const uint8_t class_bits = unit_types[type].class_bits;
    const bool flying = (class_bits & CLASS_FLYING) != 0;
    auto free_level = [&](int32_t c) {
        return (flying ? map_cells[c].air_unit : map_cells[c].ground_unit) == 0;
    };
    // Only the level counts for the asked cell; its terrain is not tested, unlike that of the
    // candidates.
    if (free_level(cell)) return cell;
    // Two rows up, two down, a column left and right, then the four edge neighbours
    // north-west, south-west, north-east, south-east.
    const int32_t candidates[8] = {
        candidate(cell, 0, 0, -2), candidate(cell, 0, 0, 2),   candidate(cell, -1, -1, 0),
        candidate(cell, 1, 1, 0),  candidate(cell, 0, -1, -1), candidate(cell, 0, -1, 1),
        candidate(cell, 1, 0, -1), candidate(cell, 1, 0, 1),
    };
    // The first that fits is taken, so the list's order is the preference. Ground units must also
    // be able to enter the terrain; flying ones need just an empty air level.
    for (int32_t c : candidates) {
        if (c < 0 || !free_level(c)) continue;
        if (flying || move_can_enter_cell(class_bits, map_cells[c].object & OBJECT_CLASS_MASK)) return c;
    }
    // With the cell and its eight candidates all refused, the occupant gives way, on whichever
    // side it is.
    displace(cell, flying, origin_col, origin_row);
    return cell;
}
