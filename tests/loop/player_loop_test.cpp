// The player's passes: the key of a pass, the group keys and Esc, the overlays,
// turning with PgUp and PgDn, the scrolling and the leave question.
#include "battle/loop/deployment.h"
#include "battle/loop/frame_end.h"
#include "battle/loop/player_loop.h"
#include "battle/objectives.h"
#include "platform/screen.h"
#include "tests/loop/loop_fixture.h"

#include <cstring>
#include <initializer_list>

namespace {

// Runs whole player passes on a small prepared battle and checks what each one leaves in the
// global state. The constructor resets the loop and the key queue, selects a unit in slot 0 that
// may act, and rests the pointer away from the screen edges. A test then sets globals, calls
// pass_with, and reads the overlay, the selection, the view or the battle result. Those globals
// carry over from pass to pass inside a test, so the order of the calls matters and later checks
// build on earlier ones.
struct PassFixture : LoopFixture, ::testing::Test {
    int32_t redraw_request = 0, event_fired = 0;
    PassRequests requests{&redraw_request, &event_fired};

    PassFixture() {
        player_loop_reset();
        key_queue_clear();
        type(1);
        unit(0, 1, 10, 20).flags |= UNIT_MAY_ACT;
        select(0);
        // An objective still open: the other side has a unit left.
        unit(80, 1, 25, 50);
        // With unit 80 alive this objective stays open, so passes do not end in a win by
        // themselves. AWinAtThePassTopOutlivesALeaveYes empties that slot to get one.
        mission_objective_count = 1;
        mission_objectives[0] = MissionObjective{};
        mission_objectives[0].kind = OBJECTIVE_DESTROY_ALL_UNITS;
        screen_width = 640;
        screen_height = 480;
        cursor_size = {16, 16};
        // 300, 200 is clear of the scroll zones, which start at x 0 and 624 and y 0 and 476 here,
        // so a plain pass does not scroll and its redraw result comes from what the test did.
        pointer_x = 300;
        pointer_y = 200;
        pointer_cache_x = 300;
        pointer_cache_y = 200;
        // Countdowns above zero keep a started action from taking its first step during the few
        // passes of a test.
        slow_countdowns[1] = 5;
        slow_countdowns[3] = 5;
    }

    static void type_bytes(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) key_queue_push(b);
    }
    // Pushes the bytes and runs one pass. go_to_frame_end is cleared first so that a request left
    // by the previous pass does not leak into this one. Held keys live in key_state, not in the
    // queue, and stay down until the test clears them.
    bool pass_with(std::initializer_list<uint8_t> bytes) {
        type_bytes(bytes);
        go_to_frame_end = 0;
        return player_pass(nullptr, requests);
    }
};

TEST_F(PassFixture, KeyReadingJoinsPrefixesAndDropsTheRest) {
    struct Case {
        std::initializer_list<uint8_t> bytes;
        int32_t key;
    };
    // After a prefix of 0x00, 0xE0 or 0xF0 the second byte becomes the high byte and the prefix
    // the low one: 0xE0, 0x48 gives 0x48E0. Letters come back in upper case, so 'c' (0x63) gives
    // 0x43, and an empty queue gives 0. Of '1', '2' only the first is returned, and the other is
    // thrown away.
    const Case cases[] = {{{0x00, 0x3B}, 0x3B00}, {{0xE0, 0x48}, 0x48E0}, {{0xF0, 0x01}, 0x01F0},
                          {{'c'}, 0x43},          {{'z'}, 'Z'},           {{}, 0},
                          {{'1', '2'}, '1'}};
    for (const Case& c : cases) {
        type_bytes(c.bytes);
        EXPECT_EQ(player_read_key(), c.key);
        EXPECT_EQ(key_queue_count(), 0) << "keys typed during a long pass are lost";
    }
}

TEST_F(PassFixture, GroupKeysWaitForTheRunningAction) {
    battle_units[0].group = 3;
    // Both the action's state and busy mark a running move; both have to be cleared again before
    // the second '3' can choose the group.
    move_anim_state = 1;
    busy = 1;
    pass_with({'3'});
    EXPECT_EQ(selected_group, GROUP_NONE);
    move_anim_state = 0;
    busy = 0;
    EXPECT_TRUE(pass_with({'3'}));
    EXPECT_EQ(selected_group, 3);
    // Esc with a group chosen drops it and asks nothing.
    EXPECT_TRUE(pass_with({0x1B}));
    EXPECT_EQ(selected_group, GROUP_NONE);
    EXPECT_FALSE(called("question"));
}

// The overlay starts at 0 and one Space takes it to 2. Had both bytes acted, the second step would
// have left it at 1.
TEST_F(PassFixture, TwoKeysInOnePassActOnce) {
    pass_with({' ', ' '});
    EXPECT_EQ(view_overlay_mode, 2);
}

