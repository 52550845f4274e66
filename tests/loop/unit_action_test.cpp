/*
 * Runs the unit actions pass by pass and checks what each leaves in the unit, the map cell and the
 * loop's globals: landing and take-off, turning, changes of form, and the countdown that paces
 * them. A test builds an ActionWorld, fills in types and places a unit, then starts an action with
 * an action_start function or action_request_ability. After that, pass() takes one step and run()
 * carries the action to its end. The actions share slow_countdowns[1], busy and their own state
 * variables, so a test that starts several in one world calls actions_reset between them.
 */
#include "battle/move_core.h"
#include "platform/pointer.h"
#include "tests/loop/action_world.h"

namespace {

enum { FLYER = 1, WALKER = 2 };

// A flying unit of type 1 over (5, 10) that lands as type 2 (3 points), and the
// way back.
struct Vertical : ActionWorld {
    // Set at the end of the constructor to the unit in slot 0, which belongs to this world and
    // must not be used after it.
    BattleUnit* u = nullptr;
    explicit Vertical(int land_as = WALKER) {
        UnitType& fly = f.type(FLYER);
        fly.class_bits = CLASS_FLYING | CLASS_TARGET_0;
        fly.ability = ABILITY_LAND;
        fly.ability_ap = 3;
        // For both abilities this field names the type the unit becomes, so the two types point at
        // each other. A number outside the type table can be given to test a refused landing.
        fly.ability_param_b = static_cast<uint8_t>(land_as);
        fly.sight = 9;
        UnitType& walk = f.type(WALKER);
        walk.ability = ABILITY_TAKE_OFF;
        walk.ability_param_b = FLYER;
        walk.sight = 5;
        u = &unit(0, FLYER, 5, 10);
        // Odd on purpose for the landing, which has to make it even: 5 becomes 4.
        u->facing = 5;
    }
};

} // namespace

