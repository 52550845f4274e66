// The battle state (MAP.CNT, MISSION.SAV): the campaign's army beside the
// battle's units and cells, the mission's events and objectives, the enemy's
// groups, the writer's selection and view, the level record and the battle's
// counters, back to back.
#include "gamedata/saves/state_layout.h"

#include "ai/state/records.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "campaign/state/records.h"
#include "gamedata/saves/state_records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/unit_type.h"
#include "platform/sound_pos.h"

#include <cstring>

namespace {

// The counts as the file holds them (16 bits) and the writer's three values.
uint16_t file_event_count, file_objective_count;
// The block table below points at these three and at the two counts above, so a save has to set
// them before gathering, and a load finds the file's values here once filling is done.
int32_t writer_values[3]; // selected unit, view column, view row
uint8_t padding[3];       // zeros in the file

// Taking the table by reference keeps its array type, so sizeof covers the whole table; through a
// pointer it would be the pointer's size. The table becomes a single record that is copied in one
// piece.
template <typename T> constexpr StateBlock whole(const char* name, T& table) {
    return {name, &table, sizeof table, sizeof table, 1};
}
// One record per element, so that a layout can store fewer than the N that memory has room for.
// Events and objectives need this, since only the counted ones go into the file.
template <typename T, size_t N> constexpr StateBlock table_of(const char* name, T (&table)[N]) {
    return {name, table, sizeof(T), sizeof(T), N};
}

// The HIGHEST values are themselves allowed and are tested with >, while UNIT_FACINGS is a count
// and is tested with >=, so facings run from 0 to 15.
enum {
    UNIT_FACINGS = 16,
    UNIT_RANK_HIGHEST = 11,
    CELL_TILE_HIGHEST = 4095,
    CELL_SHAPE_HIGHEST = 13,
    CELL_COST_CLASS_HIGHEST = 3,
    AI_NO_UNIT = 0xFF, // AiGroup.strongest and leader
};

} // namespace

// The order here is the order in the file, and each position must match its BB_ constant, because
// layouts, checks and loading all index by those. For events and objectives the record number is
// only the capacity; layout_of puts the real count in its place. Units alone have a file size that
// differs from their stride in memory, so only the first BATTLE_UNIT_SAVED_BYTES of each are
// stored.
constexpr StateBlock battle_state_blocks[BATTLE_BLOCK_COUNT] = {
    whole("unit type availability", unit_type_availability),
    whole("army", army_units),
    whole("officers", commanders),
    {"units", battle_units, BATTLE_UNIT_SAVED_BYTES, sizeof(BattleUnit), BATTLE_UNIT_SLOTS},
    whole("cells", map_cells),
    whole("event count", file_event_count),
    table_of("events", battle_events),
    whole("objective count", file_objective_count),
    table_of("objectives", mission_objectives),
    whole("turn", battle_turn),
    whole("saves left", battle_saves_left),
    whole("enemy group count", ai_enemy_group_count),
    whole("enemy groups", ai_enemy_groups),
    whole("seen units", ai_seen_units),
    whole("selected unit", writer_values[0]),
    whole("view column", writer_values[1]),
    whole("view row", writer_values[2]),
    whole("level", campaign_level),
    whole("statistics", battle_stats),
    whole("reinforcement cooldowns", reinforcement_cooldowns),
    whole("reinforcement first budgets", reinforcement_first_budgets),
    whole("reinforcement second budgets", reinforcement_second_budgets),
    whole("ambience", ambience_sources),
    whole("environment sounds", env_sound_sources),
    whole("tutorial active", battle_tutorial_active),
    whole("tutorial step", battle_tutorial_step),
    whole("tutorial pending", battle_tutorial_pending),
    whole("tutorial file", battle_tutorial_file),
    whole("padding", padding),
};