// Two values are at work: Space sets overlay_base_mode, and a held key or button changes only
// view_overlay_mode, which falls back to the base on the first pass after release.
TEST_F(PassFixture, SpaceCyclesTheOverlayAndHeldKeysShowTheirsForAWhile) {
    const uint8_t cycle[] = {2, 1, 0, 2};
    for (uint8_t mode : cycle) {
        EXPECT_TRUE(pass_with({' '}));
        EXPECT_EQ(view_overlay_mode, mode);
        EXPECT_EQ(overlay_base_mode, mode);
    }
    // The cycle above ended on base 2, so showing 1 is a visible change and needs a full redraw.
    key_state[0x1E] = KEY_HELD; // "A"
    EXPECT_TRUE(pass_with({}));
    EXPECT_EQ(view_overlay_mode, 1);
    EXPECT_EQ(redraw_kind, REDRAW_FULL);
    key_state[0x1E] = 0;
    EXPECT_TRUE(pass_with({}));
    EXPECT_EQ(view_overlay_mode, 2) << "back to the mode chosen with Space";
    key_state[0x32] = KEY_HELD; // "M" shows the movement marks, already the base
    // The mode asked for equals the one shown, so nothing changes and the pass reports no redraw.
    EXPECT_FALSE(pass_with({}));
    key_state[0x32] = 0;
    // Back to the attack marks as base, then the held right button over the map.
    EXPECT_TRUE(pass_with({' '}));
    ASSERT_EQ(overlay_base_mode, 1);
    // The base has to be 1 here: with base 2 the right button would show the same mode and the
    // test could not see its effect.
    pointer_buttons[1] = 1;
    EXPECT_TRUE(pass_with({}));
    EXPECT_EQ(view_overlay_mode, 2);
    pointer_buttons[1] = 0;
    EXPECT_TRUE(pass_with({}));
    EXPECT_EQ(view_overlay_mode, 1);
    selected_group = 2;
    key_state[0x1E] = KEY_HELD;
    EXPECT_FALSE(pass_with({})) << "no overlay keys with a group chosen";
    EXPECT_EQ(view_overlay_mode, 1);
    key_state[0x1E] = 0;
}

TEST_F(PassFixture, PageKeysTurnTheSelectedUnit) {
    struct Case {
        std::initializer_list<uint8_t> bytes;
        bool shift;
        int facing, turret;
    };
    // Facing 0 and turret 0 to start; PgUp one step clockwise, PgDn back, Shift the turret.
    const Case cases[] = {{{0x00, 0x49}, false, 1, 0},  {{0xE0, 0x49}, false, 2, 0},
                          {{0x00, 0x51}, false, 1, 0},  {{0xE0, 0x51}, false, 0, 0},
                          {{0x00, 0x51}, false, 15, 0}, {{0x00, 0x49}, true, 15, 1}};
    battle_units[0].facing = battle_units[0].turret_facing = 0;
    for (const Case& c : cases) {
        key_state[KEYN_LSHIFT] = c.shift ? KEY_HELD : 0;
        pass_with(c.bytes);
        EXPECT_EQ(battle_units[0].facing, c.facing);
        EXPECT_EQ(battle_units[0].turret_facing, c.turret);
        EXPECT_EQ(battle_units[0].ap, battle_units[0].ap_max) << "turning costs nothing";
    }
}

