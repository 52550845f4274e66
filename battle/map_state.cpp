/*
 * Saves what a battle leaves on a map and in a mission, and brings it back on a later visit. The
 * writers pack the battle's global tables into state_buffer; the apply functions read a file into
 * the same buffer, check it and copy it over the loaded cells. Saved units wait in
 * saved_mission_units until map_restore_mission_units matches them with the units the mission
 * built, so map_apply_mission_state has to run before it. map_prepare_new_mission fills the battle
 * tables only to write a mission state from them.
 */
#include "battle/map_state.h"

#include "battle/grid.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/stats_ranks.h"
#include "battle/state/view_entries.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "gamedata/saves/saves.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/state_names.h"
#include "platform/log.h"
#include "platform/rng.h"
#include "platform/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

SavedMissionUnit saved_mission_units[SAVED_MISSION_UNITS_MAX];
int32_t saved_mission_unit_count;
int32_t mission_state_restored;
int32_t map_state_applied;
int32_t mission_elapsed_turns;

namespace {

enum : uint16_t { SEE_PLACE_WORD = CELL_SEE_PLACE }; // the only flag a mission state keeps
enum {
    SUBSTITUTE_TYPE_FIRST = 37, // types 37-40 stand for each other
    SUBSTITUTE_TYPE_LAST = 40,
    GROUP_SIZE_BASE = 8, // a placed group is 8-11 units
    GROUP_SIZE_SPREAD = 4,
    MIS_UNIT_FIXED = 6, // type, experience, strength before the name
    PLAYABLE_FIRST_COL = 3,
    PLAYABLE_RIGHT_MARGIN = 4,
    PLAYABLE_FIRST_ROW = 9,
    PLAYABLE_BOTTOM_MARGIN = 15,
};

// The largest state files: every cell, 50 units with their longest names, 40 events.
constexpr uint32_t MAP_STATE_CAPACITY = uint32_t{MAP_CELL_CAPACITY} * MAP_STATE_RECORD_SIZE;
constexpr uint32_t MISSION_STATE_CAPACITY =
    4 + uint32_t{SAVED_MISSION_UNITS_MAX} * (uint32_t{MIS_UNIT_FIXED} + SAVED_UNIT_NAME_SIZE) +
    2 * uint32_t{MAP_CELL_CAPACITY} + 2 + sizeof(BattleEvent) * BATTLE_EVENT_MAX;
// One buffer serves both writers and both readers. The pointers in a MissionState lead into it and
// hold only until the next state is read or written.
uint8_t
    state_buffer[MAP_STATE_CAPACITY > MISSION_STATE_CAPACITY ? MAP_STATE_CAPACITY : MISSION_STATE_CAPACITY];

int32_t cells_of(int32_t width, int32_t height) {
    int64_t n = int64_t{width} * height;
    return n < 0 ? 0 : n > MAP_CELL_CAPACITY ? MAP_CELL_CAPACITY : int32_t(n);
}

uint16_t flag_word(const MapCell& c) {
    return uint16_t(c.cell_flags | (c.target_flags << 8));
}
void set_flag_word(MapCell& c, uint16_t w) {
    c.cell_flags = uint8_t(w);
    c.target_flags = uint8_t(w >> 8);
}

// The argument's type fixes how many bytes go out, so the casts at the calls are part of the file
// format.
template <class T> void put(uint8_t*& out, T v) {
    std::memcpy(out, &v, sizeof v);
    out += sizeof v;
}
template <class T> T get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int write_state(const char* name, const char* extension, const uint8_t* data, uint32_t length) {
    char file[STATE_FILE_NAME_SIZE];
    if (!save_state_file_name(name, extension, file)) return -1;
    int r = save_write_file(file, data, length);
    if (r != 0) log_errorf("Map state: %s could not be written", file);
    return r;
}

// The mission state's units, cells and events as the battle's tables hold them now.
uint32_t gather_mission_state(uint8_t* out, int32_t cells) {
    uint8_t* p = out;
    put(p, campaign_level.turn);
    // Empty slots and summoned units are skipped, so the count is known only after the loop and
    // its two bytes are filled in then.
    uint8_t* count_at = p;
    p += 2;
    uint16_t n = 0;
    for (int slot = BATTLE_SIDE_SPLIT; slot < BATTLE_UNIT_SLOTS; ++slot) {
        const BattleUnit& u = battle_units[slot];
        if (!u.slot_id || (u.flags & UNIT_SUMMONED)) continue;
        put(p, uint8_t(u.type));
        put(p, u.experience);
        // The record has one byte for strength, so the reserve is added in: strength 30 with
        // reserve 5 is saved as 35.
        put(p, uint8_t(u.strength + u.strength_reserve));
        size_t len = strnlen(u.name, SAVED_UNIT_NAME_SIZE - 1);
        std::memcpy(p, u.name, len);
        p[len] = 0;
        p += len + 1;
        ++n;
    }
    std::memcpy(count_at, &n, 2);
    for (int32_t i = 0; i < cells; ++i) put(p, uint16_t(flag_word(map_cells[i]) & SEE_PLACE_WORD));
    uint16_t e = uint16_t(battle_event_count < 0                  ? 0
                          : battle_event_count > BATTLE_EVENT_MAX ? BATTLE_EVENT_MAX
                                                                  : battle_event_count);
    put(p, e);
    std::memcpy(p, battle_events, sizeof(BattleEvent) * e);
    p += sizeof(BattleEvent) * e;
    return uint32_t(p - out);
}

// A mission state whose length matches its counts for one of the two cell counts.
struct MissionState {
    uint16_t turn;
    uint16_t units;
    const uint8_t* unit_records;
    const uint8_t* cell_words;
    uint16_t events;
    const uint8_t* event_records;
};

bool event_ok(const BattleEvent& e, int32_t cells) {
    return (e.kind == BATTLE_EVENT_SEE_PLACE && e.target >= 0 && e.target < cells) ||
           (e.kind == BATTLE_EVENT_SEE_UNIT && e.target >= 0 && e.target < BATTLE_UNIT_SLOTS) ||
           e.kind == BATTLE_EVENT_MISSION_START;
}

// Fills s with pointers into data and copies no records. at never passes size, so the unsigned
// size - at cannot wrap, and each length check comes before the read it covers. After false, s may
// be half filled and must not be used.
bool parse_mission_state(const uint8_t* data, uint32_t size, int32_t cells, MissionState* s) {
    if (size < 4) return false;
    s->turn = get<uint16_t>(data);
    s->units = get<uint16_t>(data + 2);
    if (s->units > SAVED_MISSION_UNITS_MAX) return false;
    uint32_t at = 4;
    s->unit_records = data + at;
    for (uint16_t i = 0; i < s->units; ++i) {
        if (size - at < MIS_UNIT_FIXED) return false;
        if (data[at] >= UNIT_TYPE_COUNT) return false;
        at += MIS_UNIT_FIXED;
        const void* end = std::memchr(data + at, 0, std::min<uint32_t>(SAVED_UNIT_NAME_SIZE, size - at));
        if (!end) return false;
        at = uint32_t(static_cast<const uint8_t*>(end) - data) + 1;
    }
    if ((size - at) / 2 < uint32_t(cells)) return false;
    s->cell_words = data + at;
    at += 2 * uint32_t(cells);
    if (size - at < 2) return false;
    s->events = get<uint16_t>(data + at);
    at += 2;
    // The rest must be exactly the event records, which is how the two possible heights are told
    // apart: at width 30, 40 rows take 2400 bytes of cell words and 41 rows take 2460.
    if (s->events > BATTLE_EVENT_MAX || size - at != sizeof(BattleEvent) * s->events) return false;
    s->event_records = data + at;
    for (uint16_t i = 0; i < s->events; ++i)
        if (!event_ok(get<BattleEvent>(s->event_records + sizeof(BattleEvent) * i), cells)) return false;
    return true;
}

// Relies on parse_mission_state having accepted the data: each name ends within 30 bytes, so the
// copy fits u.name with its NUL.
void take_saved_units(const MissionState& s) {
    const uint8_t* p = s.unit_records;
    for (uint16_t i = 0; i < s.units; ++i) {
        SavedMissionUnit& u = saved_mission_units[i];
        u.type = p[0];
        u.experience = get<int32_t>(p + 1);
        u.strength = p[5];
        u.slot = -1;
        p += MIS_UNIT_FIXED;
        size_t len = std::strlen(reinterpret_cast<const char*>(p));
        std::memset(u.name, 0, sizeof u.name);
        std::memcpy(u.name, p, len);
        p += len + 1;
    }
    saved_mission_unit_count = s.units;
}

// ---- restoring -----------------------------------------------------------------------------

bool on_map(int slot) {
    return battle_units[slot].slot_id != 0;
}

int32_t map_cell_count() {
    return cells_of(map_width, map_height);
}

// The cell's occupant field of the unit's level: the air for flying units.
uint8_t* occupant_of(int slot, int32_t cell) {
    if (cell < 0 || cell >= map_cell_count()) return nullptr;
    MapCell& c = map_cells[cell];
    return (battle_units[slot].class_bits & CLASS_FLYING) ? &c.air_unit : &c.ground_unit;
}

void set_occupant(int slot, int32_t cell, uint8_t value) {
    if (uint8_t* o = occupant_of(slot, cell)) *o = value;
}

// Types that lead a placed group (one per group).
bool is_leader_type(int type) {
    return type == 47 || type == 48 || type == 52;
}

bool is_substitute_type(int type) {
    return type >= SUBSTITUTE_TYPE_FIRST && type <= SUBSTITUTE_TYPE_LAST;
}

// Returns the first record that no slot has taken yet, or -1. An exact match needs the same type
// and name, ignoring case; with any_substitute any record of types 37-40 will do, whatever its
// name.
int find_saved(int slot, bool any_substitute) {
    const BattleUnit& u = battle_units[slot];
    for (int i = 0; i < saved_mission_unit_count; ++i) {
        const SavedMissionUnit& s = saved_mission_units[i];
        if (s.slot != -1) continue;
        if (any_substitute ? is_substitute_type(s.type)
                           : (s.type == u.type && strncasecmp(s.name, u.name, SAVED_UNIT_NAME_SIZE) == 0))
            return i;
    }
    return -1;
}

void take_saved_values(int slot, int saved) {
    BattleUnit& u = battle_units[slot];
    SavedMissionUnit& s = saved_mission_units[saved];
    u.experience = s.experience;
    u.strength = s.strength;
    // This claims the record: find_saved passes over it from now on, so two like units need two
    // records.
    s.slot = int16_t(slot);
}

// A saved unit becomes a unit of the other side in the slot, not yet placed.
void fill_from_saved(int slot, int saved) {
    BattleUnit& u = battle_units[slot];
    const SavedMissionUnit& s = saved_mission_units[saved];
    std::memset(u.name, 0, sizeof u.name);
    std::memcpy(u.name, s.name, sizeof u.name - 1);
    u.type = s.type;
    take_saved_values(slot, saved);
    battle_init_unit_slot(slot, -1);
    u.flags |= UNIT_RESTORED;
    u.army_index = ARMY_INDEX_NONE;
    u.slot_id = uint8_t(slot + 1);
}

// add does not check for a full list and relies on each slot of the one side being added at most
// once. take needs 0 <= j < count and keeps the order: j = 1 on 50, 53, 57 returns 53 and leaves
// 50, 57.
struct SlotList {
    int slots[BATTLE_SIDE_SPLIT];
    int count = 0;
    void add(int s) { slots[count++] = s; }
    int take(int j) {
        int s = slots[j];
        for (int k = j; k + 1 < count; ++k) slots[k] = slots[k + 1];
        --count;
        return s;
    }
};

void match_mission_units(SlotList& removed) {
    for (int slot = BATTLE_SIDE_SPLIT; slot < BATTLE_UNIT_SLOTS; ++slot) {
        if (!on_map(slot)) continue;
        int saved = find_saved(slot, false);
        if (saved >= 0) {
            take_saved_values(slot, saved);
            battle_units[slot].flags |= UNIT_RESTORED;
            continue;
        }
        // Only slot_id and the cell's occupant are cleared. The unit's cell and other fields stay,
        // since return_destroyed_units may bring it back from them.
        battle_units[slot].slot_id = 0;
        set_occupant(slot, battle_units[slot].cell, 0);
        removed.add(slot);
    }
}

// A removed unit of types 37-40 gives its slot to an unclaimed saved unit of that range, so a
// mission that now builds type 38 can still get back a saved type 40. The slots left over stay in
// removed for the next step.
void substitute_removed_units(SlotList& removed) {
    SlotList left;
    for (int i = 0; i < removed.count; ++i) {
        int slot = removed.slots[i];
        int saved = is_substitute_type(battle_units[slot].type) ? find_saved(slot, true) : -1;
        if (saved < 0) {
            left.add(slot);
            continue;
        }
        fill_from_saved(slot, saved);
        set_occupant(slot, battle_units[slot].cell, uint8_t(slot + 1));
        battle_view.unitgfx_load(slot, 0);
        stats_update_unit(slot);
    }
    removed = left;
}

// k of the listed slots, drawn one by one; the drawing order changes nothing else.
template <class Fn> void draw_first(SlotList& list, int k, Fn&& apply) {
    for (int i = 0; i < k; ++i) {
        int j = int(rng_below(uint32_t(k - i - 1)));
        apply(list.take(j));
    }
}

// One unit comes back for each campaign turn passed, at full strength and on its old cell: with 3
// removed and 2 turns elapsed, 2 return and 1 stays out.
void return_destroyed_units(SlotList& removed) {
    int k = std::min(mission_elapsed_turns, int32_t(removed.count));
    draw_first(removed, k, [](int slot) {
        BattleUnit& u = battle_units[slot];
        u.strength = u.strength_max;
        u.slot_id = uint8_t(slot + 1);
        set_occupant(slot, u.cell, uint8_t(slot + 1));
    });
}

// Repairs at most one unit fewer than the turns passed, so 3 turns mend up to 2 units and 0 or 1
// turn mends none. Units that just returned are at full strength and do not use up a repair.
void repair_damaged_units() {
    SlotList damaged;
    for (int slot = BATTLE_SIDE_SPLIT; slot < BATTLE_UNIT_SLOTS; ++slot)
        if (on_map(slot) && battle_units[slot].strength != battle_units[slot].strength_max) damaged.add(slot);
    int k = std::min(std::max(mission_elapsed_turns - 1, 0), damaged.count);
    draw_first(damaged, k, [](int slot) { battle_units[slot].strength = battle_units[slot].strength_max; });
}

// Saved units that matched nothing get the lowest free slot. A slot emptied by match_mission_units
// counts as free, so this must run after return_destroyed_units, which would otherwise bring an
// old unit back over a new one.
void create_new_units(SlotList& created) {
    for (int i = 0; i < saved_mission_unit_count; ++i) {
        if (saved_mission_units[i].slot != -1) continue;
        int slot = BATTLE_SIDE_SPLIT;
        while (slot < BATTLE_UNIT_SLOTS && on_map(slot)) ++slot;
        if (slot == BATTLE_UNIT_SLOTS) continue; // no room: the saved unit is dropped
        fill_from_saved(slot, i);
        battle_units[slot].behaviour = BEHAVIOUR_NONE;
        stats_update_unit(slot);
        created.add(slot);
    }
}

void place_new_units(SlotList& created) {
    if (created.count == 0) return;
    int m = map_group_entry_cell_count;
    if (m <= 0) {
        // With no entry cell there is nowhere to put them: they stay out of the battle.
        for (int i = 0; i < created.count; ++i) battle_units[created.slots[i]].slot_id = 0;
        return;
    }
    uint16_t entries[MAP_GROUP_ENTRY_CELLS_MAX];
    std::memcpy(entries, map_group_entry_cells, sizeof(uint16_t) * m);
    for (int p = 0, i = 0; i < m; ++i) {
        int j = int(rng_below(uint32_t(m)));
        // Each swap begins at the place the last one ended. Swapping only reorders the copy, so no
        // entry cell is lost or doubled.
        std::swap(entries[p], entries[j]);
        p = j;
    }
    // Deals the units out in groups, one entry cell after another, and starts over when the cells
    // run out. With 20 units, draws of 1 and 3 give groups of 9 and 11; the last group may be
    // smaller than 8.
    for (int entry = 0; created.count > 0; entry = (entry + 1) % m) {
        int g = std::min(GROUP_SIZE_BASE + int(rng_below(GROUP_SIZE_SPREAD)), created.count);
        int group[BATTLE_SIDE_SPLIT];
        for (int picked = 0; picked < g; ++picked)
            group[picked] = created.take(int(rng_below(uint32_t(created.count))));
        map_place_unit_near(entries[entry], group, g);
    }
}

// Ring cells by column and row: a step that leaves the map is not a cell of the ring.
struct Position {
    int col, row;
    void step(int facing) {
        // From an even row an east step adds a column and a west step none; from an odd row east
        // adds none and west takes one off. NE of (5, 10) is (6, 9), and NE of (5, 11) is (5, 10).
        int e = (row & 1) == 0 ? 1 : 0;
        switch (facing) {
        case FACING_NE: col += e, row -= 1; break;
        case FACING_SE: col += e, row += 1; break;
        case FACING_SW: col += e - 1, row += 1; break;
        case FACING_NW: col += e - 1, row -= 1; break;
        default: break;
        }
    }
    int cell() const {
        if (col < 0 || col >= map_width || row < 0 || row >= map_height) return -1;
        return row * map_width + col;
    }
};

// Tries the rings from the nearest outward and returns the first cell that takes the unit, or -1.
// A run starts r columns left or right of the centre and steps diagonally: for r = 1 around (10,
// 20) the first run is (9, 20), (10, 19), (10, 18). Cells off the map are passed over, so a run
// can leave the map and come back.
int find_ring_cell(int cell, int slot) {
    Position centre{cell % map_width, cell / map_width};
    for (int r = 1; r <= PLACE_RING_MAX; ++r) {
        struct Run {
            int dcol, length, facing;
        } runs[] = {{-r, 2 * r + 1, FACING_NE},
                    {-r, 2 * r + 1, FACING_SE},
                    {r, 2 * r, FACING_SW},
                    {r, 2 * r - 1, FACING_NW}};
        for (const Run& run : runs) {
            Position p{centre.col + run.dcol, centre.row};
            for (int i = 0; i < run.length; ++i, p.step(run.facing)) {
                int c = p.cell();
                if (c >= 0 && map_can_place_unit(c, slot)) return c;
            }
        }
    }
    return -1;
}

} // namespace

