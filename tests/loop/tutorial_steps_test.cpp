// The tutorial's steps: reading them in order, when each kind is met, and what a
// waiting step lets through.
#include "battle/loop/tutorial_steps.h"
#include "tests/loop/loop_fixture.h"
#include "tests/support/script_fixture.h"

#include <cstring>

namespace {

// The tutorial's state is global and outlives a fixture, so each test starts from step 0 with
// nothing pending, and the destructor switches the tutorial off again for whatever runs next.
struct TutorialFixture : LoopFixture, ::testing::Test {
    TutorialFixture() {
        battle_tutorial_active = 1;
        battle_tutorial_step = 0;
        battle_tutorial_pending = 0;
        tutorial_steps_reset();
    }
    ~TutorialFixture() { battle_tutorial_active = 0; }

    // Puts a command in place as if it had just been read, so a test of a wait needs no script.
    // The step is set to 5, so a met step shows as 6 with pending 0. The keys are counted by
    // strlen, so a list cannot hold a zero byte.
    static void waiting(int32_t kind, int32_t square = 0, const char* keys = "") {
        TutorialCommand& t = battle_tutorial_command;
        t = TutorialCommand{};
        t.kind = kind;
        t.square = square;
        t.key_count = int32_t(std::strlen(keys));
        std::memcpy(t.keys, keys, std::strlen(keys));
        battle_tutorial_step = 5;
        battle_tutorial_pending = 1;
    }
};

TEST_F(TutorialFixture, StepsAreReadInOrderAndEachKindActsAsItIsRead) {
    tvtest::ScriptWorld w;
    // The sections go from 1 to 3. The gap at 2 is what the third read below runs into.
    w.common["TUT09.DEF"] = tvtest::lines({"TutCommand(0) {", "CenterOnSquare(305)", "}", "TutCommand(1) {",
                                           "EventText(T1)", "}", "TutCommand(3) {", "EventText(T3)",
                                           "SeeSquare(302)", "}", "TutCommand(4) {", "TutorialEnd", "}"});
    w.start();
    map(30, 60);
    std::strcpy(battle_tutorial_file, "TUT09.DEF");

    // CenterOnSquare: the view moves at once and the pass ends; the next step follows.
    EXPECT_TRUE(tutorial_read_step());
    EXPECT_EQ(battle_tutorial_step, 1u);
    EXPECT_EQ(battle_tutorial_pending, 0u);
    EXPECT_EQ(redraw_kind, REDRAW_FULL);
    // Square 305 on the 30-wide map is column 5, row 10. The sum is tested, so a view that moved
    // along either axis is enough.
    EXPECT_GT(view_origin_col + view_origin_row, 0);
    // EventText: over as its text is shown.
    EXPECT_TRUE(tutorial_read_step());
    EXPECT_EQ(battle_tutorial_step, 2u);
    EXPECT_TRUE(called("text T1"));
    EXPECT_TRUE(called("notice"));
    // A missing section is passed over, one per pass.
    EXPECT_FALSE(tutorial_read_step());
    EXPECT_EQ(battle_tutorial_step, 3u);
    // A step with a text and a wait: the text shows, the step waits.
    calls.clear();
    EXPECT_TRUE(tutorial_read_step());
    EXPECT_TRUE(called("text T3"));
    EXPECT_EQ(battle_tutorial_pending, 1u);
    EXPECT_FALSE(tutorial_read_step()) << "a waiting step is not replaced";
    // The square is already seen before the first pass, so only the running move can hold the step
    // back there. Once move_anim_state is 0 again, the same square meets it.
    at(2, 10).seen_player = 1; // cell 302 on a 30-wide map
    int32_t key = 0;
    move_anim_state = 1;
    tutorial_pass_tests(&key);
    EXPECT_EQ(battle_tutorial_pending, 1u) << "not while a move runs";
    move_anim_state = 0;
    tutorial_pass_tests(&key);
    EXPECT_EQ(battle_tutorial_step, 4u);
    EXPECT_EQ(battle_tutorial_pending, 0u);
    // TutorialEnd wins the battle in the pass that reads it.
    tutorial_read_step();
    EXPECT_EQ(battle_over, 1);
    EXPECT_EQ(battle_result, BATTLE_RESULT_WON);
}

TEST_F(TutorialFixture, NoStepIsReadOutsideTheOrdersOrDuringAMove) {
    std::strcpy(battle_tutorial_file, "NONE.DEF");
    battle_stage = STAGE_DEPLOYMENT;
    EXPECT_FALSE(tutorial_read_step());
    battle_stage = STAGE_CHOOSER;
    EXPECT_FALSE(tutorial_read_step());
    battle_stage = STAGE_ORDERS;
    move_anim_state = 1;
    EXPECT_FALSE(tutorial_read_step());
    // The step number is the telling check: a missing section also returns false, but it moves the
    // number on, so 0 shows that no read was tried.
    EXPECT_EQ(battle_tutorial_step, 0u);
}

TEST_F(TutorialFixture, WaitForInputTakesAListedKeyAnyCaseAndKeepsEsc) {
    // Two entries: the letter a and the byte 2, which lists the left button, as the mouse test
    // below shows. Neither may let another key through.
    waiting(TUTORIAL_WAIT_FOR_INPUT, 0, "a\2");
    struct Case {
        int32_t key, left;
        bool met;
    };
    // Each case gives the key handed in, the key left for the loop and whether the step is met. An
    // unlisted key is cleared to 0, 0x1B (Esc) stays without meeting the step, and 'A' matches the
    // listed 'a' and is passed on.
    const Case cases[] = {{'B', 0, false}, {0x1B, 0x1B, false}, {0x3C00, 0, false}, {'A', 'A', true}};
    for (const Case& c : cases) {
        // Set again for each case, so that a step met by one case cannot decide the next.
        battle_tutorial_pending = 1;
        battle_tutorial_step = 5;
        int32_t key = c.key;
        tutorial_pass_tests(&key);
        EXPECT_EQ(key, c.left) << c.key;
        EXPECT_EQ(battle_tutorial_pending == 0, c.met) << c.key;
    }
    // Once met, the same key is no longer the step's: it is not counted again.
    int32_t key = 'A';
    tutorial_pass_tests(&key);
    EXPECT_EQ(battle_tutorial_step, 6u);
    EXPECT_EQ(key, 'A');
}

TEST_F(TutorialFixture, WaitForInputFiltersTheMouseButtons) {
    waiting(TUTORIAL_WAIT_FOR_INPUT, 0, "\2");
    // A refused click must leave the step waiting; a click that passes also meets it. The byte 2
    // lists the left button and the byte 1 the right.
    EXPECT_FALSE(tutorial_right_click_passes()) << "the right button is not listed";
    EXPECT_EQ(battle_tutorial_pending, 1u);
    EXPECT_TRUE(tutorial_left_click_passes(100, 100));
    EXPECT_EQ(battle_tutorial_pending, 0u);
    waiting(TUTORIAL_WAIT_FOR_INPUT, 0, "\1");
    EXPECT_FALSE(tutorial_left_click_passes(100, 100));
    EXPECT_TRUE(tutorial_right_click_passes());
    EXPECT_EQ(battle_tutorial_step, 6u);
}

TEST_F(TutorialFixture, LeftClickOnSquareDropsClicksOnOtherCells) {
    const int32_t target = cell(6, 12), other = cell(8, 12);
    waiting(TUTORIAL_LCLICK_ON_SQUARE, target);
    int32_t x = 0, y = 0;
    // Stops here if the cell has no point on the screen: x and y would still be 0 and the click
    // would test some other place.
    ASSERT_TRUE(point_of(other, &x, &y));
    EXPECT_FALSE(tutorial_left_click_passes(x, y));
    EXPECT_EQ(battle_tutorial_pending, 1u);
    // This kind filters left clicks only, and a right click must not meet it either, or the click
    // on the target below would have nothing left to meet.
    EXPECT_TRUE(tutorial_right_click_passes()) << "other clicks are not the step's";
    ASSERT_TRUE(point_of(target, &x, &y));
    EXPECT_TRUE(tutorial_left_click_passes(x, y));
    EXPECT_EQ(battle_tutorial_pending, 0u);
}

TEST_F(TutorialFixture, ObjectStepWaitsForTheAttackToEnd) {
    const int32_t c = cell(3, 4);
    // Two conditions hold this step: strength left in the object, then an attack still running.
    // With strength 0 and attack_phase 3 it goes on waiting; only with both at 0 does the step go
    // from 5 to 6.
    map_cells[c].object_strength = 5;
    waiting(TUTORIAL_WAIT_OBJ_DEST, c);
    int32_t key = 0;
    tutorial_pass_tests(&key);
    EXPECT_EQ(battle_tutorial_pending, 1u);
    map_cells[c].object_strength = 0;
    attack_phase = 3;
    tutorial_pass_tests(&key);
    EXPECT_EQ(battle_tutorial_pending, 1u);
    attack_phase = 0;
    tutorial_pass_tests(&key);
    EXPECT_EQ(battle_tutorial_pending, 0u);
    EXPECT_EQ(battle_tutorial_step, 6u);
}

TEST_F(TutorialFixture, SquaresOffTheMapAreNeverMetNorRead) {
    for (int32_t kind : {TUTORIAL_WAIT_OBJ_DEST, TUTORIAL_SEE_SQUARE}) {
        // Square 20000 lies beyond the map's cells. A step that names it stays pending however
        // many passes run, since there is no cell whose strength or seen flag could meet it.
        waiting(kind, 20000);
        int32_t key = 0;
        for (int pass = 0; pass < 3; ++pass) tutorial_pass_tests(&key);
        EXPECT_EQ(battle_tutorial_pending, 1u) << kind;
        EXPECT_EQ(battle_tutorial_step, 5u) << kind;
    }
    waiting(TUTORIAL_LCLICK_ON_SQUARE, 20000);
    EXPECT_FALSE(tutorial_left_click_passes(100, 100));
}

TEST_F(TutorialFixture, F1ShowsTheStepsTextAgain) {
    waiting(TUTORIAL_WAIT_FOR_INPUT, 0, "X");
    std::strcpy(battle_tutorial_command.text, "T7");
    // The listed key is X, so F1 (0x3B00) does not meet the step. It is used up by showing the
    // text again: the key becomes 0, the call returns true and the cached pointer position is
    // reset.
    int32_t key = 0x3B00;
    EXPECT_TRUE(tutorial_pass_tests(&key));
    EXPECT_TRUE(called("text T7"));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(pointer_cache_x, POINTER_CACHE_RESET);
}

} // namespace