TEST(VerticalAction, ALandingSinksEightRowsAFrameThenTheUnitStandsOnTheGround) {
    Vertical w;
    w.u->flags |= UNIT_AIRBORNE;
    action_start_landing(0);
    // The offset counts whole screen rows, so it grows by 8 * PITCH a frame and reaches 120 rows
    // after 15 frames. The pass after these ends the landing, and only then do the type, sight,
    // points and cell change.
    for (int k = 1; k <= 15; ++k) {
        w.pass();
        EXPECT_EQ(w.u->drawn_offset, k * 8 * ActionWorld::PITCH) << "frame " << k;
        EXPECT_EQ(slow_countdowns[1], 8);
        EXPECT_EQ(busy, 1);
    }
    EXPECT_EQ(w.u->facing, 4) << "made even";
    w.pass();
    EXPECT_EQ(landing_state, 0);
    EXPECT_EQ(w.u->drawn_offset, 0);
    EXPECT_FALSE(w.u->flags & UNIT_AIRBORNE);
    EXPECT_EQ(int{w.u->type}, WALKER);
    EXPECT_EQ(w.u->sight, 5);
    EXPECT_EQ(w.u->ap, 12 - 3);
    // Cells hold the slot plus one, so slot 0 is written as 1 and 0 means nobody. The unit has to
    // leave the air layer as it enters the ground layer, or it would stand in both.
    EXPECT_EQ(w.f.at(5, 10).ground_unit, 1);
    EXPECT_EQ(w.f.at(5, 10).air_unit, 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(go_to_frame_end, 1);
}

TEST(VerticalAction, ALandingIntoATypeOutsideTheTableChangesNothing) {
    // Type 95 is outside the table. The descent still plays to its end, but the unit stays a flyer
    // in the air layer with its 12 points, and its offset returns to 0.
    Vertical w(95);
    w.u->flags |= UNIT_AIRBORNE;
    action_start_landing(0);
    w.run();
    EXPECT_EQ(int{w.u->type}, FLYER);
    EXPECT_EQ(w.u->ap, 12) << "no points for a change not made";
    EXPECT_EQ(w.f.at(5, 10).air_unit, 1);
    EXPECT_EQ(w.u->drawn_offset, 0);
}

TEST(VerticalAction, ATakeOffRisesFromItsOffsetEightRowsAFrame) {
    Vertical w;
    // Starts where a full descent ends, 120 rows down. Frame 1 leaves 112 rows and frame 15 leaves
    // 0, but the state and the airborne flag are cleared only by the pass after that.
    w.u->drawn_offset = 120 * ActionWorld::PITCH;
    w.u->flags |= UNIT_AIRBORNE;
    action_start_take_off(0);
    for (int k = 1; k <= 15; ++k) {
        w.pass();
        EXPECT_EQ(w.u->drawn_offset, (120 - 8 * k) * ActionWorld::PITCH) << "frame " << k;
    }
    w.pass();
    EXPECT_EQ(takeoff_state, 0);
    EXPECT_EQ(w.u->drawn_offset, 0);
    EXPECT_FALSE(w.u->flags & UNIT_AIRBORNE);
    EXPECT_EQ(w.u->ap, 12) << "the button paid for it";
}

TEST(TurnAction, TurnsOneStepAPassTheTurretOnlyWithATurret) {
    struct Case {
        const char* why;
        bool turret;
        int facing, turret_facing, target;
        // Facings run from 0 to 15 and wrap, so 14 to 2 is 4 steps by way of 15, 0 and 1. In the
        // third case the unit is 8 steps off and its turret 4, and the turn takes 8.
        int steps;
    } cases[] = {
        {"half a turn: 8 steps", false, 0, 0, 8, 8},
        {"the short way round", false, 14, 14, 2, 4},
        {"a turret further off takes longer", true, 0, 12, 8, 8},
        {"a turret that points already", true, 0, 8, 8, 8},
        {"nothing to turn", true, 6, 6, 6, 0},
    };
    for (const Case& c : cases) {
        ActionWorld w;
        UnitType& t = w.f.type(1);
        if (c.turret) t.class_bits |= CLASS_TURRET;
        BattleUnit& u = w.unit(0, 1, 5, 10);
        u.facing = static_cast<uint8_t>(c.facing);
        u.turret_facing = static_cast<uint8_t>(c.turret_facing);
        action_start_turn(0, c.target);
        int moving = 0;
        std::vector<int> turrets;
        // The limit of 20 stops a turn that never ends. The pass that ends the turn is not counted
        // as moving, so the case with nothing to turn gives 0 although one pass ran.
        for (int n = 0; n < 20 && turn_state != 0; ++n) {
            w.pass();
            EXPECT_EQ(slow_countdowns[1], 3) << c.why;
            if (turn_state != 0) {
                ++moving;
                turrets.push_back(u.turret_facing);
            }
        }
        EXPECT_EQ(moving, c.steps) << c.why;
        EXPECT_EQ(u.facing, c.target) << c.why;
        EXPECT_EQ(u.turret_facing, c.target) << c.why;
        if (!c.turret) {
            // Without a turret, turret_facing keeps its old value through the turn and takes the
            // target only in the pass that ends it.
            for (int f : turrets) EXPECT_EQ(f, c.turret_facing) << c.why << ": no turret turns";
        }
        EXPECT_EQ(busy, 0) << c.why;
        EXPECT_EQ(u.ap, 12) << c.why;
    }
}

TEST(ActionPacing, EachActionSetsItsCountdown) {
    // Static so that the lambda below can read it without a capture.
    static uint32_t next_state;
    struct Case {
        const char* why;
        uint32_t move_state;
        uint8_t unit_class;
        int32_t want;
    } cases[] = {
        {"a move starting", MOVE_START, 0, 3},
        {"a move turning", MOVE_TURN, 0, 3},
        {"a squad sliding", MOVE_SLIDE, MOVE_CLASS_SQUAD, 2},
        {"a squad arriving", MOVE_ARRIVE, MOVE_CLASS_SQUAD, 2},
        {"a vehicle sliding", MOVE_SLIDE, MOVE_CLASS_TWO_PART, 1},
        {"a flyer sliding", MOVE_SLIDE, CLASS_FLYING, 1},
    };
    for (const Case& c : cases) {
        ActionWorld w;
        UnitType& t = w.f.type(1);
        t.class_bits = static_cast<uint8_t>(c.unit_class | CLASS_TARGET_0);
        t.ap_max = 40;
        w.unit(0, 1, 4, 10);
        // Without a path there would be no move to pace, and the countdown checked below would say
        // nothing.
        ASSERT_GT(w.start_move(0, 4, 14), 0);
        next_state = c.move_state;
        // Replaces the view's move step with one that returns the state under test. The move then
        // stays in that state during the pass, and the countdown is the one for that state.
        battle_view.anim_step_move = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) -> int32_t {
            return static_cast<int32_t>(next_state);
        };
        move_anim_state = c.move_state;
        w.pass();
        EXPECT_EQ(slow_countdowns[1], c.want) << c.why;
    }
    ActionWorld w;
    UnitType& t = w.f.type(1);
    t.ability = ABILITY_PORTAL_MOVE;
    t.ap_max = 40;
    w.unit(0, 1, 4, 10);
    w.start_move(0, 4, 14);
    w.pass();
    EXPECT_EQ(slow_countdowns[1], 5) << "a portal move";
    // Ends the action still running, so the next countdown can only come from the action started
    // after it.
    actions_reset();
    action_start_morph(0, 1, 0);
    w.pass();
    EXPECT_EQ(slow_countdowns[1], 8) << "a form change";
    actions_reset();
    action_start_turn(0, 8);
    w.pass();
    EXPECT_EQ(slow_countdowns[1], 3) << "a turn";
    actions_reset();
    w.f.type(2);
    w.unit(1, 2, 5, 20);
    battle_units[1].flags |= UNIT_AIRBORNE;
    action_start_landing(1);
    w.pass();
    EXPECT_EQ(slow_countdowns[1], 8) << "a landing";
}