int map_write_map_state(const char* map_name) {
    int32_t cells = map_cell_count();
    uint8_t* p = state_buffer;
    for (int32_t i = 0; i < cells; ++i) {
        const MapCell& c = map_cells[i];
        put(p, c.object);
        put(p, uint16_t((c.cell_flags & CELL_TILE_CHANGED) ? c.tile : 0));
        put(p, uint8_t(c.marks & CELL_EXPLORED));
        put(p, c.object_strength);
    }
    return write_state(map_name, ".MAP", state_buffer, uint32_t(p - state_buffer));
}

int map_write_mission_state(const char* mission_name) {
    uint32_t n = gather_mission_state(state_buffer, map_cell_count());
    return write_state(mission_name, ".MIS", state_buffer, n);
}

void map_apply_map_state(const char* map_name) {
    map_state_applied = 0;
    char file[STATE_FILE_NAME_SIZE];
    if (!save_state_file_name(map_name, ".MAP", file)) return;
    int32_t n = save_read_file(file, state_buffer, sizeof state_buffer);
    if (n == SAVE_MISSING) return;
    // Rounded here because map_apply_mission_state, which lowers map_height itself, runs later in
    // the load: 30 x 41 counts as 1200 cells, or 7200 bytes.
    int32_t cells = cells_of(map_width, map_height & ~1);
    // A state of another size belongs to another map of this name: the map is new to the player.
    if (n != cells * MAP_STATE_RECORD_SIZE) {
        log_errorf("Map state %s does not fit the map (%d bytes); a first visit", file, n);
        return;
    }
    const uint16_t start = uint16_t(map_flag_objects[MAP_FLAG_START]);
    const uint16_t target = uint16_t(map_flag_objects[MAP_FLAG_TARGET]);
    for (int32_t i = 0; i < cells; ++i) {
        const uint8_t* r = state_buffer + MAP_STATE_RECORD_SIZE * i;
        MapCell& c = map_cells[i];
        uint16_t object = get<uint16_t>(r), tile = get<uint16_t>(r + 2);
        // The markers are put by the mission each time; a picture the map does not have draws nothing.
        if (object != start && object != target && (object & OBJECT_PICTURE_MASK) <= object_frame_count)
            c.object = object;
        if (tile != 0 && tile < tile_frame_count) {
            c.tile = tile;
            // Without this flag the next map_write_map_state would write 0 for the tile, and the
            // change would be lost after one more visit.
            c.cell_flags |= CELL_TILE_CHANGED;
        }
        // A cell explored earlier gets CELL_LOAD_EXPLORED in its flags, not the CELL_EXPLORED mark
        // itself, which is masked out before the byte is merged.
        if (r[4] & CELL_EXPLORED) {
            c.cell_flags |= CELL_LOAD_EXPLORED;
            c.marks |= uint8_t(r[4] & ~CELL_EXPLORED);
        }
        c.object_strength = r[5];
    }
    map_state_applied = 1;
}