// Each row gives the first and last block that its check reads; the enemy's row, for example, runs
// from the group count through the groups to the seen units. Blocks in no row, such as the turn
// and the statistics, are loaded without a test of their values.
const BattleCheckBlocks battle_check_blocks[BATTLE_CHECK_COUNT] = {
    {BB_EVENT_COUNT, BB_OBJECTIVE_COUNT}, // the length
    {BB_ARMY, BB_ARMY},
    {BB_COMMANDERS, BB_COMMANDERS},
    {BB_LEVEL, BB_LEVEL},
    {BB_UNITS, BB_UNITS},
    {BB_CELLS, BB_CELLS},
    {BB_EVENTS, BB_EVENTS},
    {BB_OBJECTIVES, BB_OBJECTIVES},
    {BB_AI_GROUP_COUNT, BB_AI_SEEN},
    {BB_SELECTED_UNIT, BB_VIEW_ROW},
};

namespace {

// Adds up the block sizes: at[0] is 0, each later entry is where the block before it ends, and
// at[BATTLE_BLOCK_COUNT] is the length of the whole state. With n = 2 and m = 1, everything after
// the events moves by 20 bytes and everything after the objectives by 109. The counts are not
// limited here, so callers must do that first.
constexpr BattleLayout layout_of(const StateBlock* blocks, uint32_t n, uint32_t m) {
    BattleLayout l{};
    for (int i = 0; i < BATTLE_BLOCK_COUNT; ++i) {
        l.records[i] = i == BB_EVENTS ? n : i == BB_OBJECTIVES ? m : blocks[i].records;
        l.at[i + 1] = l.at[i] + blocks[i].record_size * l.records[i];
    }
    return l;
}

// The file format's offsets and sizes.
constexpr BattleLayout NO_EVENTS = layout_of(battle_state_blocks, 0, 0);
// A change of size in any saved type stops the build here instead of silently shifting the format.
// The differences give the block sizes: 3348 - 180 = 3168 bytes of army, 616 of officers and 12000
// of units.
static_assert(NO_EVENTS.at[BB_ARMY] == 180);
static_assert(NO_EVENTS.at[BB_COMMANDERS] == 3348);
static_assert(NO_EVENTS.at[BB_UNITS] == 3964);
static_assert(NO_EVENTS.at[BB_CELLS] == 15964);
// Nothing before the event count varies in length, so offsets up to this one hold for every state,
// whatever its counts. check_length relies on that to find the first count.
static_assert(NO_EVENTS.at[BB_EVENT_COUNT] == BATTLE_STATE_EVENTS_OFFSET);
static_assert(NO_EVENTS.at[BATTLE_BLOCK_COUNT] == BATTLE_STATE_FIXED_SIZE);
static_assert(sizeof(BattleEvent) == 10 && sizeof(MissionObjective) == 89);
// Covers the variable part as well: one event and one objective must add exactly 99 bytes.
static_assert(layout_of(battle_state_blocks, 1, 1).at[BATTLE_BLOCK_COUNT] ==
              BATTLE_STATE_FIXED_SIZE + 10 + 89);

// Has to hold the longest layout, which is the fixed size plus 40 events and 10 objectives: 400 +
// 890 = 1290 bytes more. It is filled before save_write_file tests the length.
uint8_t gather_buffer[SAVE_UNPACKED_CAPACITY];

// ---- the checks, one per part of the state ----

// The counts and the length: the layout the other checks read through, or false.
bool check_length(const uint8_t* p, uint32_t length, BattleLayout& l) {
    // Below this size even the event count might lie past the end, so nothing is read before this
    // test.
    if (length < BATTLE_STATE_FIXED_SIZE) STATE_REFUSE("Save: battle state of %u bytes is too short", length);
    uint16_t n = state_get<uint16_t>(p + NO_EVENTS.at[BB_EVENT_COUNT]);
    if (n > BATTLE_EVENT_MAX) STATE_REFUSE("Save: battle event count %u past %d", n, BATTLE_EVENT_MAX);
    // The objective count follows the events, so its place is known only once n is. With 3 events
    // it lies 30 bytes further on than with none.
    uint32_t m_at = layout_of(battle_state_blocks, n, 0).at[BB_OBJECTIVE_COUNT];
    // The first length test allowed for no events, so the moved count is tested again before it is
    // read.
    if (m_at + sizeof file_objective_count > length)
        STATE_REFUSE("Save: battle state of %u bytes is too short", length);
    uint16_t m = state_get<uint16_t>(p + m_at);
    if (m > MISSION_OBJECTIVE_MAX) STATE_REFUSE("Save: objective count %u past %d", m, MISSION_OBJECTIVE_MAX);
    l = layout_of(battle_state_blocks, n, m);
    // The length must match exactly. A shorter state would be read past its end by the later
    // checks, and a longer one does not agree with its own counts.
    if (l.at[BATTLE_BLOCK_COUNT] != length)
        STATE_REFUSE("Save: battle state is %u bytes, its counts need %u", length, l.at[BATTLE_BLOCK_COUNT]);
    return true;
}

// Works on a copy of each record's saved bytes, so the rest of u is never set and a new test may
// only use fields that are in the saved part.
bool check_units(const uint8_t* p, const BattleLayout& l) {
    for (int i = 0; i < BATTLE_UNIT_SLOTS; ++i) {
        BattleUnit u;
        std::memcpy(&u, p + l.at[BB_UNITS] + i * BATTLE_UNIT_SAVED_BYTES, BATTLE_UNIT_SAVED_BYTES);
        // Id 0 marks a free slot, whose other fields are not tested. A used slot holds its index
        // plus one, so the unit at index 0 must have id 1.
        if (u.slot_id == 0) continue;
        if (u.slot_id != i + 1) STATE_REFUSE("Save: unit slot %d holds id %u", i, u.slot_id);
        if (u.type >= UNIT_TYPE_COUNT) STATE_REFUSE("Save: unit %d has type %u", i, u.type);
        if (!state_valid_cell(u.cell)) STATE_REFUSE("Save: unit %d stands on cell %u", i, u.cell);
        // Two links have a value for "none" that lies outside their table: the army record here
        // and each officer below. Both are let through beside the valid indexes.
        if (u.army_index >= ARMY_UNIT_COUNT && u.army_index != ARMY_INDEX_NONE)
            STATE_REFUSE("Save: unit %d has army record %u", i, u.army_index);
        for (uint8_t c : u.commanders)
            if (c >= COMMANDER_COUNT && c != COMMANDER_NONE)
                STATE_REFUSE("Save: unit %d has officer %u", i, c);
        if (u.facing >= UNIT_FACINGS || u.turret_facing >= UNIT_FACINGS)
            STATE_REFUSE("Save: unit %d has facing %u", i, u.facing);
        if (u.rank > UNIT_RANK_HIGHEST) STATE_REFUSE("Save: unit %d has rank %u", i, u.rank);
        if (u.ai_group >= AI_GROUP_SLOTS) STATE_REFUSE("Save: unit %d is in group %u", i, u.ai_group);
    }
    return true;
}

bool check_cells(const uint8_t* p, const BattleLayout& l) {
    for (uint32_t i = 0; i < MAP_CELL_CAPACITY; ++i) {
        const uint8_t* c = p + l.at[BB_CELLS] + i * MAP_CELL_SIZE;
        uint16_t tile = state_get<uint16_t>(c + offsetof(MapCell, tile));
        uint8_t ground = c[offsetof(MapCell, ground_unit)], air = c[offsetof(MapCell, air_unit)];
        // The unit bytes may equal BATTLE_UNIT_SLOTS because slot ids start at 1; an index into
        // battle_units would have to stay below it.
        if (tile > CELL_TILE_HIGHEST || ground > BATTLE_UNIT_SLOTS || air > BATTLE_UNIT_SLOTS ||
            c[offsetof(MapCell, shape)] > CELL_SHAPE_HIGHEST ||
            c[offsetof(MapCell, cost_class)] > CELL_COST_CLASS_HIGHEST)
            STATE_REFUSE("Save: map cell %u holds values outside their tables", i);
    }
    return true;
}

bool check_events(const uint8_t* p, const BattleLayout& l) {
    for (uint32_t i = 0; i < l.records[BB_EVENTS]; ++i) {
        BattleEvent e = state_get<BattleEvent>(p + l.at[BB_EVENTS] + sizeof(BattleEvent) * i);
        // The meaning of target depends on the kind: a cell for a place, an index counted from 0
        // for a unit, and nothing for the mission's start, where any value passes. An event of
        // another kind is refused.
        bool ok = (e.kind == BATTLE_EVENT_SEE_PLACE && state_valid_cell(e.target)) ||
                  (e.kind == BATTLE_EVENT_SEE_UNIT && e.target >= 0 && e.target < BATTLE_UNIT_SLOTS) ||
                  e.kind == BATTLE_EVENT_MISSION_START;
        if (!ok) STATE_REFUSE("Save: battle event %u of kind %d names %d", i, e.kind, e.target);
    }
    return true;
}

bool check_objectives(const uint8_t* p, const BattleLayout& l) {
    for (uint32_t i = 0; i < l.records[BB_OBJECTIVES]; ++i) {
        MissionObjective o =
            state_get<MissionObjective>(p + l.at[BB_OBJECTIVES] + sizeof(MissionObjective) * i);
        // These two kinds name a cell. The test of !cell_kind below keeps them from passing with a
        // mere unit index if their numbers fall between the first and last unit kinds.
        bool cell_kind = o.kind == OBJECTIVE_SEE_PLACE || o.kind == OBJECTIVE_DESTROY_OBJECT;
        // Kind 0 and the destruction of all units name no target, so their argument is not looked
        // at.
        bool ok = o.kind == OBJECTIVE_DESTROY_ALL_UNITS || o.kind == 0 ||
                  (cell_kind && state_valid_cell(o.argument)) ||
                  (!cell_kind && o.kind >= OBJECTIVE_DESTROY_UNIT && o.kind <= OBJECTIVE_SAVE_UNIT &&
                   o.argument >= 0 && o.argument < BATTLE_UNIT_SLOTS);
        if (!ok) STATE_REFUSE("Save: objective %u of kind %d names %d", i, o.kind, o.argument);
    }
    return true;
}

bool check_ai(const uint8_t* p, const BattleLayout& l) {
    // Read as unsigned, so a count of -1 becomes 4294967295 and is refused by the one comparison.
    // The count must stay below the number of slots; a count equal to it is refused too.
    uint32_t groups = state_get<uint32_t>(p + l.at[BB_AI_GROUP_COUNT]);
    if (groups >= AI_GROUP_SLOTS) STATE_REFUSE("Save: %u enemy groups", groups);
    // Goes through all the group slots whatever the count says, since the whole table is copied on
    // loading.
    for (int i = 0; i < AI_GROUP_SLOTS; ++i) {
        AiGroup g = state_get<AiGroup>(p + l.at[BB_AI_GROUPS] + i * sizeof(AiGroup));
        if ((g.strongest != AI_NO_UNIT && g.strongest >= BATTLE_UNIT_SLOTS) ||
            (g.leader != AI_NO_UNIT && g.leader >= BATTLE_UNIT_SLOTS))
            STATE_REFUSE("Save: enemy group %d names units outside the table", i);
    }
    // No entry is exempt here: even one that is not in use needs a valid cell.
    for (int i = 0; i < AI_SEEN_UNIT_COUNT; ++i)
        if (!state_valid_cell(state_get<AiSeenUnit>(p + l.at[BB_AI_SEEN] + i * sizeof(AiSeenUnit)).cell))
            STATE_REFUSE("Save: the enemy remembers unit %d on a cell outside the map", i);
    return true;
}

bool check_selection(const uint8_t* p, const BattleLayout& l) {
    int32_t selected = state_get<int32_t>(p + l.at[BB_SELECTED_UNIT]);
    int32_t col = state_get<int32_t>(p + l.at[BB_VIEW_COL]), row = state_get<int32_t>(p + l.at[BB_VIEW_ROW]);
    // -1 is accepted beside the slot indexes, which start at 0.
    if (selected < -1 || selected >= BATTLE_UNIT_SLOTS) STATE_REFUSE("Save: selected unit %d", selected);
    if (!state_valid_cell(col) || !state_valid_cell(row)) STATE_REFUSE("Save: view origin %d, %d", col, row);
    return true;
}

// One check after the length check has passed.
bool check_part(const uint8_t* p, const BattleLayout& l, BattleStateCheck check) {
    switch (check) {
    // Nothing is left to do, because l could only be filled by a length check that passed.
    case BATTLE_CHECK_LENGTH: return true;
    case BATTLE_CHECK_ARMY: return state_check_army(p + l.at[BB_ARMY]);
    case BATTLE_CHECK_COMMANDERS: return state_check_commanders(p + l.at[BB_COMMANDERS]);
    case BATTLE_CHECK_LEVEL: return state_check_level(p + l.at[BB_LEVEL]);
    case BATTLE_CHECK_UNITS: return check_units(p, l);
    case BATTLE_CHECK_CELLS: return check_cells(p, l);
    case BATTLE_CHECK_EVENTS: return check_events(p, l);
    case BATTLE_CHECK_OBJECTIVES: return check_objectives(p, l);
    case BATTLE_CHECK_AI: return check_ai(p, l);
    case BATTLE_CHECK_SELECTION: return check_selection(p, l);
    // BATTLE_CHECK_COUNT is no check, so it falls out of the switch and counts as a refusal, as
    // does a value outside the enum.
    case BATTLE_CHECK_COUNT: break;
    }
    return false;
}

// The length check goes first because it fills l, which the others use for every offset. The loop
// then takes the rest in enum order and stops at the first refusal, so BATTLE_CHECK_LENGTH must
// stay ahead of the others in the enum.
bool check_all(const uint8_t* p, uint32_t length, BattleLayout& l) {
    if (!check_length(p, length, l)) return false;
    for (int c = BATTLE_CHECK_LENGTH + 1; c < BATTLE_CHECK_COUNT; ++c)
        if (!check_part(p, l, static_cast<BattleStateCheck>(c))) return false;
    return true;
}

// ---- gathering and filling ----

uint16_t clamped_count(int32_t count, int32_t max) {
    // Limits the value before it is narrowed: 43 events with a maximum of 40 give 40, a negative
    // count gives 0, and 65537 cannot wrap round to 1.
    return static_cast<uint16_t>(count < 0 ? 0 : count > max ? max : count);
}

// Packs the records closely in the file while stepping through memory by the full stride;
// fill_block does the reverse. The number of records comes from the layout, not from b.records,
// which is only the capacity for events and objectives.
void gather_block(uint8_t* out, const StateBlock& b, uint32_t records) {
    const uint8_t* in = static_cast<const uint8_t*>(b.data);
    for (uint32_t k = 0; k < records; ++k)
        std::memcpy(out + k * b.record_size, in + k * b.record_stride, b.record_size);
}
// Bytes of a memory record past record_size are not written and keep what they held before the
// load.
void fill_block(const uint8_t* in, const StateBlock& b, uint32_t records) {
    uint8_t* out = static_cast<uint8_t*>(b.data);
    for (uint32_t k = 0; k < records; ++k)
        std::memcpy(out + k * b.record_stride, in + k * b.record_size, b.record_size);
}

// The units as read: the view's saved backgrounds belong to the screen before the
// load, and each unit's pictures are loaded again.
void units_read() {
    // Called in the middle of a load, right after the units are filled: the cells and all later
    // blocks still belong to the previous battle at this point.
    for (int i = 0; i < BATTLE_UNIT_SLOTS; ++i) {
        BattleUnit& u = battle_units[i];
        u.height_line_rows = 0;
        u.bg_saved = 0;
        u.status_saved = 0;
        state_end_name(u.name);
        if (u.slot_id != 0) battle_view.unitgfx_load(i, 0);
    }
}

// Runs after every block is filled, because it works on the live tables. The loop over the
// objectives stays inside its table since check_length has limited the count.
void state_read() {
    battle_event_count = file_event_count;
    mission_objective_count = file_objective_count;
    for (int i = 0; i < mission_objective_count; ++i) state_end_name(mission_objectives[i].text);
    state_end_name(battle_tutorial_file); // the name is used as a file name
    state_end_level_names();
    state_end_army_names();
    // Drops the value just read from the file, so a loaded battle starts with nothing pending.
    battle_tutorial_pending = 0;
}

} // namespace

