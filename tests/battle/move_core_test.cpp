// One step of a unit between two cells without a view: refused steps, the turn,
// the cell change with its sight update, and the fall-back of move_step_run.
#include "battle/grid.h"
#include "battle/move_core.h"
#include "battle/move_step.h"
#include "tests/support/sight_fixture.h"

#include <cstring>
#include <vector>

namespace {

using F = SightFixture;

// A step as the battle drives it: state 1, then calls until the state is 0.
struct StepRun {
    int calls = 0;
    std::vector<uint32_t> states;
};
StepRun run_step(int unit, int from, int to, int next = 0) {
    StepRun r;
    move_anim_state = MOVE_START;
    do {
        move_anim_state = move_step_headless(unit, from, to, next, 0, 0);
        r.states.push_back(move_anim_state);
        ++r.calls;
    } while (move_anim_state != MOVE_DONE && r.calls < 10);
    return r;
}

struct Snapshot {
    std::vector<uint8_t> units, cells;
    Snapshot() {
        units.assign(reinterpret_cast<uint8_t*>(battle_units),
                     reinterpret_cast<uint8_t*>(battle_units + 100));
        cells.assign(reinterpret_cast<uint8_t*>(map_cells), reinterpret_cast<uint8_t*>(map_cells + 15400));
    }
    bool operator==(const Snapshot& o) const { return units == o.units && cells == o.cells; }
};

TEST(MoveStep, RefusedStepsChangeNothing) {
    struct Case {
        const char* why;
        bool flyer;
        int to_i, to_k;  // window cell of the new cell
        int ground, air; // occupants put on the new cell (slot + 1, 0 none)
    };
    // The unit stands at window (20, 20); (20, 21) is its NE neighbour.
    const Case cases[] = {
        {"a ground unit on the ground level", false, 20, 21, 3, 0},
        {"a flyer on the air level", true, 20, 21, 0, 3},
        {"not a neighbour", false, 20, 22, 0, 0},
    };
    for (const Case& c : cases) {
        F f;
        UnitType& t = f.type(1);
        if (c.flyer) t.class_bits |= CLASS_FLYING;
        BattleUnit& u = f.unit_at(0, 1);
        u.facing = 3;            // not the step's facing: a refused step must not turn it
        f.unit_at(2, 2, 30, 30); // the occupant named below
        f.wc(c.to_i, c.to_k).ground_unit = uint8_t(c.ground);
        f.wc(c.to_i, c.to_k).air_unit = uint8_t(c.air);
        Snapshot before;
        StepRun r = run_step(0, u.cell, F::win(c.to_i, c.to_k));
        EXPECT_EQ(r.calls, 1) << c.why;
        EXPECT_EQ(r.states[0], MOVE_DONE) << c.why;
        EXPECT_EQ(move_interrupted, 1) << c.why;
        EXPECT_TRUE(Snapshot() == before) << c.why;
    }
}

TEST(MoveStep, TheOtherLevelDoesNotBlock) {
    struct Case {
        const char* why;
        bool flyer;
        int ground, air;
    };
    const Case cases[] = {{"a ground unit under a flyer", false, 0, 3},
                          {"a flyer over a ground unit", true, 3, 0}};
    for (const Case& c : cases) {
        F f;
        if (c.flyer) f.type(1).class_bits |= CLASS_FLYING;
        BattleUnit& u = f.unit_at(0, 1);
        int to = F::win(20, 21);
        map_cells[to].ground_unit = uint8_t(c.ground);
        map_cells[to].air_unit = uint8_t(c.air);
        EXPECT_FALSE(move_step_blocked(0, u.cell, to)) << c.why;
    }
}

TEST(MoveStep, FacingStepTakesOneCall) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    const int from = u.cell, to = F::win(20, 21); // NE
    u.facing = FACING_NE;
    StepRun r = run_step(0, from, to);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(u.cell, to);
    EXPECT_EQ(u.col, to % map_width);
    EXPECT_EQ(u.row, to / map_width);
    EXPECT_EQ(map_cells[from].ground_unit, 0);
    EXPECT_EQ(map_cells[to].ground_unit, 1);
    EXPECT_EQ(u.facing, FACING_NE);
    EXPECT_EQ(move_interrupted, 0);
    EXPECT_EQ(move_step_dir, uint32_t(FACING_NE));
    EXPECT_EQ(move_slide_dir, uint32_t(FACING_NE));
}

TEST(MoveStep, TurningTakesTwoCalls) {
    struct Case {
        const char* why;
        uint8_t class_bits;
        uint8_t facing, turret;
        int calls;
    };
    const Case cases[] = {
        {"a unit facing away turns at once, then steps", CLASS_TARGET_0, FACING_S, FACING_S, 2},
        {"a two-part unit whose turret points away turns it too", CLASS_TARGET_0 | CLASS_TURRET, FACING_E,
         FACING_W, 2},
        {"a one-part unit ignores its second facing", CLASS_TARGET_0, FACING_E, FACING_W, 1},
    };
    for (const Case& c : cases) {
        F f;
        f.type(1).class_bits = c.class_bits;
        BattleUnit& u = f.unit_at(0, 1);
        const int from = u.cell, to = from + 1; // east
        u.facing = c.facing;
        u.turret_facing = c.turret;
        move_anim_state = MOVE_START;
        StepRun r = run_step(0, from, to);
        EXPECT_EQ(r.calls, c.calls) << c.why;
        if (c.calls == 2) {
            EXPECT_EQ(r.states[0], MOVE_TURN) << c.why;
        }
        EXPECT_EQ(u.facing, FACING_E) << c.why;
        if (c.class_bits & CLASS_TURRET) {
            EXPECT_EQ(u.turret_facing, FACING_E) << c.why;
        }
        EXPECT_EQ(u.cell, to) << c.why;
    }
}