TEST_F(PassFixture, ScrollingAtEachEdgeStopsAtTheLimits) {
    // 30 x 60 map on a 640 x 480 screen.
    const int32_t max_col = map_width - int32_t(view_geometry.view_cols) - 1;
    const int32_t max_row = map_height - int32_t(view_geometry.view_rows) - 2;
    // The rows below start from column 2, row 4; if that were already at a limit, scrolling right
    // or down could not show a step.
    ASSERT_GT(max_col, 2);
    ASSERT_GT(max_row, 4);
    struct Case {
        int32_t px, py, col, row, key;
        uint8_t bits;
        int32_t col_after, row_after;
    };
    // A step is one column but two rows, so down takes row 4 to 6. The right zone starts at 640
    // less the cursor width of 16 and the bottom zone at 480 less 4; the last row stands one pixel
    // short of both and must not move. At a limit neither the origin nor the redraw bits change.
    const Case cases[] = {
        {0, 200, 2, 4, 0, REDRAW_SCROLL_LEFT, 1, 4},
        {300, 0, 2, 4, 0, REDRAW_SCROLL_UP, 2, 2},
        {640 - 16, 200, 2, 4, 0, REDRAW_SCROLL_RIGHT, 3, 4},
        {300, 480 - 4, 2, 4, 0, REDRAW_SCROLL_DOWN, 2, 6},
        {0, 0, 2, 4, 0, REDRAW_SCROLL_LEFT | REDRAW_SCROLL_UP, 1, 2},
        {300, 200, 2, 4, KEY_CODE_RIGHT | 0xE0, REDRAW_SCROLL_RIGHT, 3, 4},
        {300, 200, 2, 4, KEY_CODE_UP, REDRAW_SCROLL_UP, 2, 2},
        // Right read while the pointer stands at the left edge: no net move, a full redraw.
        {0, 200, 2, 4, KEY_CODE_RIGHT, REDRAW_SCROLL_LEFT | REDRAW_SCROLL_RIGHT, 2, 4},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {640 - 16, 480 - 4, max_col, max_row, 0, 0, max_col, max_row},
        {640 - 17, 480 - 5, 2, 4, 0, 0, 2, 4},
    };
    for (const Case& c : cases) {
        pointer_x = uint16_t(c.px);
        pointer_y = uint16_t(c.py);
        view_origin_col = c.col;
        view_origin_row = c.row;
        // Scrolling adds its bits to redraw_kind, so it is emptied to leave just those of this
        // call.
        redraw_kind = 0;
        EXPECT_EQ(player_scroll(c.key), c.bits != 0) << c.px << "," << c.py;
        EXPECT_EQ(redraw_kind, c.bits) << c.px << "," << c.py;
        EXPECT_EQ(view_origin_col, c.col_after) << c.px << "," << c.py;
        EXPECT_EQ(view_origin_row, c.row_after) << c.px << "," << c.py;
        ScrollCopy copy;
        // Opposite bits cancel out in the origin, leaving no shifted picture to copy, so the copy
        // is refused.
        if (c.bits == (REDRAW_SCROLL_LEFT | REDRAW_SCROLL_RIGHT)) {
            EXPECT_FALSE(frame_scroll_copy(c.bits, &copy)) << "a full redraw";
        }
    }
}

TEST_F(PassFixture, LeaveQuestionAnswers) {
    struct Case {
        bool tutorial, text;
        int32_t answer;
        uint8_t over;
        int32_t result;
        const char* name;
    };
    // Just a yes to a question that was really shown ends the battle. In the last row the text is
    // missing, so the prepared yes is never asked for and the battle goes on. In a tutorial
    // another text is used and the result stays LOST instead of becoming LEFT.
    const Case cases[] = {{false, true, 1, 1, BATTLE_RESULT_LEFT, "text MSG0018"},
                          {true, true, 1, 1, BATTLE_RESULT_LOST, "text MSG0024"},
                          {false, true, 0, 0, BATTLE_RESULT_LOST, "text MSG0018"},
                          {false, false, 1, 0, BATTLE_RESULT_LOST, "text MSG0018"}};
    for (const Case& c : cases) {
        battle_over = 0;
        battle_result = BATTLE_RESULT_LOST;
        battle_tutorial_active = c.tutorial;
        battle_tutorial_pending = 0;
        battle_tutorial_command = TutorialCommand{};
        std::strcpy(battle_tutorial_file, "NONE.DEF");
        text_present = c.text;
        question_answer = c.answer;
        // The call log is emptied for each row, or a text or question logged by an earlier row
        // would satisfy the checks.
        calls.clear();
        pass_with({0x1B});
        EXPECT_TRUE(called(c.name));
        EXPECT_EQ(called("question"), c.text);
        EXPECT_EQ(battle_over, c.over) << c.name << c.answer;
        EXPECT_EQ(battle_result, c.result) << c.name << c.answer;
    }
    battle_tutorial_active = 0;
}

// The yes is given once, in the first pass, and kept in leave_pending. The second pass finds the
// move still running and leaves it there; the third, with busy and move_anim_state both 0, carries
// it out without asking for another key.
TEST_F(PassFixture, LeaveDuringAnActionWaitsForItsEnd) {
    question_answer = 1;
    busy = 1;
    move_anim_state = 1;
    pass_with({0x1B});
    EXPECT_EQ(battle_over, 0);
    EXPECT_EQ(leave_pending, 1);
    pass_with({});
    EXPECT_EQ(battle_over, 0) << "the move still runs";
    busy = 0;
    move_anim_state = 0;
    EXPECT_TRUE(pass_with({}));
    EXPECT_EQ(battle_over, 1);
    EXPECT_EQ(battle_result, BATTLE_RESULT_LEFT);
}

TEST_F(PassFixture, AWinAtThePassTopOutlivesALeaveYes) {
    battle_units[80].slot_id = 0; // nothing of the other side left
    question_answer = 1;
    EXPECT_TRUE(pass_with({0x1B}));
    EXPECT_EQ(battle_result, BATTLE_RESULT_LEFT);
    // The order matters: the pass first writes LEFT for the yes, then the end of the frame
    // replaces it with WON.
    frame_end_run(nullptr);
    EXPECT_EQ(battle_over, 1);
    EXPECT_EQ(battle_result, BATTLE_RESULT_WON);
}

