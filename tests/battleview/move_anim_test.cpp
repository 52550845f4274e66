// The move animation over the real renderer: the worked step east frame by frame,
// the Fast speed, the diagonal's rounding, the turret's turn during the slide, the
// unseen mover, the refused step, and the records it leaves against the headless
// step's.
#include "battle/grid.h"
#include "battle/move_core.h"
#include "battle/move_step.h"
#include "battle/sight.h"
#include "battleview/connect.h"
#include "battleview/move_anim.h"
#include "tests/battleview/render_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using rtest::RenderWorld;

struct Frame {
    uint32_t state;
    int32_t offset;
    int32_t cell;
};

// A step as the battle loop drives it: state 1, then one call a frame until 0.
std::vector<Frame> run_step(int unit, int from, int to, int next = 0) {
    std::vector<Frame> frames;
    move_anim_state = MOVE_START;
    do {
        move_anim_state = uint32_t(anim_step_move(unit, from, to, next, 0, 0));
        frames.push_back({move_anim_state, battle_units[unit].drawn_offset, battle_units[unit].cell});
    } while (move_anim_state != MOVE_DONE && frames.size() < 200);
    return frames;
}

// A 20 x 60 flat map drawn at 640 x 480 from origin (0, 0); the mover stands on
// (5, 20) facing east, in view, at the Normal speed with the slide shown.
struct MoveWorld : RenderWorld {
    MoveWorld() {
        place(0, 5, 20, rtest::rect(30, -40, 20, 40, 77));
        battle_units[0].facing = FACING_E;
        battle_units[0].turret_facing = FACING_E;
        battle_units[0].sight = 3;
        view_redraw_full(0, 0);
        movement_type_current = 0;
        move_anim_skip = 2;
    }
    int from() const { return index(5, 20); }
};

TEST(MoveAnimation, AStepEastFrameByFrame) {
    MoveWorld w;
    ASSERT_TRUE(battle_units[0].flags & UNIT_IN_VIEW);
    const std::vector<Frame> f = run_step(0, w.from(), w.from() + 1);
    ASSERT_EQ(f.size(), 40u);
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(f[size_t(k - 1)].state, MOVE_SLIDE) << k;
        EXPECT_EQ(f[size_t(k - 1)].offset, 2 * k) << "toward the border, call " << k;
        EXPECT_EQ(f[size_t(k - 1)].cell, w.from()) << k;
    }
    for (int k = 21; k <= 39; ++k) {
        EXPECT_EQ(f[size_t(k - 1)].state, MOVE_ARRIVE) << k;
        EXPECT_EQ(f[size_t(k - 1)].offset, -38 + 2 * (k - 21)) << "from the new anchor, call " << k;
        EXPECT_EQ(f[size_t(k - 1)].cell, w.from() + 1) << k;
    }
    EXPECT_EQ(f[39].state, MOVE_DONE);
    EXPECT_EQ(f[39].offset, 0) << "at the new anchor";
    EXPECT_EQ(move_frames_total, 39u);
    EXPECT_EQ(move_frames_done, 41u) << "the border's call counts both halves: past the estimate";
    EXPECT_EQ(w.cell(5, 20).ground_unit, 0);
    EXPECT_EQ(w.cell(6, 20).ground_unit, 1);
    EXPECT_EQ(battle_units[0].cell_address, w.cell(6, 20).view_offset);
}

TEST(MoveAnimation, FastHalvesTheFrames) {
    MoveWorld w;
    movement_type_current = 1;
    const std::vector<Frame> f = run_step(0, w.from(), w.from() + 1);
    ASSERT_EQ(f.size(), 20u);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(f[size_t(k - 1)].offset, 4 * k) << k;
    for (int k = 11; k <= 19; ++k) EXPECT_EQ(f[size_t(k - 1)].offset, -36 + 4 * (k - 11)) << k;
    EXPECT_EQ(f[19].offset, 0);
    EXPECT_EQ(move_frames_total, 19u) << "(40 + 1) div 4 - 1 + (40 + 1) div 4";
}

