// Enemy-AI situations built in code: a flat map with room for ranges and routes, units
// of both sides placed ready to act, and every AI table and work list empty.
//
//   AiFixture f;                          // 40 x 60 cells, difficulty 1
//   BattleUnit& e = f.enemy(50, 1, 12, 20); // slot 50 of type 1 on (12, 20)
//   BattleUnit& p = f.player(0, 2, 16, 20, true); // slot 0, seen by the other side
#pragma once
#include "ai/executor.h"
#include "ai/groups.h"
#include "ai/planner.h"
#include "ai/reach.h"
#include "ai/work.h"
#include "battle/movement.h"
#include "battle/reaction_fire.h"
#include "battle/sight.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

struct AiFixture : BattleFixture {
    static constexpr int W = 40, H = 60;

    AiFixture() {
        map(W, H);
        std::memset(sight_window, 0, sizeof sight_window);
        target_cell_count = air_target_cell_count = 0;
        range_cell_count = 0;
        ai_list_clear();
        ai_clear_all_reach_lists();
        std::memset(ai_unit_plans, 0, sizeof ai_unit_plans);
        ai_plan_fresh = false;
        ai_player_revealed = 0;
        ai_player_unit_count = ai_player_spotted_count = 0;
        ai_aggression_offset = ai_ratio_offset = 0;
        ai_coordination_mode = 2;
        ai_blocking_cell_count = 0;
        reaction_fire_count = 0;
        type(1);
        type(2);
    }

    // A unit of the other side, ready to act with its full action points.
    BattleUnit& enemy(int slot, int type_number, int col, int row) {
        BattleUnit& u = unit(slot, type_number, col, row);
        u.flags |= UNIT_MAY_ACT;
        return u;
    }
    // A player unit; seen: the other side sees it now (and this turn).
    BattleUnit& player(int slot, int type_number, int col, int row, bool seen = false) {
        BattleUnit& u = unit(slot, type_number, col, row);
        u.flags |= UNIT_MAY_ACT;
        if (seen) see(slot);
        return u;
    }
    static void see(int slot) {
        battle_units[slot].seen_by_enemy = 2;
        battle_units[slot].flags |= UNIT_IN_ENEMY_SIGHT;
    }
    // Both sides grouped and the player's groups measured, as a turn starts.
    static void group_both_sides() {
        ai_form_groups(AI_SIDE_ENEMY);
        ai_form_groups(AI_SIDE_PLAYER);
        ai_update_player_groups(0);
    }
    static void move_to(int slot, int col, int row) {
        BattleUnit& u = battle_units[slot];
        MapCell& from = map_cells[u.cell];
        (u.class_bits & CLASS_FLYING ? from.air_unit : from.ground_unit) = 0;
        u.col = static_cast<uint16_t>(col);
        u.row = static_cast<uint16_t>(row);
        u.cell = static_cast<uint16_t>(cell(col, row));
        MapCell& to = map_cells[u.cell];
        (u.class_bits & CLASS_FLYING ? to.air_unit : to.ground_unit) = static_cast<uint8_t>(slot + 1);
    }
    static AiActionRecord record_of(const uint8_t* buffer) {
        AiActionRecord r;
        std::memcpy(&r, buffer, sizeof r);
        return r;
    }
};