void map_apply_mission_state(const char* mission_name) {
    saved_mission_unit_count = 0;
    mission_state_restored = 0;
    // Done before the first return, so the map has an even height from here on even without a
    // saved state.
    map_height &= ~1;
    char file[STATE_FILE_NAME_SIZE];
    if (!save_state_file_name(mission_name, ".MIS", file)) return;
    int32_t n = save_read_file(file, state_buffer, sizeof state_buffer);
    if (n < 0) return;
    MissionState s;
    int32_t even_cells = cells_of(map_width, map_height);
    int32_t header_cells = cells_of(map_width, map_file_height);
    if (!parse_mission_state(state_buffer, uint32_t(n), even_cells, &s) &&
        !(header_cells != even_cells && parse_mission_state(state_buffer, uint32_t(n), header_cells, &s))) {
        log_errorf("Mission state %s does not match its counts; a first visit", file);
        return;
    }
    mission_state_restored = 1;
    // A state written on turn 12 and read on turn 15 gives 3; a saved turn later than the present
    // one gives 0. The number limits how many units return and are repaired.
    mission_elapsed_turns = std::max(0, int32_t(campaign_level.turn) - int32_t(s.turn));
    take_saved_units(s);
    for (int32_t i = 0; i < even_cells; ++i) {
        uint16_t saved = get<uint16_t>(s.cell_words + 2 * i);
        // Replaces the SeePlace bit and keeps the cell's other flags, so a bit that was clear when
        // the state was written is clear again even if the mission's set-up has set it.
        set_flag_word(map_cells[i], uint16_t((flag_word(map_cells[i]) & ~SEE_PLACE_WORD) | saved));
    }
    battle_event_count = s.events;
    std::memcpy(battle_events, s.event_records, sizeof(BattleEvent) * s.events);
}