BattleLayout battle_state_layout(uint32_t event_count, uint32_t objective_count) {
    return layout_of(battle_state_blocks, event_count, objective_count);
}

// Changes no game data and discards the layout, so a file can be tested before anything is given
// up for it, as the resume code does with MAP.CNT.
bool save_check_battle_state(const uint8_t* state, uint32_t length) {
    BattleLayout l;
    return check_all(state, length, l);
}

// The length is checked whichever part is asked for, as the counts decide where the later parts
// lie. Asking for BATTLE_CHECK_LENGTH gives the result of that check alone.
bool save_check_battle_part(const uint8_t* state, uint32_t length, BattleStateCheck check) {
    BattleLayout l;
    return check_length(state, length, l) && check_part(state, l, check);
}

bool save_load_battle_state(const uint8_t* state, uint32_t length, int32_t* selected_unit, int32_t* view_col,
                            int32_t* view_row) {
    BattleLayout l;
    // Every check is done before the first block is written, so a refused state leaves both the
    // battle and the three outputs as they were.
    if (!check_all(state, length, l)) return false;
    for (int i = 0; i < BATTLE_BLOCK_COUNT; ++i) {
        fill_block(state + l.at[i], battle_state_blocks[i], l.records[i]);
        if (i == BB_UNITS) units_read();
    }
    *selected_unit = writer_values[0];
    *view_col = writer_values[1];
    *view_row = writer_values[2];
    state_read();
    return true;
}