TEST(ActionPacing, NoStepRunsBeforeTheCountdownRunsOut) {
    ActionWorld w;
    w.f.type(1);
    BattleUnit& u = w.unit(0, 1, 5, 10);
    action_start_turn(0, 8);
    slow_countdowns[1] = 1;
    // Called directly because pass() gets past the countdown: the landing test moves on every pass
    // although each one has just set it to 8. Here a countdown of 1 must hold the turn at its
    // first state.
    actions_step();
    EXPECT_EQ(u.facing, 0);
    EXPECT_EQ(turn_state, 1);
    // The countdown is global; left at 1 it would hold back the first step of a later action.
    slow_countdowns[1] = 0;
}

TEST(AbilityAction, AChangeOfFormPaysAndChangesTheTypeOnlyWhenTheTypeExists) {
    struct Case {
        const char* why;
        uint16_t ability;
        int into;
        int want_type, want_ap, want_turret;
    } cases[] = {
        {"a change of form turns the turret with the unit", ABILITY_CHANGE_FORM, 2, 2, 12 - 3, 6},
        {"a second change of form leaves the turret", ABILITY_CHANGE_FORM_2, 2, 2, 12 - 3, 2},
        {"a type outside the table: not made, nothing paid", ABILITY_CHANGE_BACK_2, 95, 1, 12, 2},
        {"the same for a change back", ABILITY_CHANGE_BACK, 90, 1, 12, 2},
    };
    for (const Case& c : cases) {
        ActionWorld w;
        UnitType& t = w.f.type(1);
        t.ability = c.ability;
        t.ability_ap = 3;
        t.ability_param_b = static_cast<uint8_t>(c.into);
        w.f.type(2).sight = 9;
        BattleUnit& u = w.unit(0, 1, 5, 10);
        // Even, so no turn is needed first and one pass is enough. It differs from the turret's 2,
        // which shows whether a change of form brings the turret round to 6 or leaves it.
        u.facing = 6;
        u.turret_facing = 2;
        // Both clicks are latched beforehand because the ability must drop them even when the
        // change is refused.
        left_click.latched = 1;
        right_click.latched = 1;
        action_request_ability(0);
        w.pass();
        EXPECT_EQ(ability_requested, 0) << c.why;
        EXPECT_EQ(int{u.type}, c.want_type) << c.why;
        EXPECT_EQ(u.ap, c.want_ap) << c.why;
        EXPECT_EQ(u.turret_facing, c.want_turret) << c.why;
        EXPECT_EQ(left_click.latched + right_click.latched, 0) << c.why << ": both clicks dropped";
        EXPECT_EQ(go_to_frame_end, 1) << c.why;
        EXPECT_EQ(busy, 0) << c.why;
    }
}

TEST(AbilityAction, TheAbilityWaitsForTheTurnAndTheMorph) {
    ActionWorld w;
    UnitType& t = w.f.type(1);
    t.ability = ABILITY_CHANGE_FORM_2;
    t.ability_param_b = 2;
    w.f.type(2);
    BattleUnit& u = w.unit(0, 1, 5, 10);
    u.facing = u.turret_facing = 3;
    // The target is the facing the unit already has, so this turn has no steps of its own. The
    // ability still has to wait, then for the odd facing 3 to become 2, before the type changes.
    action_start_turn(0, u.facing);
    action_request_ability(0);
    w.pass();
    EXPECT_EQ(int{u.type}, 1) << "the turn to an even facing comes first";
    w.run();
    EXPECT_EQ(int{u.type}, 2);
    EXPECT_EQ(u.facing, 2);
}