// Works in the battle's own tables: the second side's slots, the map size, the cell flags and the
// events are overwritten, so it must not run during a battle. The slots are emptied even when
// territory is out of range.
void map_prepare_new_mission(int territory, const uint16_t* types, int count) {
    for (int slot = BATTLE_SIDE_SPLIT; slot < BATTLE_UNIT_SLOTS; ++slot) battle_units[slot].slot_id = 0;
    if (territory < 0 || territory >= TERRITORY_COUNT) return;
    const Territory& t = campaign_level.territories[territory];
    int lo = campaign_level.attack_flags[2], hi = campaign_level.attack_flags[3];
    // With lo 2 and hi 5 the draw is 0-3, which makes 1-4, and the floor at lo leaves a base of
    // 2-4. Each unit then adds 0-2 of its own and is capped at hi.
    int base = std::max(lo, lo + int(rng_below(uint32_t(std::max(hi - lo + 1, 0)))) - 1);
    count = std::min(count, int(BATTLE_UNIT_SLOTS - BATTLE_SIDE_SPLIT));
    for (int i = 0; i < count; ++i) {
        int slot = BATTLE_SIDE_SPLIT + i;
        BattleUnit& u = battle_units[slot];
        u.slot_id = uint8_t(slot + 1);
        u.type = types[i];
        const UnitType& type = battle_unit_type(u);
        int level = std::min(base + int(rng_below(3)), hi);
        u.rank = uint8_t(level);
        u.experience = stats_roll_experience(type, level, 1);
        u.strength = type.strength_max;
        u.strength_reserve = 0;
        std::memset(u.name, 0, sizeof u.name);
        std::memcpy(u.name, type.name, std::min(sizeof u.name - 1, sizeof type.name));
        // This also clears UNIT_SUMMONED, which would make gather_mission_state leave the unit
        // out.
        u.flags = 0;
    }
    char map_file[MISSION_NAME_SIZE + 4];
    std::snprintf(map_file, sizeof map_file, "%.12s.DTA", t.map);
    int32_t width = -1, height = -1;
    map_read_size(map_file, &width, &height);
    if (width < 0) {
        log_errorf("Occupied territory %d: map %s cannot be read; no mission state written", territory,
                   map_file);
        return;
    }
    // map_write_mission_state counts its cells from these globals. The height is not made even
    // here, so the file can hold one row more than the battle uses, the case for which
    // map_apply_mission_state parses a second time.
    map_width = width;
    map_height = height;
    map_row_stride = map_width * MAP_CELL_SIZE;
    for (int32_t i = 0; i < cells_of(width, height); ++i) set_flag_word(map_cells[i], 0);
    battle_event_count = 0;
    map_write_mission_state(t.mission);
    music_resume_menu_loop();
}