TEST_F(PassFixture, DeploymentClicksPlaceAndTakeBack) {
    uint16_t list[2] = {0, 1};
    army(0, 1, 0);
    army(1, 1, 1);
    // The fixture's unit is taken out of its slot and off its cell, so that slot 0 can be filled
    // from the army and the unit starts unplaced.
    battle_units[0] = BattleUnit{};
    at(10, 20).ground_unit = 0;
    battle_create_unit_from_army(0, 0, 1);
    deploy_set_army_list(list);
    deploy_unit_count = 2;
    battle_stage = STAGE_DEPLOYMENT;
    select(0);
    at(4, 10).cell_flags |= CELL_START_SQUARE;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(point_of(cell(4, 10), &x, &y));
    latch(left_click, uint16_t(x), uint16_t(y));
    EXPECT_TRUE(pass_with({}));
    EXPECT_EQ(units_placed, 1u);
    // A cell stores the slot number plus one, so slot 0 reads as 1 and 0 means an empty cell.
    EXPECT_EQ(at(4, 10).ground_unit, 1);
    latch(right_click, uint16_t(x), uint16_t(y));
    EXPECT_TRUE(pass_with({}));
    EXPECT_EQ(units_placed, 0u);
    EXPECT_EQ(at(4, 10).ground_unit, 0);
    // The list is a local array, so the setting goes back to null before the test returns.
    deploy_set_army_list(nullptr);
}

// A pending redraw request ends the pass before any key is read. It is used up, and it raises the
// waiting scroll redraw to a full one.
TEST_F(PassFixture, ATurnStartGoesStraightToTheFrameEnd) {
    redraw_request = 1;
    redraw_kind = REDRAW_SCROLL_LEFT;
    EXPECT_TRUE(pass_with({' '}));
    EXPECT_EQ(redraw_request, 0);
    EXPECT_EQ(redraw_kind, REDRAW_FULL);
    EXPECT_EQ(view_overlay_mode, 0) << "the key waits for a later pass";
}

// Hands that play headless runs are asked only while nothing runs; the key they
// give back is the pass's key.
TEST_F(PassFixture, HandsAreAskedWhileNothingRunsAndTheirKeyGoesOn) {
    // Static, so that the lambda can use them without a capture; they keep their values between
    // runs and are therefore set again.
    static int asked;
    static int32_t given;
    asked = 0;
    player_hands = [](int32_t key) {
        ++asked;
        given = key;
        return int32_t(KEY_CODE_ENTER);
    };
    battle_stage = STAGE_ORDERS;
    busy = 1;
    pass_with({'X'});
    EXPECT_EQ(asked, 0) << "not while an action runs";
    busy = 0;
    leave_player_loop = 0;
    EXPECT_TRUE(pass_with({'X'}));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(given, 'X');
    EXPECT_EQ(leave_player_loop, 1) << "their Enter ended the turn";
    // The hook is global and would otherwise be called by the passes of later tests.
    player_hands = nullptr;
    leave_player_loop = 0;
}

// A move or an attack started by a click sets busy only at its first step, which
// the action countdown may hold back for some passes. Hands asked in between would
// start a second action over the waiting one, whose unit would then take the other's
// steps; they wait, and the pass takes no key meanwhile (the queued Enter would end
// the turn).
TEST_F(PassFixture, HandsWaitWhileAStartedActionAwaitsItsFirstStep) {
    static int asked;
    asked = 0;
    player_hands = [](int32_t) {
        ++asked;
        // 0 is what player_read_key gives for an empty queue, so these hands press nothing.
        return int32_t(0);
    };
    battle_stage = STAGE_ORDERS;
    struct Case {
        const char* action;
        // Points at the global that holds the action's state, so one loop body can start and stop
        // each kind of action.
        uint32_t* state;
        uint32_t started;
    };
    const Case cases[] = {{"move", &move_anim_state, MOVE_START},
                          {"attack", &attack_phase, ATTACK_SET_UP},
                          {"portal move", &portal_move_state, 1}};
    for (const Case& c : cases) {
        asked = 0;
        // busy stays 0 on purpose: the state variable alone has to hold back the hands and the
        // key.
        busy = 0;
        leave_player_loop = 0;
        slow_countdowns[1] = 5; // the first step is passes away
        *c.state = c.started;
        pass_with({KEY_CODE_ENTER});
        EXPECT_EQ(asked, 0) << c.action;
        EXPECT_EQ(leave_player_loop, 0) << c.action << ": the queued Enter ended the turn";
        EXPECT_EQ(*c.state, c.started) << c.action << " still waits";
        *c.state = 0;
        pass_with({});
        EXPECT_EQ(asked, 1) << c.action << ": asked again once nothing waits";
    }
    player_hands = nullptr;
}

} // namespace
