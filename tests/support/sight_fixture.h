// Sight and movement situations: a map large enough for a whole 41 x 41 window around a
// unit in its middle, and positions named by window row and column from that unit.
#pragma once
#include "battle/movement.h"
#include "battle/sight.h"
#include "battle/window.h"
#include "tests/support/battle_fixture.h"
#include "battle/state/view_entries.h"

#include <gtest/gtest.h>

struct SightFixture : BattleFixture {
    static constexpr int W = 60, H = 120, COL = 30, ROW = 60; // the observer's cell

    SightFixture() {
        map(W, H);
        std::memset(sight_window, 0, sizeof sight_window);
        target_cell_count = air_target_cell_count = 0;
        range_cell_count = 0;
        battle_view = battle_view_defaults();
        type(1);
        type(2);
    }

    // Map cell of window cell (i, k) around (col, row).
    static int win(int i, int k, int col = COL, int row = ROW) {
        int x = -1, y = -1;
        EXPECT_TRUE(window_map_pos(col, row, k - WINDOW_CENTRE, i - WINDOW_CENTRE, &x, &y)) << i << "," << k;
        return y * map_width + x;
    }
    MapCell& wc(int i, int k) { return map_cells[win(i, k)]; }
    void level(int i, int k, int lv) { wc(i, k).height = static_cast<uint8_t>(126 + lv); }

    // A unit of the type on window cell (i, k), ready to act.
    BattleUnit& unit_at(int slot, int type_number, int i = WINDOW_CENTRE, int k = WINDOW_CENTRE) {
        int c = win(i, k);
        BattleUnit& u = unit(slot, type_number, c % map_width, c / map_width);
        u.flags |= UNIT_MAY_ACT;
        return u;
    }

    // Moves a unit's position and occupancy to another cell.
    void move_unit(int slot, int cell) {
        BattleUnit& u = battle_units[slot];
        MapCell& from = map_cells[u.cell];
        (u.class_bits & CLASS_FLYING ? from.air_unit : from.ground_unit) = 0;
        u.cell = static_cast<uint16_t>(cell);
        u.col = static_cast<uint16_t>(cell % map_width);
        u.row = static_cast<uint16_t>(cell / map_width);
        MapCell& to = map_cells[cell];
        (u.class_bits & CLASS_FLYING ? to.air_unit : to.ground_unit) = static_cast<uint8_t>(slot + 1);
    }

    static bool marked(int cell, uint8_t bit) { return (map_cells[cell].marks & bit) != 0; }
};