TEST(MoveAnimation, TheMinorOffsetIsTheCeilingOfTheExactProduct) {
    struct Case {
        int32_t m, minor, major, want;
    };
    // The ratio in single precision: 0.3f is a little above 0.3, so 10 x it is above 3.
    const Case cases[] = {
        {10, 3, 10, 4}, {10, -3, 10, -3}, {2, -11, 19, -1}, {10, -11, 19, -5}, {-4, 12, -24, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(move_slide_minor(c.m, c.minor, c.major), c.want) << c.m << " " << c.minor;
}

// North-east from (5, 20): the anchors (440, 528) and (480, 504), the entry point of
// travel NE (-21, 13): the slide (19, -11), along x with y the rounded-up product.
TEST(MoveAnimation, ADiagonalFollowsItsLine) {
    MoveWorld w;
    battle_units[0].facing = FACING_NE;
    const int to = w.index(6, 19);
    const std::vector<Frame> f = run_step(0, w.from(), to);
    const int32_t pitch = int32_t(view_geometry.view_pitch);
    const float ratio = float(-11) / float(19);
    for (int k = 1; k <= 9; ++k) {
        const int32_t y = int32_t(std::ceil(double(2 * k) * double(ratio)));
        EXPECT_EQ(f[size_t(k - 1)].offset, y * pitch + 2 * k) << k;
    }
    EXPECT_EQ(f[9].state, MOVE_ARRIVE) << "2 x 10 > 19: the border is passed";
    EXPECT_EQ(f.back().state, MOVE_DONE);
    EXPECT_EQ(battle_units[0].cell, to);
}

TEST(MoveAnimation, TheTurretTurnsTowardTheNextStepEverySixthFrame) {
    for (bool last : {false, true}) {
        MoveWorld w;
        unit_types[0].class_bits = MOVE_CLASS_TWO_PART;
        battle_units[0].type = 0;
        const int to = w.from() + 1, next = last ? 0 : w.index(6, 22); // then south
        move_anim_state = MOVE_START;
        std::vector<int> turret;
        do {
            move_anim_state = uint32_t(anim_step_move(0, w.from(), to, next, 0, 0));
            turret.push_back(battle_units[0].turret_facing);
        } while (move_anim_state != MOVE_DONE);
        // One turret step every sixth slide frame; the call that passes the border runs
        // the turret of both halves.
        for (size_t k = 0; k < turret.size(); ++k) {
            const int call = int(k + 1), frames = call + (call >= 21 ? 1 : 0);
            const int steps = last ? 0 : frames / 6;
            EXPECT_EQ(turret[k], FACING_E + std::min(steps, FACING_S - FACING_E))
                << last << " frame " << k + 1;
        }
        EXPECT_EQ(battle_units[0].facing, FACING_E);
    }
}

TEST(MoveAnimation, TurningTakesOneFacingStepAFrame) {
    MoveWorld w;
    battle_units[0].facing = FACING_N; // east is 4 steps away
    const std::vector<Frame> f = run_step(0, w.from(), w.from() + 1);
    ASSERT_GT(f.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f[size_t(k)].state, MOVE_TURN) << k;
    EXPECT_EQ(f[4].state, MOVE_SLIDE) << "the turn is found complete in the next call, which slides";
    EXPECT_EQ(f.size(), 4u + 40u);
}

TEST(MoveAnimation, AnUnseenMoverStepsInOneCallOrTwo) {
    struct Case {
        uint8_t facing;
        size_t calls;
    };
    for (const Case c : {Case{FACING_E, 1}, Case{FACING_W, 2}}) {
        MoveWorld w;
        BattleUnit& e = w.place(60, 8, 24, rtest::rect(30, -40, 20, 40, 78));
        e.facing = c.facing;
        e.flags &= ~UNIT_VISIBLE;
        move_anim_skip = 2;
        const std::vector<Frame> f = run_step(60, w.index(8, 24), w.index(9, 24));
        EXPECT_EQ(f.size(), c.calls);
        EXPECT_EQ(e.facing, FACING_E);
        EXPECT_EQ(e.cell, w.index(9, 24));
        EXPECT_EQ(move_anim_skip, 2u) << "the side's setting is put back";
    }
}

TEST(MoveAnimation, ARefusedStepChangesNothing) {
    MoveWorld w;
    w.place(1, 6, 20, rtest::rect(30, -40, 20, 40, 79));
    battle_units[0].facing = FACING_N;
    const std::vector<uint8_t> view = w.buffer();
    const BattleUnit before = battle_units[0];
    const std::vector<Frame> f = run_step(0, w.from(), w.from() + 1);
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].state, MOVE_DONE);
    EXPECT_EQ(move_interrupted, 1);
    EXPECT_EQ(std::memcmp(&before, &battle_units[0], sizeof before), 0);
    EXPECT_TRUE(w.buffer() == view) << "nothing drawn";
}

