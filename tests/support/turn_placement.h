// The placement of a large battle for one whole turn of the computer's side, shared by
// the turn's benchmark and the test that pins that same turn: 32 player units and 50 of
// the other side on random free cells of the loaded map from a fixed seed, what each
// side sees at the start, the AI's groups formed and the view at a fixed origin.
// Header only: the benchmark links no test support.
#pragma once

#include "ai/state/records.h"
#include "battle/move_step.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "gamedata/config.h"
#include "platform/rng.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace tvtest {

constexpr int TURN_PLAYER_UNITS = 32, TURN_ENEMY_UNITS = 50;
constexpr uint32_t TURN_PLACEMENT_SEED = 20261219;
constexpr int TURN_ORIGIN_COL = 20, TURN_ORIGIN_ROW = 60;
// The playable area the kit checks missions against: the map's edges are outside.
constexpr int TURN_FIRST_COL = 3, TURN_RIGHT_MARGIN = 4, TURN_FIRST_ROW = 9, TURN_BOTTOM_MARGIN = 15;
// Both sides' types of the bundled table: infantry, vehicles, guns and aircraft.
constexpr uint16_t TURN_PLAYER_TYPES[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
constexpr uint16_t TURN_ENEMY_TYPES[] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 35, 36};

inline bool turn_may_stand(int32_t cell, uint16_t type) {
    const int32_t col = cell % map_width, row = cell / map_width;
    if (col < TURN_FIRST_COL || col > map_width - TURN_RIGHT_MARGIN || row < TURN_FIRST_ROW ||
        row > map_height - TURN_BOTTOM_MARGIN)
        return false;
    const MapCell& c = map_cells[cell];
    const bool flies = unit_types[type].class_bits & CLASS_FLYING;
    if ((flies ? c.air_unit : c.ground_unit) != 0) return false;
    return move_can_enter_cell(unit_types[type].class_bits, c.object & OBJECT_CLASS_MASK) != 0;
}

inline void turn_place_unit(int slot, uint16_t type) {
    int32_t cell;
    do {
        cell = int32_t(rng_below(uint32_t(map_width * map_height)));
    } while (!turn_may_stand(cell, type));
    BattleUnit& u = battle_units[slot];
    u = BattleUnit{};
    u.type = type;
    u.slot_id = uint8_t(slot + 1);
    u.facing = uint8_t(rng_below(16));
    battle_init_unit_slot(slot, cell);
    u.strength = u.strength_max;
    std::strncpy(u.name, unit_types[type].name, sizeof u.name - 1);
    MapCell& c = map_cells[cell];
    (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = u.slot_id;
    stats_update_unit(slot);
    battle_view.unitgfx_load(slot, 0);
}

// Both sides placed on the loaded map, their sight scanned, the AI's groups formed.
inline void turn_place_sides() {
    rng_set_state(TURN_PLACEMENT_SEED);
    for (int k = 0; k < TURN_PLAYER_UNITS; ++k)
        turn_place_unit(k, TURN_PLAYER_TYPES[k % std::size(TURN_PLAYER_TYPES)]);
    for (int k = 0; k < TURN_ENEMY_UNITS; ++k)
        turn_place_unit(BATTLE_SIDE_SPLIT + k, TURN_ENEMY_TYPES[k % std::size(TURN_ENEMY_TYPES)]);
    for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s)
        if (battle_units[s].slot_id) los_scan_window(s, battle_units[s].sight, 1, SCAN_SIGHT);
    los_commit_visibility();
    battle_ai.ai_reset(0);
    battle_ai.ai_form_groups(2);
    view_origin_col = TURN_ORIGIN_COL;
    view_origin_row = TURN_ORIGIN_ROW;
}

} // namespace tvtest