// The order matters: exact matches come before substitutes, so that the looser rule cannot take a
// record another unit fits exactly, and new units come last, when it is settled which slots stay
// free.
void map_restore_mission_units() {
    if (!mission_state_restored) return;
    SlotList removed, created;
    match_mission_units(removed);
    substitute_removed_units(removed);
    return_destroyed_units(removed);
    repair_damaged_units();
    create_new_units(created);
    place_new_units(created);
}

// Each unit is entered on its cell before the next is tested, so a group spreads outward from the
// cell into the rings. Air and ground are separate layers, so a flying unit can share a cell with
// a ground unit.
void map_place_unit_near(int cell, const int* slots, int count) {
    bool leader_given = false;
    for (int i = 0; i < count; ++i) {
        int slot = slots[i];
        BattleUnit& u = battle_units[slot];
        int c = map_can_place_unit(cell, slot) ? cell : find_ring_cell(cell, slot);
        if (c < 0) {
            u.slot_id = 0;
            continue;
        }
        u.cell = uint16_t(c);
        u.col = uint16_t(c % map_width);
        u.row = uint16_t(c / map_width);
        set_occupant(slot, c, uint8_t(slot + 1));
        battle_view.unitgfx_load(slot, 0);
        // Only the first leader type placed in this call patrols, so a group has at most one such
        // leader.
        if (!leader_given && is_leader_type(u.type)) {
            u.behaviour = BEHAVIOUR_PATROL;
            leader_given = true;
        }
    }
}

int map_can_place_unit(int cell, int slot) {
    if (cell < 0 || cell >= map_cell_count() || map_width <= 0) return 0;
    int col = cell % map_width, row = cell / map_width;
    // On a 40 x 60 map this leaves columns 3-36 and rows 9-45 for placing units.
    if (col < PLAYABLE_FIRST_COL || col > map_width - PLAYABLE_RIGHT_MARGIN || row < PLAYABLE_FIRST_ROW ||
        row > map_height - PLAYABLE_BOTTOM_MARGIN)
        return 0;
    const BattleUnit& u = battle_units[slot];
    const MapCell& c = map_cells[cell];
    if ((u.class_bits & CLASS_FLYING) ? c.air_unit : c.ground_unit) return 0;
    return move_can_enter_cell(u.class_bits, c.object & OBJECT_CLASS_MASK);
}