// The records either step leaves, the view's fields aside: the addresses and rows
// of the picture, the height line, the saves, the marks of the renderer, the cells'
// recorded tile addresses.
void clear_view_fields() {
    for (BattleUnit& u : battle_units) {
        u.drawn_address = 0, u.drawn_rows = 0, u.picture_address = 0, u.cell_address = 0;
        u.height_line_rows = 0, u.height_line_address = 0;
        u.picture_state[0] = u.picture_state[1] = 0;
        u.flags &= ~(UNIT_DRAWN | UNIT_REDRAW | UNIT_IN_VIEW | UNIT_MOVE_MARKS);
        std::memset(&u.bg_saved, 0, sizeof u - offsetof(BattleUnit, bg_saved));
    }
    for (MapCell& c : map_cells) c.view_offset = 0;
}

TEST(MoveAnimation, TheHeadlessStepLeavesTheSameRecords) {
    struct Case {
        const char* why;
        uint8_t facing;
        int to_col, to_row;
        uint8_t unit_class;
    };
    // A turning unit with a turret: the animation turns the turret with the body (a
    // one-part unit's second facing is left where it was, the headless step sets it).
    const Case cases[] = {{"east", FACING_E, 6, 20, 0},
                          {"a turn to the north-west", FACING_S, 5, 19, MOVE_CLASS_TWO_PART}};
    for (const Case& c : cases) {
        std::vector<uint8_t> units[2], cells[2];
        for (int headless = 0; headless < 2; ++headless) {
            MoveWorld w;
            w.place(55, 7, 22, rtest::rect(30, -40, 20, 40, 78)).sight = 4;
            battle_units[0].facing = battle_units[0].turret_facing = c.facing;
            unit_types[0].class_bits = c.unit_class;
            los_scan_window(0, 3, +1, 1);
            los_scan_window(55, 4, +1, 1);
            move_anim_state = MOVE_START;
            int calls = 0;
            do {
                move_anim_state =
                    headless ? move_step_headless(0, w.from(), w.index(c.to_col, c.to_row), 0, 0, 0)
                             : uint32_t(anim_step_move(0, w.from(), w.index(c.to_col, c.to_row), 0, 0, 0));
            } while (move_anim_state != MOVE_DONE && ++calls < 200);
            clear_view_fields();
            units[headless].assign(reinterpret_cast<uint8_t*>(battle_units),
                                   reinterpret_cast<uint8_t*>(battle_units + BATTLE_UNIT_SLOTS));
            cells[headless].assign(reinterpret_cast<uint8_t*>(map_cells),
                                   reinterpret_cast<uint8_t*>(map_cells + map_width * map_height));
        }
        for (size_t i = 0; i < units[0].size(); ++i)
            if (units[0][i] != units[1][i]) {
                ADD_FAILURE() << c.why << ": unit " << i / sizeof(BattleUnit) << " byte "
                              << i % sizeof(BattleUnit) << ": " << int(units[0][i]) << " against "
                              << int(units[1][i]);
                break;
            }
        EXPECT_TRUE(cells[0] == cells[1]) << c.why;
    }
}

TEST(MoveAnimation, ViewFillsTheBattlesMoveStep) {
    MoveWorld w;
    battleview_connect();
    move_anim_state = MOVE_START;
    EXPECT_EQ(move_step_run(0, w.from(), w.from() + 1, 0, 0, 0), MOVE_SLIDE) << "the view's animation";
    battle_view = battle_view_defaults();
}

} // namespace
