// Battle situations built in code, a few lines per test:
//
//   BattleFixture f;                    // clears every battle, campaign and AI table
//   f.map(20, 40);                      // 20 x 40 flat cells (height level 0)
//   f.height(5, 10, 3);                 // cell (5, 10) at height level 3
//   f.object(6, 10, 0xA001);            // a wall on (6, 10)
//   UnitType& tank = f.type(12);        // type 12 with plain defaults, then change fields
//   tank.attack[0] = 14;
//   BattleUnit& u = f.unit(0, 12, 5, 10); // slot 0 of type 12 placed on (5, 10)
//   ArmyUnit& a = f.army(3, 12, 8);     // active army record 3 of type 12 at position 8
//   f.officer(2, 64, 3);                // officer 2 commands company 0, riding record 3
//
// Units are filled by battle_init_unit_slot and placed the way the set-up places them
// (slot_id, full strength, the ground or air occupant of the cell); their derived
// values are left as the type gives them. RngReplay predicts the generator's draws
// so that tests pin the number, bounds and order of draws.
#pragma once
#include "ai/state/records.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "battle/stats.h"
#include "campaign/state/records.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/unit_type.h"
#include "platform/rng.h"
#include "battle/state/view_entries.h"
#include "battle/units.h"

#include <cstdio>
#include <cstring>

struct BattleFixture {
    BattleFixture() {
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
        std::memset(unit_types, 0, sizeof unit_types);
        std::memset(command_assignments, 0, sizeof command_assignments);
        command_assignment_count = 0;
        std::memset(level_bonuses, 0, sizeof level_bonuses);
        std::memset(formation_bonuses, 0, sizeof formation_bonuses);
        std::memset(upgrades, 0, sizeof upgrades);
        std::memset(upgrade_group_types, 0, sizeof upgrade_group_types);
        std::memset(upgrade_group_counts, 0, sizeof upgrade_group_counts);
        campaign_level.level = 2;
        enemy_rank_floor = 0;
        battle_view = battle_view_defaults();
        campaign_reset_records();
        ai_clear_records();
        battle_stats = BattleStats{};
        key_unit_lost = 0;
        protected_unit_lost = 0;
        mission_objective_count = 0;
        battle_event_count = 0;
        difficulty = 1;
        map(20, 40);
        rng_set_state(12345);
    }

    // A flat map of width x height cells at height level 0.
    void map(int width, int height) {
        map_width = width;
        map_height = height;
        map_row_stride = width * MAP_CELL_SIZE;
        for (int i = 0; i < width * height && i < MAP_CELL_CAPACITY; ++i) {
            map_cells[i].shape = 1;
            map_cells[i].height = 126;
        }
    }
    static int cell(int col, int row) { return row * map_width + col; }
    MapCell& at(int col, int row) { return map_cells[cell(col, row)]; }
    void height(int col, int row, int level) { at(col, row).height = static_cast<uint8_t>(126 + level); }
    void object(int col, int row, uint16_t word) { at(col, row).object = word; }

    // Type n with plain defaults: a ground unit of target class 0.
    UnitType& type(int n) {
        UnitType& t = unit_types[n];
        t = UnitType{};
        std::snprintf(t.name, sizeof t.name, "Type %d", n);
        t.class_bits = CLASS_TARGET_0;
        t.ap_max = 12;
        t.ap_step = 2;
        t.ap_attack = 4;
        t.strength_max = 10;
        t.attack[0] = 10;
        t.attack[1] = 10;
        t.attack[3] = 5;
        t.defence = 10;
        t.weapon_range = 4;
        t.sight = 6;
        t.figures = 4;
        t.entrench_delay = 2;
        t.exp_t1 = 100;
        t.exp_t2 = 1000;
        return t;
    }

    // Slot filled from type and placed on (col, row); col -1 leaves it off the map.
    BattleUnit& unit(int slot, int type_number, int col = -1, int row = -1) {
        BattleUnit& u = battle_units[slot];
        u.type = static_cast<uint16_t>(type_number);
        std::snprintf(u.name, sizeof u.name, "%.29s", unit_types[type_number].name);
        battle_init_unit_slot(slot, col < 0 ? -1 : cell(col, row));
        u.strength = u.strength_max;
        if (col >= 0) {
            u.slot_id = static_cast<uint8_t>(slot + 1);
            MapCell& c = at(col, row);
            (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = u.slot_id;
        }
        return u;
    }

    // Active army record at a position (-1 none), full strength.
    ArmyUnit& army(int index, int type_number, int position) {
        ArmyUnit& a = army_units[index];
        std::snprintf(a.name, sizeof a.name, "Army %d", index);
        a.type = static_cast<uint16_t>(type_number);
        a.flags = ARMY_ACTIVE;
        a.position = static_cast<int16_t>(position);
        a.strength = a.strength_max = unit_types[type_number].strength_max;
        return a;
    }

    // A placed unit of army record index (the set-up's way: from the record, then placed).
    BattleUnit& army_unit(int slot, int index, int col, int row) {
        battle_create_unit_from_army(slot, index, 0);
        BattleUnit& u = battle_units[slot];
        u.cell = static_cast<uint16_t>(cell(col, row));
        u.col = static_cast<uint16_t>(col);
        u.row = static_cast<uint16_t>(row);
        u.slot_id = static_cast<uint8_t>(slot + 1);
        at(col, row).ground_unit = u.slot_id;
        return u;
    }

    Commander& officer(int k, int command_slot, int army_index) {
        Commander& c = commanders[k];
        std::snprintf(c.name, sizeof c.name, "Officer %d", k);
        c.flags = COMMANDER_EXISTS;
        c.command_slot = static_cast<int16_t>(command_slot);
        c.unit = static_cast<int16_t>(army_index);
        return c;
    }
};

// The generator's sequence, stepped beside the real one.
struct RngReplay {
    uint32_t state;
    explicit RngReplay(uint32_t s) : state(s) {}
    uint32_t below(uint32_t bound) {
        if (bound == 0) return 0;
        state = state * 129u + 0x361962E9u;
        return (state >> 16) % bound;
    }
};
