// Leaving the battle while a unit moves: the move stops at its next cell, pays
// what it walked and ends before the battle does, so the stored battle holds no
// half-done move.
#include "battle/loop/player_loop.h"
#include "battle/objectives.h"
#include "tests/loop/action_world.h"
#include "tests/loop/loop_fixture.h"

namespace {

TEST(LeaveDuringMove, TheMoveEndsAtItsNextCellBeforeTheBattleIsLeft) {
    ActionWorld w;
    w.f.type(1).ap_max = 40;
    BattleUnit& u = w.unit(0, 1, 4, 10);
    u.facing = u.turret_facing = FACING_N;
    w.unit(80, 1, 25, 38); // the other side is not beaten
    mission_objective_count = 1;
    mission_objectives[0] = MissionObjective{};
    mission_objectives[0].kind = OBJECTIVE_DESTROY_ALL_UNITS;
    ASSERT_EQ(w.start_move(0, 4, 20), 5);
    loop_services = LoopFixture::fakes();
    LoopFixture::question_answer = 1;
    LoopFixture::text_present = true;
    player_loop_reset();
    key_queue_clear();
    int32_t redraw = 0, fired = 0;
    const PassRequests requests{&redraw, &fired};

    int passes = 0;
    // The first step turns first: Esc arrives while the unit turns.
    slow_countdowns[1] = 0;
    player_pass(nullptr, requests);
    ASSERT_EQ(move_anim_state, uint32_t{MOVE_TURN});
    key_queue_push(0x1B);
    key_set_pressed(KEYN_ESC); // the key's pressed latch, as the keyboard sets it
    while (!battle_over && passes < 400) {
        slow_countdowns[1] = 0;
        go_to_frame_end = 0;
        const bool moving = ActionWorld::running();
        player_pass(nullptr, requests);
        if (battle_over) {
            EXPECT_FALSE(moving) << "the battle ends in a pass that starts with no move running";
        }
        ++passes;
    }
    loop_services = loop_services_defaults();
    ASSERT_EQ(battle_over, 1);
    EXPECT_EQ(battle_result, BATTLE_RESULT_LEFT);
    EXPECT_EQ(+u.cell, path_cells[1]);
    EXPECT_EQ(u.ap, 40 - path_costs[1]);
    EXPECT_FALSE(u.flags & UNIT_ANIMATED);
    EXPECT_FALSE(ActionWorld::running());
}

} // namespace
