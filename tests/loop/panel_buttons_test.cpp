// The bar's buttons: their set-up for the selected unit, pressing, and the actions.
#include "tests/loop/loop_fixture.h"

#include "battle/loop/battle_run.h"
#include "platform/font.h"
#include "platform/ui_help.h"
#include "tests/support/ui_fixture.h"

namespace {

// Starts from one selected unit of the player, unit 0 of type 1 at column 3, row 6. Tests change
// the globals after that and call panel_buttons_refresh where the buttons must follow.
struct PanelFixture : LoopFixture {
    PanelFixture() {
        type(1);
        unit(0, 1, 3, 6);
        select(0);
    }
    // Presses a record with the mouse button and runs its action as the next pass does.
    static bool press_and_run(int32_t record, int32_t mouse = MOUSE_LEFT) {
        // The point lies 5 pixels in from the record's corner, because its edge does not take a
        // press. A refused press returns false and runs nothing.
        const ButtonRecord& b = panel_buttons[record];
        uint16_t x, y;
        bar_point(b.x + 5, b.y + 5, &x, &y);
        if (!panel_press_at(x, y, mouse)) return false;
        panel_run_pressed();
        return true;
    }
    static uint16_t label(int32_t record) { return panel_buttons[record].label; }
    // Buttons carry a flag for being disabled, so one with no flags at all is enabled.
    static bool enabled(int32_t record) { return !(panel_buttons[record].flags & BUTTON_DISABLED); }
};

// At the start just records 0 and 1 can be pressed; the rest wait for panel_buttons_enable_fixed.
// The same start also sets the layer preference to 2, which goes with the air first label.
TEST(PanelButtons, BattleStartEnablesOnlyTheOverviewAndTheLayerButton) {
    PanelFixture f;
    panel_buttons_start(false);
    for (int32_t i = 0; i < PANEL_FIXED_BUTTONS; ++i)
        EXPECT_EQ(PanelFixture::enabled(i), i == 0 || i == 1) << i;
    EXPECT_EQ(PanelFixture::label(1), LABEL_AIR_FIRST);
    EXPECT_EQ(PanelFixture::label(7), LABEL_RETREAT);
    EXPECT_EQ(layer_preference, 2);
    panel_buttons_start(true);
    EXPECT_EQ(PanelFixture::label(7), LABEL_RESTART) << "a tutorial restarts instead";
    panel_buttons_enable_fixed();
    for (int32_t i = 0; i < PANEL_FIXED_BUTTONS; ++i) EXPECT_TRUE(PanelFixture::enabled(i)) << i;
}

// A single member heals its damage, while a squad is filled up from its reserve whatever its
// damage. Both need all their points: 11 of 12 AP is refused. The button and panel_unit_may_heal
// have to give the same answer.
TEST(PanelButtons, HealButtonFollowsTheUnitsState) {
    struct Case {
        const char* what;
        uint8_t ap, strength_max, reserve;
        int16_t damage;
        bool enabled;
    };
    const Case cases[] = {
        {"a damaged single member", 12, 1, 0, 5, true}, {"a single member unharmed", 12, 1, 0, 0, false},
        {"a squad with a reserve", 12, 10, 3, 0, true}, {"a squad without a reserve", 12, 10, 0, 5, false},
        {"points spent", 11, 10, 3, 0, false},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        BattleUnit& u = battle_units[0];
        u.ap_max = 12;
        u.ap = c.ap;
        u.strength_max = c.strength_max;
        u.strength_reserve = c.reserve;
        u.damage = c.damage;
        // The records keep their old state until this call, so it has to follow the changes to the
        // unit.
        panel_buttons_refresh();
        EXPECT_EQ(PanelFixture::label(PANEL_HEAL_RECORD), LABEL_HEAL) << c.what;
        EXPECT_EQ(PanelFixture::enabled(PANEL_HEAL_RECORD), c.enabled) << c.what;
        EXPECT_EQ(panel_unit_may_heal(0), c.enabled) << c.what;
    }
}

// The ability kind picks the label, and the unit's place or points decide whether the button is
// enabled. Kinds 0, 4 and 15 add no record at all, which differs from a record that is shown but
// disabled.
TEST(PanelButtons, SpecialActionRecordByAbilityKind) {
    enum Place { PLAIN, SLOPE, AIR_TAKEN, WALL, BRIDGE, ALT_FORM, NO_AP };
    struct Case {
        uint16_t kind;
        Place place;
        uint16_t label; // 0: no record
        bool enabled;
    };
    const Case cases[] = {
        {1, PLAIN, 9, true},       {1, ALT_FORM, 10, true}, {1, SLOPE, 9, false},  {2, PLAIN, 22, true},
        {2, NO_AP, 22, false},     {3, SLOPE, 23, true},    {6, PLAIN, 30, true},  {7, PLAIN, 27, true},
        {7, AIR_TAKEN, 27, false}, {8, PLAIN, 28, true},    {8, WALL, 28, false},  {8, BRIDGE, 28, true},
        {9, PLAIN, 31, true},      {10, PLAIN, 32, true},   {11, PLAIN, 33, true}, {12, PLAIN, 34, true},
        {13, PLAIN, 50, true},     {14, PLAIN, 35, true},   {16, PLAIN, 48, true}, {16, SLOPE, 48, false},
        {17, PLAIN, 49, true},     {4, PLAIN, 0, false},    {15, PLAIN, 0, false}, {0, PLAIN, 0, false},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        UnitType& t = unit_types[1];
        t.ability = c.kind;
        t.ability_ap = 6;
        BattleUnit& u = battle_units[0];
        // The ability costs 6, so 6 AP is just enough and 5 is one short; the comparison has to
        // let equality through.
        u.ap = c.place == NO_AP ? 5 : 6;
        MapCell& cell = f.at(3, 6);
        if (c.place == SLOPE) cell.shape = 3;
        // The cell's air layer is occupied, so a unit on the ground has nowhere to rise to.
        if (c.place == AIR_TAKEN) cell.air_unit = 60;
        if (c.place == WALL) cell.object = 0xA001;
        if (c.place == BRIDGE) cell.object = 0x7001;
        if (c.place == ALT_FORM) u.flags |= UNIT_ALT_MODE;
        if (c.kind == 8) cell.ground_unit = 0; // a flyer that lands
        panel_buttons_refresh();
        const std::string what = std::to_string(c.kind) + "/" + std::to_string(c.place);
        if (c.label == 0) {
            // Eleven records are there without an ability; the ability adds the twelfth. There is
            // no label to look at in this case.
            EXPECT_EQ(panel_button_count, 11) << what;
            continue;
        }
        EXPECT_EQ(panel_button_count, 12) << what;
        EXPECT_EQ(PanelFixture::label(PANEL_ABILITY_RECORD), c.label) << what;
        EXPECT_EQ(PanelFixture::enabled(PANEL_ABILITY_RECORD), c.enabled) << what;
    }
}

// Taking off turns the unit into the type named by ability_param_b, moves it from the cell's
// ground layer to its air layer and pays the cost, 10 - 4 = 6 AP. The sight comes from the new
// type.
TEST(PanelButtons, TakeOffRaisesTheUnitAsItsFlyingType) {
    PanelFixture f;
    UnitType& ground = unit_types[1];
    ground.ability = ABILITY_TAKE_OFF;
    ground.ability_ap = 4;
    ground.ability_param_b = 5;
    UnitType& flying = f.type(5);
    flying.class_bits = CLASS_FLYING;
    flying.sight = 9;
    BattleUnit& u = battle_units[0];
    u.ap = 10;
    panel_run_action(LABEL_TAKE_OFF, MOUSE_LEFT);
    EXPECT_EQ(int(u.type), 5);
    EXPECT_EQ(u.ap, 6);
    EXPECT_EQ(u.sight, 9);
    EXPECT_EQ(f.at(3, 6).ground_unit, 0);
    // The cell holds the unit's index plus one, so unit 0 is stored as 1 and 0 means empty.
    EXPECT_EQ(f.at(3, 6).air_unit, 1);
    // The unit is drawn 120 rows of the view buffer away from its place on the ground.
    EXPECT_EQ(int32_t(u.drawn_offset), 120 * int32_t(view_geometry.view_pitch));
    EXPECT_TRUE(u.flags & UNIT_AIRBORNE);
    EXPECT_EQ(takeoff_state, 1);
    EXPECT_EQ(go_to_frame_end, 1);

    // A new fixture sets the shared battle state up again, so the second half does not begin with
    // the unit already in the air.
    PanelFixture g;
    unit_types[1].ability = ABILITY_TAKE_OFF;
    // The type number has to be checked before anything is paid or moved, or the unit would lose
    // its points and take data from outside the table.
    unit_types[1].ability_param_b = 95; // past the type table
    battle_units[0].ap = 10;
    panel_run_action(LABEL_TAKE_OFF, MOUSE_LEFT);
    EXPECT_EQ(int(battle_units[0].type), 1) << "nothing changes";
    EXPECT_EQ(battle_units[0].ap, 10);
    EXPECT_EQ(g.at(3, 6).ground_unit, 1);
    EXPECT_EQ(takeoff_state, 0);
}

// During the deployment the heal record serves as the start button. It stays disabled with 2 of 3
// units placed and opens with the third.
TEST(PanelButtons, DeploymentOffersTheStartOnceEveryUnitIsPlaced) {
    PanelFixture f;
    battle_stage = STAGE_DEPLOYMENT;
    deploy_unit_count = 3;
    for (uint32_t placed : {2u, 3u}) {
        units_placed = placed;
        panel_buttons_refresh();
        EXPECT_EQ(PanelFixture::label(PANEL_HEAL_RECORD), LABEL_START_BATTLE);
        EXPECT_EQ(PanelFixture::enabled(PANEL_HEAL_RECORD), placed == 3) << placed;
        EXPECT_EQ(panel_button_count, 11);
        EXPECT_FALSE(PanelFixture::enabled(6)) << "no options in the deployment";
        EXPECT_FALSE(PanelFixture::enabled(PANEL_NEXT_NOT_DONE_RECORD));
    }
}

// The record spans x 413 to 448 and y 29 to 58, and both borders are outside: 414 to 447 and 30 to
// 57 take the press. The first two rows are opposite inner corners, the next four lie on one
// border each.
TEST(PanelButtons, PressLandsOnlyStrictlyInsideAnEnabledRecord) {
    // Record 0 lies at (413, 29) and is 35 x 29.
    struct Case {
        int32_t x, y;
        int32_t pressed;
    };
    const Case cases[] = {
        {414, 30, 0}, {447, 57, 0}, {413, 40, -1}, {448, 40, -1}, {430, 29, -1}, {430, 58, -1}, {100, 40, -1},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        uint16_t x, y;
        LoopFixture::bar_point(c.x, c.y, &x, &y);
        EXPECT_EQ(panel_press_at(x, y, MOUSE_LEFT), c.pressed != -1) << c.x << "," << c.y;
        EXPECT_EQ(pressed_button.index, c.pressed) << c.x << "," << c.y;
        if (c.pressed == -1) continue;
        EXPECT_TRUE(panel_buttons[0].flags & BUTTON_PRESSED);
        // The button is held down for 16 ticks, which this countdown measures.
        EXPECT_EQ(slow_countdowns[2], 16);
        // Pressing merely notes the button; its action is left to panel_run_pressed.
        EXPECT_EQ(pressed_button.handled, 0);
    }
    PanelFixture f;
    uint16_t x, y;
    LoopFixture::bar_point(420, 40, &x, &y);
    panel_buttons[0].flags = BUTTON_DISABLED;
    EXPECT_FALSE(panel_press_at(x, y, MOUSE_LEFT)) << "a disabled button";
    EXPECT_FALSE(panel_press_at(x, uint16_t(view_geometry.panel_y - 1), MOUSE_LEFT)) << "above the bar";
    // Enabled again, so that the other pressed button is the one reason left to refuse.
    panel_buttons[0].flags = 0;
    pressed_button.index = 3;
    EXPECT_FALSE(panel_press_at(x, y, MOUSE_LEFT)) << "while another is pressed";
}

// Follows one press through its life: it waits while the game is busy, runs its action once, stays
// down until its countdown is out and is then released. The calls come in the order of the loop's
// passes, and each relies on the state the last one left.
TEST(PanelButtons, ActionRunsOnceNotWhileBusyAndTheButtonIsReleasedAfterItsTicks) {
    PanelFixture f;
    uint16_t x, y;
    LoopFixture::bar_point(420, 70, &x, &y); // record 4: status boxes
    ASSERT_TRUE(panel_press_at(x, y, MOUSE_LEFT));
    busy = 1;
    EXPECT_FALSE(panel_run_pressed());
    EXPECT_EQ(status_boxes_shown, 0) << "an action running delays it";
    busy = 0;
    EXPECT_TRUE(panel_run_pressed());
    EXPECT_EQ(status_boxes_shown, 1);
    EXPECT_TRUE(LoopFixture::called("sound CLICK"));
    EXPECT_EQ(go_to_frame_end, 1);
    // The same button is still pressed, so just its handled mark keeps the action from running a
    // second time.
    panel_run_pressed();
    EXPECT_EQ(status_boxes_shown, 1) << "once";
    EXPECT_EQ(pressed_button.index, 4) << "kept pressed for its ticks";
    slow_countdowns[2] = 0;
    // Any cell will do; the release has to forget it, so the pointer is looked up afresh.
    hover_cell = 9;
    panel_run_pressed();
    EXPECT_EQ(pressed_button.index, -1);
    EXPECT_FALSE(panel_buttons[4].flags & BUTTON_PRESSED);
    EXPECT_EQ(pointer_cache_x, POINTER_CACHE_RESET);
    EXPECT_EQ(hover_cell, -1);
}

// A key names a label and presses the record that carries it as if by the left mouse button, with
// the same hold time. A disabled record refuses the key just as it refuses the mouse.
TEST(PanelButtons, KeysPressTheNextUnitAndTheHealButton) {
    PanelFixture f;
    BattleUnit& u = battle_units[0];
    u.ap = u.ap_max = 12;
    u.strength_max = 1;
    u.damage = 0;
    panel_buttons_refresh();
    EXPECT_FALSE(panel_press_label(LABEL_HEAL)) << "an unharmed unit has nothing to heal";
    EXPECT_TRUE(panel_press_label(LABEL_NEXT_UNIT));
    EXPECT_EQ(pressed_button.index, 9);
    EXPECT_EQ(pressed_button.mouse_button, MOUSE_LEFT);
    EXPECT_EQ(slow_countdowns[2], 16);
    // Released by hand, because no second button can be pressed while one is held.
    pressed_button.index = -1;
    u.damage = 4;
    panel_buttons_refresh();
    EXPECT_TRUE(panel_press_label(LABEL_HEAL));
    EXPECT_EQ(pressed_button.index, PANEL_HEAL_RECORD);
}

// Two presses lead from 2 to 1 and back to 2, and the label has to change along with each.
TEST(PanelButtons, LayerButtonSwapsThePreferenceAndItsLabel) {
    PanelFixture f;
    ASSERT_EQ(PanelFixture::label(1), LABEL_AIR_FIRST);
    PanelFixture::press_and_run(1);
    EXPECT_EQ(layer_preference, 1);
    EXPECT_EQ(PanelFixture::label(1), LABEL_GROUND_FIRST);
    // Lets the first press run out and be released; without it the second press would be refused.
    slow_countdowns[2] = 0;
    panel_run_pressed();
    PanelFixture::press_and_run(1);
    EXPECT_EQ(layer_preference, 2);
    EXPECT_EQ(PanelFixture::label(1), LABEL_AIR_FIRST);
}

// A running move, attack or morph each blocks the end of the turn by itself, and so does the
// deployment. Ending in phase 1 leads to phase 4, while phase 0 stays as it is; a refused press
// changes neither the phase nor the loop.
TEST(PanelButtons, EndOfTurnOnlyWhileNothingRuns) {
    struct Case {
        uint32_t move, attack, morph;
        uint16_t stage;
        uint32_t phase_in;
        bool ends;
        uint32_t phase_out;
    };
    const Case cases[] = {
        {0, 0, 0, STAGE_ORDERS, 0, true, 0},  {0, 0, 0, STAGE_ORDERS, 1, true, 4},
        {3, 0, 0, STAGE_ORDERS, 0, false, 0}, {0, 5, 0, STAGE_ORDERS, 0, false, 0},
        {0, 0, 1, STAGE_ORDERS, 0, false, 0}, {0, 0, 0, STAGE_DEPLOYMENT, 0, false, 0},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        move_anim_state = c.move;
        attack_phase = c.attack;
        morph_state = int32_t(c.morph);
        battle_stage = c.stage;
        battle_phase = c.phase_in;
        panel_run_action(LABEL_END_TURN, MOUSE_LEFT);
        EXPECT_EQ(leave_player_loop, c.ends ? 1 : 0) << c.move << c.attack << c.morph << c.stage;
        EXPECT_EQ(battle_phase, c.phase_out);
    }
}

// The unit being left and the one being chosen are both marked, so repeated presses visit each
// unit once. From 0 the search passes unit 1, already done, and takes 2; from 2 it passes the
// empty slot 3 and takes 4.
TEST(PanelButtons, NextNotDoneMarksAndSkipsDoneUnits) {
    PanelFixture f;
    f.unit(1, 1, 5, 6).flags |= UNIT_DONE;
    f.unit(2, 1, 6, 6);
    f.unit(4, 1, 7, 6);
    panel_run_action(LABEL_NEXT_NOT_DONE, MOUSE_LEFT);
    EXPECT_EQ(selected_unit, 2);
    EXPECT_TRUE(battle_units[0].flags & UNIT_DONE);
    EXPECT_TRUE(battle_units[2].flags & UNIT_DONE) << "the new one is marked too";
    EXPECT_TRUE(LoopFixture::called("select sound 2"));
    panel_run_action(LABEL_NEXT_NOT_DONE, MOUSE_LEFT);
    EXPECT_EQ(selected_unit, 4);
    // The disabled state is worked out by the refresh, not by the press that chose the last unit.
    panel_buttons_refresh();
    EXPECT_FALSE(PanelFixture::enabled(PANEL_NEXT_NOT_DONE_RECORD)) << "every unit visited";
}

// The search finds no other unit and leaves the selection alone, but still marks unit 0 as done.
// No selection sound may play, as nothing new was selected.
TEST(PanelButtons, NextNotDoneWithOnlyTheSelectedUnitLeftKeepsTheSelection) {
    PanelFixture f;
    f.unit(1, 1, 5, 6).flags |= UNIT_DONE;
    f.unit(2, 1, 6, 6).flags |= UNIT_DONE;
    panel_run_action(LABEL_NEXT_NOT_DONE, MOUSE_LEFT);
    EXPECT_EQ(selected_unit, 0);
    EXPECT_TRUE(battle_units[0].flags & UNIT_DONE);
    EXPECT_FALSE(LoopFixture::called("select sound 0")) << "no unit was chosen";
}

// The left button looks for the next higher occupied slot, the right one for the next lower. Slot
// 49 is the last of the player's side, so the step after it wraps to 0, and the step down from 0
// goes to 49.
TEST(PanelButtons, NextUnitGoesUpAndTheRightButtonDownWrappingAtTheSide) {
    PanelFixture f;
    f.unit(7, 1, 5, 6);
    f.unit(49, 1, 6, 6);
    struct Step {
        int32_t mouse, want;
    };
    const Step steps[] = {
        {MOUSE_LEFT, 7}, {MOUSE_LEFT, 49}, {MOUSE_LEFT, 0}, {MOUSE_RIGHT, 49}, {MOUSE_RIGHT, 7}};
    for (const Step& s : steps) {
        panel_run_action(LABEL_NEXT_UNIT, s.mouse);
        EXPECT_EQ(selected_unit, s.want);
    }
    PanelFixture g;
    panel_run_action(LABEL_NEXT_UNIT, MOUSE_LEFT);
    EXPECT_EQ(selected_unit, 0) << "the only unit stays selected";
}

// The left button switches the pointer into the information mode and back, and the right one shows
// the selected unit's information at once.
TEST(PanelButtons, UnitInformationButton) {
    PanelFixture f;
    panel_run_action(LABEL_UNIT_INFO, MOUSE_LEFT);
    EXPECT_EQ(hover_mode, uint32_t(HOVER_UNIT_INFO));
    EXPECT_EQ(cursor_number, CURSOR_UNIT_INFO);
    EXPECT_TRUE(LoopFixture::calls.empty()) << "a left press only changes the pointer";
    panel_run_action(LABEL_UNIT_INFO, MOUSE_LEFT);
    EXPECT_EQ(hover_mode, 0u);
    EXPECT_EQ(cursor_number, CURSOR_ARROW);

    // The scripted answer for a screen that names no unit, so the selection and the view have to
    // stay.
    LoopFixture::unitinfo_answer = -1;
    panel_run_action(LABEL_UNIT_INFO, MOUSE_RIGHT);
    EXPECT_TRUE(LoopFixture::called("unit info 0"));
    EXPECT_EQ(selected_unit, 0);
    EXPECT_EQ(view_origin_col, 0);
    EXPECT_EQ(view_origin_row, 0) << "nothing shown: the view stays";

    PanelFixture g;
    selected_unit = NO_UNIT;
    panel_run_action(LABEL_UNIT_INFO, MOUSE_RIGHT);
    EXPECT_TRUE(LoopFixture::calls.empty()) << "nothing to show without a selected unit";
}

// The chosen unit stands at row 50, too far down for the starting view, so selecting it has to
// scroll there.
TEST(PanelButtons, GotoListSelectsTheChosenUnit) {
    PanelFixture f;
    f.unit(5, 1, 20, 50);
    LoopFixture::goto_answer = 5;
    panel_run_action(LABEL_GOTO_LIST, MOUSE_LEFT);
    EXPECT_EQ(selected_unit, 5);
    EXPECT_GT(view_origin_row, 0);
    EXPECT_EQ(go_to_frame_end, 1);
    PanelFixture g;
    // The list was left without a choice.
    LoopFixture::goto_answer = -1;
    panel_run_action(LABEL_GOTO_LIST, MOUSE_LEFT);
    EXPECT_EQ(selected_unit, 0);
}

TEST(PanelButtons, OptionsAskingForAnotherResolutionEnterTheBattleAgain) {
    PanelFixture f;
    // Stands in for what the options screen does, as the fixture merely records that it was
    // called. The battle has to end with the result that makes it start over at the new
    // resolution.
    resolution_change_pending = 1;
    panel_run_action(LABEL_OPTIONS, MOUSE_LEFT);
    EXPECT_TRUE(LoopFixture::called("options"));
    EXPECT_TRUE(LoopFixture::called("fade out"));
    EXPECT_EQ(battle_over, 1);
    EXPECT_EQ(battle_result, BATTLE_RESULT_ENTER_AGAIN);
    // The flag is shared with the other tests, which would otherwise start with a change pending.
    resolution_change_pending = 0;
}

// A restart needs both the question's text and a yes. The last row answers yes with no text, so a
// restart there would mean the answer was used without a question.
TEST(PanelButtons, RestartOfATutorial) {
    struct Case {
        bool text;
        int32_t answer;
        bool restarts;
    };
    const Case cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
    for (const Case& c : cases) {
        PanelFixture f;
        LoopFixture::text_present = c.text;
        LoopFixture::question_answer = c.answer;
        // Set so that a restart can be seen to clear it.
        resolution_change_pending = 1;
        panel_run_action(LABEL_RESTART, MOUSE_LEFT);
        EXPECT_TRUE(LoopFixture::called("text MSG0025"));
        EXPECT_EQ(LoopFixture::called("question"), c.text) << "a missing text asks nothing";
        EXPECT_EQ(battle_over, c.restarts ? 1 : 0);
        if (c.restarts) {
            EXPECT_EQ(battle_result, BATTLE_RESULT_ENTER_AGAIN);
            EXPECT_EQ(battle_tutorial_step, 0u);
            EXPECT_EQ(battle_tutorial_pending, 0u);
            EXPECT_EQ(resolution_change_pending, 0u);
        } else {
            // A refused restart leaves the tutorial at the step it had reached.
            EXPECT_EQ(battle_tutorial_step, 3u);
        }
        resolution_change_pending = 0;
    }
}

// Loads a font, since the retreat text is broken by the width of its words, and takes away the
// unit the base fixture placed, so that a test's own units are the whole list.
struct RetreatFixture : PanelFixture {
    RetreatFixture() {
        uitest::load_test_font();
        battle_units[0] = BattleUnit{};
    }
    BattleUnit& named(int slot, const char* name, bool army, bool on_start, int col) {
        BattleUnit& u = unit(slot, 1, col, 10);
        std::snprintf(u.name, sizeof u.name, "%s", name);
        // The slot number serves as the army record's index, so units in one test do not share a
        // record.
        u.army_index = army ? uint16_t(slot) : uint16_t(ARMY_INDEX_NONE);
        if (on_start) at(col, 10).cell_flags |= CELL_START_SQUARE;
        return u;
    }
};

// A unit leaves when it has an army record and stands on a start square. Bravo lacks the square
// and Charlie the record, so both are lost, and each list keeps the order of the slots.
TEST(PanelButtons, RetreatQuestionListsWhoLeavesAndWhoIsLost) {
    RetreatFixture f;
    f.named(0, "Alpha", true, true, 2);
    f.named(1, "Bravo", true, false, 4);   // off the start squares
    f.named(2, "Charlie", false, true, 6); // no army record
    f.named(3, "Delta", true, true, 8);
    char text[MESSAGE_TEXT_SIZE];
    panel_compose_retreat_text(text, sizeof text);
    EXPECT_STREQ(text,
                 "Leaving:\r\n    Alpha, Delta\r\n\r\nLost:\r\n    Bravo, Charlie\r\n\r\n\r\nRetreat?\r\n");

    RetreatFixture g;
    // The one unit is off the start squares, which leaves the first list empty.
    g.named(0, "Alpha", true, false, 2);
    panel_compose_retreat_text(text, sizeof text);
    EXPECT_STREQ(text, "Leaving:\r\n   None\r\n\r\nLost:\r\n    Alpha\r\n\r\n\r\nRetreat?\r\n");
}

// Twelve names of twelve letters are too wide for one line. The test cuts the list out of the
// text, splits it at the line ends and measures each line.
TEST(PanelButtons, RetreatWrapsLinesAtTheViewWidth) {
    RetreatFixture f;
    std::string name(12, 'n');
    for (int s = 0; s < 12; ++s) f.named(s, name.c_str(), true, true, s * 2);
    char text[MESSAGE_TEXT_SIZE];
    panel_compose_retreat_text(text, sizeof text);
    std::string t = text;
    // Skips the heading's line end, two characters, and stops before the blank line that leads to
    // the second list.
    std::string list = t.substr(t.find("\r\n") + 2, t.find("\r\n\r\nLost:") - t.find("\r\n") - 2);
    int32_t limit = int32_t(view_geometry.view_width) - 100;
    size_t start = 0;
    int lines = 0;
    while (start <= list.size()) {
        size_t end = list.find("\r\n", start);
        std::string line = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        ++lines;
        // A line is broken after its comma, so it may pass the limit by less than a comma's width.
        EXPECT_LT(text_width(line.c_str()), limit + text_width(",")) << line;
        EXPECT_EQ(line.rfind("    ", 0), 0u) << "every line is indented: " << line;
        if (end == std::string::npos) break;
        EXPECT_EQ(list[end - 1], ',') << "a broken line ends with the comma";
        start = end + 2;
    }
    // Had nothing been broken, the checks on broken lines would not have run.
    EXPECT_GT(lines, 1);
}

// Fifty names of 29 characters, two digits and 27 letters, are far more than a usual list. Names
// may be left out when space runs short, but none may be cut, and the closing question has to
// stay.
TEST(PanelButtons, RetreatOfFiftyLongNamesStaysInsideTheMessageText) {
    RetreatFixture f;
    for (int s = 0; s < 50; ++s) {
        char name[30];
        std::snprintf(name, sizeof name, "%02d%s", s, std::string(27, 'W').c_str());
        // Even slots have an army record and odd ones have none, so both lists grow long. With 15
        // columns for 50 units several share a cell.
        f.named(s, name, s % 2 == 0, true, (s % 15) * 2);
        f.at((s % 15) * 2, 10).ground_unit = uint8_t(s + 1);
    }
    // Filled with a value other than 0, so a missing terminator shows as a length equal to the
    // buffer's size.
    std::memset(message_text, 0x55, sizeof message_text);
    panel_compose_retreat_text(message_text, MESSAGE_TEXT_SIZE);
    std::string t(message_text, strnlen(message_text, MESSAGE_TEXT_SIZE));
    ASSERT_LT(t.size(), size_t(MESSAGE_TEXT_SIZE)) << "terminated inside the buffer";
    EXPECT_NE(t.find("Lost:\r\n"), std::string::npos);
    // Eight characters and the line end make the ten compared here.
    EXPECT_EQ(t.substr(t.size() - 10), "Retreat?\r\n") << "the question is always asked";
    for (int s = 0; s < 50; ++s) {
        char prefix[3];
        std::snprintf(prefix, sizeof prefix, "%02d", s);
        size_t at = t.find(std::string(prefix) + "WWW");
        // A name that is not found was left out as a whole, which is allowed.
        if (at != std::string::npos) {
            EXPECT_EQ(t.substr(at + 2, 27), std::string(27, 'W')) << "names are whole";
        }
    }
}

// The units that the question lists as lost are removed when the answer is yes, and the battle
// ends as lost although Alpha gets away. Answering no has to leave the units and the battle
// untouched.
TEST(PanelButtons, RetreatYesLosesTheUnitsOffTheStartSquaresAndTheBattle) {
    RetreatFixture f;
    f.named(0, "Alpha", true, true, 2);
    f.named(1, "Bravo", true, false, 4);
    f.named(2, "Charlie", false, true, 6);
    LoopFixture::question_answer = 1;
    panel_run_action(LABEL_RETREAT, MOUSE_LEFT);
    EXPECT_EQ(LoopFixture::last_question.substr(0, 8), "Leaving:");
    EXPECT_EQ(battle_over, 1);
    EXPECT_EQ(battle_result, BATTLE_RESULT_LOST);
    EXPECT_NE(battle_units[0].slot_id, 0) << "the unit on its start square leaves";
    // Bravo goes for standing off the start squares, Charlie below for having no army record.
    EXPECT_EQ(battle_units[1].slot_id, 0);
    EXPECT_EQ(battle_units[2].slot_id, 0);

    RetreatFixture g;
    g.named(1, "Bravo", true, false, 4);
    LoopFixture::question_answer = 0;
    panel_run_action(LABEL_RETREAT, MOUSE_LEFT);
    EXPECT_EQ(battle_over, 0);
    EXPECT_NE(battle_units[1].slot_id, 0);
}

} // namespace
