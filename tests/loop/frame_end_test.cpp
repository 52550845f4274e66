// The frame end: the view buffer moved for a scroll, the selection kept on a unit
// that may act, the seen unit types marked, and a win found at the top of a pass kept.
#include "battle/loop/frame_end.h"
#include "battle/loop/player_loop.h"
#include "battle/objectives.h"
#include "battleview/view_scroll.h"
#include "campaign/state/records.h"
#include "tests/loop/loop_fixture.h"

#include <cstring>
#include <vector>

namespace {

// Checks what the end of a frame does on a flat battle. The scroll test asks frame_scroll_copy for
// a move within the one view buffer and carries it out on a known pattern. The other tests set up
// units, a selection and a phase, call frame_end_run and read the globals it leaves: the selected
// unit, the end of the battle or of the player's loop, and the marks for seen unit types.
struct FrameFixture : LoopFixture, ::testing::Test {
    FrameFixture() { view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE); }
};

TEST_F(FrameFixture, ScrollCopiesMoveTheBufferByTheirShift) {
    const ViewGeometry& g = view_geometry;
    const int64_t p = g.view_pitch, L = g.view_scroll_length, S = g.view_scroll_length_short;
    ASSERT_EQ(L - S, 48 * p);
    struct Case {
        uint8_t kind;
        int64_t shift, count;
        bool forward;
        int64_t at;
    };
    // The kind is a set of bits: 1 shifts by -80 bytes, 2 by 80, 4 by -48 rows and 8 by 48 rows; a
    // diagonal adds its two, so 6 gives 80 - 48 * p. Negative shifts copy forward and positive
    // ones backward, since the ranges overlap and a source byte must be read before it is
    // overwritten.
    const Case cases[] = {
        {1, -80, L, true, 0},
        {2, 80, L - 80, false, L},
        {4, -48 * p, S, true, 0},
        {8, 48 * p, S, false, L},
        {5, -80 - 48 * p, S - 80, true, 0},
        {6, 80 - 48 * p, S, true, 80},
        {9, 48 * p - 80, S, false, L - 80},
        {10, 48 * p + 80, S - 80, false, L},
    };
    std::vector<uint8_t> before(work_buffer, work_buffer + g.view_buffer_end);
    // i * 7 alone repeats every 256 bytes and would hide a shift by a multiple of that; i / 251
    // breaks the repeat.
    for (uint32_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 7 + i / 251);
    for (const Case& c : cases) {
        ScrollCopy copy{};
        ASSERT_TRUE(frame_scroll_copy(c.kind, &copy)) << +c.kind;
        EXPECT_EQ(copy.shift, c.shift) << +c.kind;
        EXPECT_EQ(copy.count, c.count) << +c.kind;
        EXPECT_EQ(copy.forward != 0, c.forward) << +c.kind;
        EXPECT_EQ(copy.at, c.at) << +c.kind;
        // The destination range and its source lie inside the buffer.
        const int64_t first = c.forward ? c.at : c.at - c.count + 1;
        // A backward copy gives its last destination byte in at: kind 2 has at L and count L - 80,
        // so it fills 81 to L from 1 to L - 80.
        const int64_t last = first + c.count - 1;
        EXPECT_GE(first - c.shift, 0) << "reads below the buffer, kind " << +c.kind;
        EXPECT_LT(last, int64_t(g.view_buffer_end)) << +c.kind;
        EXPECT_LT(last - c.shift, int64_t(g.view_buffer_end)) << +c.kind;
        // The move itself: every destination byte holds its source byte from before.
        std::memcpy(work_buffer, before.data(), before.size());
        if (copy.forward)
            render_copy_forward(work_buffer + copy.at, work_buffer + copy.at - copy.shift, copy.count);
        else
            render_copy_backward(work_buffer + copy.at, work_buffer + copy.at - copy.shift, copy.count);
        int wrong = 0;
        for (int64_t d = first; d <= last; ++d) wrong += work_buffer[d] != before[d - c.shift];
        EXPECT_EQ(wrong, 0) << +c.kind;
        EXPECT_EQ(std::memcmp(work_buffer + last + 1, before.data() + last + 1, before.size() - last - 1), 0)
            << "bytes past the move keep what they held, kind " << +c.kind;
    }
    ScrollCopy copy{};
    // No direction, or two opposite ones together (1 with 2, 4 with 8), gives no copy.
    for (uint8_t kind : {0, 3, 7, 12, 15}) EXPECT_FALSE(frame_scroll_copy(kind, &copy)) << +kind;
}

TEST_F(FrameFixture, SelectionFallsToTheNextUnitThatMayAct) {
    type(1);
    unit(3, 1, 5, 10).flags |= UNIT_MAY_ACT;
    unit(7, 1, 6, 10); // in use, may not act
    unit(49, 1, 7, 10).flags |= UNIT_MAY_ACT;
    struct Case {
        int32_t selected, expected;
    };
    // A free slot, none, and slots past the player's side all count as not in use.
    const Case cases[] = {{4, 49}, {NO_UNIT, 3}, {50, 3}, {99, 3}, {3, 3}};
    // From slot 4 the search goes upwards, passes 7 and stops at 49; without a usable starting
    // slot it finds the lowest, 3.
    for (const Case& c : cases) {
        select(c.selected);
        battle_over = 0;
        frame_end_run(nullptr);
        EXPECT_EQ(selected_unit, c.expected) << c.selected;
        EXPECT_EQ(battle_over, 0) << c.selected;
    }
}

TEST_F(FrameFixture, NoUnitThatMayActEndsReactionFireOrLosesOnlyWithNoneLeft) {
    type(1);
    unit(8, 1, 5, 10); // in use, its shot spent
    // In phase 1 one unit in use is enough to avoid defeat, and slot 8 is selected though it may
    // not act. Once that slot is free, the same call in phase 0 loses the battle.
    battle_phase = 1;
    select(2);
    frame_end_run(nullptr);
    EXPECT_EQ(battle_over, 0);
    EXPECT_EQ(battle_phase, 4u);
    EXPECT_EQ(leave_player_loop, 1);
    EXPECT_EQ(selected_unit, 8);

    battle_units[8].slot_id = 0;
    leave_player_loop = 0;
    battle_phase = 0;
    frame_end_run(nullptr);
    EXPECT_EQ(battle_over, 1);
    EXPECT_EQ(battle_result, BATTLE_RESULT_LOST);
}

TEST_F(FrameFixture, EveryFrameEndMarksTheTypesThePlayerHasSeen) {
    type(12);
    type(80);
    type(40);
    unit(0, 12, 5, 10).flags |= UNIT_MAY_ACT;
    unit(50, 80, 6, 10).flags |= UNIT_VISIBLE;
    unit(51, 40, 7, 10); // not seen
    select(0);
    std::memset(unit_type_availability, 0, sizeof unit_type_availability);
    frame_end_run(nullptr);
    EXPECT_EQ(unit_type_availability[12], 3) << "the player's own type: seen and the campaign's";
    EXPECT_EQ(unit_type_availability[80], 3) << "a seen enemy type above 73";
    EXPECT_EQ(unit_type_availability[40], 0) << "an enemy not seen";
}

TEST_F(FrameFixture, DeploymentKeepsItsUnitOffTheMap) {
    // No unit is on the map, which would lose the battle in the orders stage; here the selection
    // must survive.
    battle_stage = STAGE_DEPLOYMENT;
    select(0);
    frame_end_run(nullptr);
    EXPECT_EQ(selected_unit, 0);
    EXPECT_EQ(battle_over, 0);
}

} // namespace