int save_write_battle(const char* name, int32_t selected_unit, int32_t view_col, int32_t view_row) {
    // The counts are written as 16 bits and the tables end at 40 and 10.
    file_event_count = clamped_count(battle_event_count, BATTLE_EVENT_MAX);
    // Both counts must be set before the layout is computed and the blocks are gathered, as they
    // decide the offsets and are stored as blocks themselves.
    file_objective_count = clamped_count(mission_objective_count, MISSION_OBJECTIVE_MAX);
    writer_values[0] = selected_unit;
    writer_values[1] = view_col;
    writer_values[2] = view_row;
    // A load copies the file's last three bytes into padding, so it is zeroed for each save;
    // otherwise those bytes would pass into the next file.
    std::memset(padding, 0, sizeof padding);
    BattleLayout l = layout_of(battle_state_blocks, file_event_count, file_objective_count);
    for (int i = 0; i < BATTLE_BLOCK_COUNT; ++i)
        gather_block(gather_buffer + l.at[i], battle_state_blocks[i], l.records[i]);
    return save_write_file(name, gather_buffer, l.at[BATTLE_BLOCK_COUNT]);
}

// Returns 1 when loaded, 0 when there is no such file, which is not logged here, and -1 when it is
// refused.
int save_read_battle(const char* name, int32_t* selected_unit, int32_t* view_col, int32_t* view_row) {
    const uint8_t* state;
    int32_t length = save_read_state(name, &state);
    if (length == SAVE_MISSING) return 0;
    // A negative length must end the test first, because state is set only when the read succeeds.
    // It points into the buffer shared by all readers of state files, so it has to be used before
    // the next read.
    if (length < 0 ||
        !save_load_battle_state(state, static_cast<uint32_t>(length), selected_unit, view_col, view_row)) {
        log_errorf("Save: %s refused; the battle is unchanged", name);
        return -1;
    }
    return 1;
}
