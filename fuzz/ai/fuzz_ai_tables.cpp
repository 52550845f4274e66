// The other side's group table, the memory of the player's units and the units' AI
// fields as a battle state file may hold them: written into a battle on a fixture map,
// read back through the battle-state reader, and, when the reader takes them, a turn
// start, a planning pass and a capped run of the executor.
//
// Input: the group count (u32), the 50 groups (900 bytes), the 50 remembered units
// (200 bytes), then four bytes a unit slot: group, scripted behaviour, AI mark, and
// flags (bits 0-1 the AI's unit bits, bit 2 seen by the other side, bit 3 in its sight
// this turn). Missing bytes count as zero.
#include "ai/executor.h"
#include "ai/groups.h"
#include "ai/planner.h"
#include "ai/reach.h"
#include "battle/grid.h"
#include "battle/movement.h"
#include "battle/state/records.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/saves/saves.h"
#include "host/host.h"
#include "tests/support/test_host.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

enum { MAP_W = 40, MAP_H = 60, STEP_CAP = 300, UNIT_BYTES = 4 };

std::string game_dir;
BattleUnit fixture_units[BATTLE_UNIT_SLOTS];
MapCell fixture_cells[MAP_W * MAP_H];

void place(int slot, int type, int col, int row) {
    BattleUnit& u = battle_units[slot];
    const UnitType& t = unit_types[type];
    std::memset(&u, 0, BATTLE_UNIT_SAVED_BYTES);
    u.slot_id = static_cast<uint8_t>(slot + 1);
    u.army_index = ARMY_INDEX_NONE;
    u.type = static_cast<uint16_t>(type);
    u.flags = UNIT_MAY_ACT | (slot < BATTLE_SIDE_SPLIT ? UNIT_VISIBLE : 0u);
    u.class_bits = t.class_bits;
    u.ability = t.ability;
    u.sight = t.sight;
    u.ap = u.ap_max = t.ap_max;
    u.ap_attack = t.ap_attack;
    u.ap_step = t.ap_step;
    u.strength = u.strength_max = t.strength_max;
    u.figures = t.figures;
    u.weapon_range = t.weapon_range;
    std::memcpy(u.attack, t.attack, sizeof u.attack);
    u.defence = t.defence;
    u.morale = 100;
    u.group = -1;
    std::memset(u.commanders, COMMANDER_NONE, sizeof u.commanders);
    u.col = static_cast<uint16_t>(col);
    u.row = static_cast<uint16_t>(row);
    u.cell = static_cast<uint16_t>(row * MAP_W + col);
    MapCell& c = map_cells[u.cell];
    (t.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = u.slot_id;
}

void define_type(int n, uint8_t class_bits, uint16_t ability, uint8_t range) {
    UnitType& t = unit_types[n];
    t = UnitType{};
    t.class_bits = class_bits;
    t.ap_max = 12;
    t.ap_step = 2;
    t.ap_attack = 4;
    t.strength_max = 10;
    t.figures = 4;
    t.attack[0] = t.attack[1] = 10;
    t.attack[2] = class_bits & CLASS_FLYING ? 8 : 4;
    t.defence = 10;
    t.weapon_range = range;
    t.sight = 6;
    t.ability = ability;
    t.ability_ap = 4;
    t.ability_radius = 3;
    t.ability_param_b = 1;
}

// Two small armies on a flat map, some flyers and ability users among them.
void build_fixture() {
    campaign_reset_records();
    map_width = MAP_W;
    map_height = MAP_H;
    map_row_stride = map_width * MAP_CELL_SIZE;
    for (int n = 0; n < MAP_W * MAP_H; n++) {
        map_cells[n].shape = 1;
        map_cells[n].height = 126;
    }
    for (int row = 24; row < 36; row++) map_cells[row * MAP_W + 20].object = 0xA001;
    define_type(1, CLASS_TARGET_0, 0, 4);
    define_type(2, CLASS_TARGET_1, 0, 1);
    define_type(3, CLASS_FLYING, 8, 3);
    define_type(4, CLASS_TARGET_0, 12, 4);
    define_type(5, CLASS_TARGET_0, 5, 2);
    for (int i = 0; i < 10; i++) place(i, 1 + i % 5, 6 + 2 * (i % 5), 14 + 4 * (i / 5));
    for (int i = 0; i < 12; i++) place(50 + i, 1 + i % 5, 24 + 2 * (i % 6), 30 + 5 * (i / 6));
    std::memcpy(fixture_units, battle_units, sizeof fixture_units);
    std::memcpy(fixture_cells, map_cells, sizeof fixture_cells);
}

void start_once() {
    if (!game_dir.empty()) return;
    game_dir = tvtest::run_temp_dir();
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', game_dir});
    std::string error;
    if (!host_start(o, error)) std::abort();
    save_create_directories();
    build_fixture();
}

struct Input {
    const uint8_t* p;
    size_t n;
    void take(void* out, size_t size) {
        std::memset(out, 0, size);
        size_t k = size < n ? size : n;
        std::memcpy(out, p, k);
        p += k;
        n -= k;
    }
};

void apply(Input& in) {
    in.take(&ai_enemy_group_count, sizeof ai_enemy_group_count);
    in.take(ai_enemy_groups, sizeof ai_enemy_groups);
    in.take(ai_seen_units, sizeof ai_seen_units);
    for (BattleUnit& u : battle_units) {
        uint8_t b[UNIT_BYTES];
        in.take(b, sizeof b);
        u.ai_group = b[0];
        u.behaviour = b[1];
        u.ai_state = b[2];
        u.flags = (u.flags & ~UNIT_AI_BITS) | (uint32_t{b[3]} & 3u) << 11;
        if (b[3] & 4) u.seen_by_enemy = 2;
        if (b[3] & 8) u.flags |= UNIT_IN_ENEMY_SIGHT;
    }
}

// The battle's part of each answer, as far as the AI reads it back.
void carry_out(int32_t step, const uint8_t* record) {
    const int unit = record[0];
    if (unit >= BATTLE_UNIT_SLOTS) return;
    BattleUnit& u = battle_units[unit];
    if (step == AI_STEP_ATTACK || step == AI_STEP_SPECIAL) u.ap = u.ap > u.ap_attack ? u.ap - u.ap_attack : 0;
    if (step == AI_STEP_HEAL) u.ap = 0;
    if (step != AI_STEP_MOVE) return;
    uint32_t cell;
    std::memcpy(&cell, record + 2, 4);
    path_clear_range_marks();
    path_compute_range(unit);
    static int32_t cells[PATH_MAX_CELLS], costs[PATH_MAX_CELLS];
    int n = path_trace_to_cell(static_cast<int32_t>(cell), cells, costs, unit);
    if (n == 0) {
        ai_list_drop(unit);
        return;
    }
    u.ap = costs[n] > u.ap ? 0 : static_cast<uint8_t>(u.ap - costs[n]);
    MapCell& from = map_cells[u.cell];
    MapCell& to = map_cells[cells[n]];
    uint8_t& level_from = u.class_bits & CLASS_FLYING ? from.air_unit : from.ground_unit;
    uint8_t& level_to = u.class_bits & CLASS_FLYING ? to.air_unit : to.ground_unit;
    if (level_to != 0) return; // a hidden unit found on arrival: the move stops short
    level_from = 0;
    level_to = u.slot_id;
    u.cell = static_cast<uint16_t>(cells[n]);
    u.col = static_cast<uint16_t>(battle_cell_col(cells[n]));
    u.row = static_cast<uint16_t>(battle_cell_row(cells[n]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    std::memcpy(battle_units, fixture_units, sizeof fixture_units);
    std::memcpy(map_cells, fixture_cells, sizeof fixture_cells);
    Input in{data, size};
    apply(in);
    if (save_write_battle("FUZZAI.SAV", -1, 0, 0) != 0) return 0;
    std::memset(ai_enemy_groups, 0, sizeof ai_enemy_groups);
    int32_t selected, col, row;
    if (save_read_battle("FUZZAI.SAV", &selected, &col, &row) != 1) return 0;

    ai_list_clear();
    ai_clear_all_reach_lists();
    ai_form_groups(AI_SIDE_PLAYER);
    for (int s = 0; s < BATTLE_SIDE_SPLIT; s++) {
        BattleUnit& u = battle_units[s];
        if (u.slot_id == 0 || u.seen_by_enemy == 0) continue;
        u.flags |= UNIT_IN_ENEMY_SIGHT;
        if (u.ai_group < AI_GROUP_SLOTS) ai_player_groups[u.ai_group].flags |= 1;
    }
    ai_update_player_groups(0);
    ai_plan_enemy_turn();
    ai_build_threat_masks();
    uint8_t record[6] = {};
    int32_t current = -1;
    for (int i = 0; i < STEP_CAP; i++) {
        int32_t step = ai_run_group_step(record, &current);
        if (step == AI_STEP_DONE) break;
        if (step != AI_STEP_AGAIN) carry_out(step, record);
    }
    return 0;
}