TEST(MoveStep, TheFirstCallOfATurnLeavesTheUnitOnItsCell) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    const int from = u.cell, to = from - 1; // west
    u.facing = FACING_N;
    move_anim_state = MOVE_START;
    EXPECT_EQ(move_step_headless(0, from, to, 0, 0, 0), MOVE_TURN);
    EXPECT_EQ(u.facing, FACING_W);
    EXPECT_EQ(u.cell, from);
    EXPECT_EQ(map_cells[from].ground_unit, 1);
    EXPECT_EQ(map_cells[to].ground_unit, 0);
}

// An other-side mover: the player's unit it keeps in sight from both cells never
// drops out of its sight, so adding the new sight first finds nothing new; a unit
// seen only from the new cell interrupts the move.
TEST(MoveStep, SightIsAddedAtTheNewCellBeforeItIsRemovedAtTheOld) {
    struct Case {
        const char* why;
        bool seen_from_the_old_cell;
        uint8_t interrupted;
    };
    const Case cases[] = {
        {"seen from both cells", true, 0},
        {"seen only from the new cell", false, 1},
    };
    // The mover sees 6 rings and steps one column east; a cell n columns east on its
    // row is window cell (20 + n, 20 + n). The first column beyond its sight:
    int beyond = 1;
    while (sight_ring_table[WINDOW_CENTRE + beyond][WINDOW_CENTRE + beyond] <= 6) ++beyond;
    for (const Case& c : cases) {
        F f;
        f.type(1).sight = 6;
        BattleUnit& mover = f.unit_at(50, 1);
        mover.sight = 6;
        const int from = mover.cell, to = from + 1;
        const int watched = from + (c.seen_from_the_old_cell ? beyond - 1 : beyond);
        f.unit(3, 2, watched % map_width, watched / map_width);
        los_scan_window(50, 6, +1, SCAN_SIGHT);
        mover.facing = FACING_E;
        run_step(50, from, to);
        EXPECT_EQ(move_interrupted, c.interrupted) << c.why;
    }
}

// After the step the other side's counters are those of the mover's sight from the
// new cell alone.
TEST(MoveStep, SightCountersFollowTheUnit) {
    F f;
    BattleUnit& mover = f.unit_at(50, 1);
    mover.sight = 5;
    const int from = mover.cell, to = from + 1;
    los_scan_window(50, 5, +1, SCAN_SIGHT);
    mover.facing = FACING_E;
    run_step(50, from, to);
    std::vector<uint8_t> after;
    for (int n = 0; n < map_width * map_height; ++n) after.push_back(map_cells[n].seen_enemy);

    F g;
    BattleUnit& placed = g.unit_at(50, 1);
    placed.sight = 5;
    g.move_unit(50, to);
    los_scan_window(50, 5, +1, SCAN_SIGHT);
    for (int n = 0; n < map_width * map_height; ++n)
        ASSERT_EQ(after[size_t(n)], map_cells[n].seen_enemy) << n;
}

// A step the view began and placed already (its state 4) is not placed again when
// it ends headless: the sight would be removed twice from the old cell.
TEST(MoveStep, AStepThatChangedCellsIsNotPlacedTwice) {
    F f;
    BattleUnit& mover = f.unit_at(50, 1);
    mover.sight = 5;
    const int from = mover.cell, to = from + 1;
    los_scan_window(50, 5, +1, SCAN_SIGHT);
    mover.facing = FACING_E;
    run_step(50, from, to);
    Snapshot placed;
    move_anim_state = MOVE_ARRIVE;
    EXPECT_EQ(move_step_headless(50, from, to, 0, 0, 0), MOVE_DONE);
    EXPECT_TRUE(Snapshot() == placed);
}

TEST(MoveStep, NextCellSetsTheTurretGoal) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    const int from = u.cell, to = from + 1, next = to + 1;
    u.facing = FACING_E;
    move_next_dir = 99;
    run_step(0, from, to, next);
    EXPECT_EQ(move_next_dir, uint32_t(FACING_E));
    EXPECT_EQ(move_turret_delay, 5u);
    move_next_dir = 99;
    run_step(0, to, next, 0);
    EXPECT_EQ(move_next_dir, 99u) << "the last step has no following cell";
}

int32_t g_view_calls;
int32_t view_step(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    ++g_view_calls;
    return MOVE_SLIDE;
}

TEST(MoveStep, RunTakesTheViewsStepWhenThereIsOne) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    u.facing = FACING_E;
    const int from = u.cell, to = from + 1;
    move_anim_state = MOVE_START;
    EXPECT_EQ(move_step_run(0, from, to, 0, 0, 0), MOVE_DONE) << "no view: headless";
    EXPECT_EQ(u.cell, to);
    g_view_calls = 0;
    battle_view.anim_step_move = view_step;
    move_anim_state = MOVE_START;
    EXPECT_EQ(move_step_run(0, to, to + 1, 0, 0, 0), MOVE_SLIDE);
    EXPECT_EQ(g_view_calls, 1);
    EXPECT_EQ(u.cell, to);
}

int32_t g_loads;
int32_t count_load(int32_t, int32_t animate) {
    EXPECT_EQ(animate, 0);
    ++g_loads;
    return 0;
}

TEST(MoveStep, ThePictureIsReloadedAtRestAfterTheTurnAndTheStep) {
    F f;
    BattleUnit& u = f.unit_at(0, 1);
    u.facing = FACING_N;
    battle_view.unitgfx_load = count_load;
    g_loads = 0;
    run_step(0, u.cell, u.cell + 1);
    EXPECT_EQ(g_loads, 2);
}

} // namespace
