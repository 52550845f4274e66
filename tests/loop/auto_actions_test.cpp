/*
 * Tests the two steps that act without an order from the player: the flight of a panicking unit
 * and the reaction fire that answers a move of the other side. Fake AI functions put into
 * battle_ai make the choices, and they share static members with the tests, which the fixtures'
 * constructors reset. A step only chooses the unit and starts its move or attack; the passes that
 * follow carry it out.
 */
#include "battle/losses.h"
#include "tests/loop/action_world.h"

#include <cstring>

namespace {

struct Flight : ActionWorld {
    // Static because a lambda without captures can reach nothing else of the fixture. asked stays
    // at -1 for as long as the step has not consulted the AI.
    static inline int32_t flight_cell = 0;
    static inline int32_t asked = -1;
    Flight() {
        flight_cell = 0;
        asked = -1;
        f.type(1).ap_max = 30;
        battle_ai.ai_choose_flight_cell = [](int32_t slot) -> int32_t {
            asked = slot;
            // The fake computes the unit's range itself before it answers; a flight cell outside
            // that range then yields no path.
            path_compute_range(slot);
            return flight_cell;
        };
    }
};

} // namespace

TEST(Flight, APanickingUnitWithPointsFleesOnItsOwn) {
    struct Case {
        int morale, ap;
        // The table sits on the limit: morale 20 still panics and 21 does not. A unit at 20
        // without points stays where it is.
        bool flees;
    } cases[] = {{20, 30, true}, {0, 30, true}, {21, 30, false}, {20, 0, false}};
    for (const Case& c : cases) {
        Flight w;
        // Unit 0 keeps its normal morale, so the step has to pass over it and find unit 2.
        w.unit(0, 1, 4, 10);
        BattleUnit& u = w.unit(2, 1, 6, 10);
        u.morale = static_cast<uint8_t>(c.morale);
        u.ap = static_cast<uint8_t>(c.ap);
        Flight::flight_cell = w.cell(6, 16);
        const bool acted = auto_flight_step();
        EXPECT_EQ(acted, c.flees) << "morale " << c.morale << ", " << c.ap << " points";
        if (!c.flees) {
            EXPECT_EQ(Flight::asked, -1);
            EXPECT_EQ(busy, 0);
            continue;
        }
        EXPECT_EQ(selected_unit, 2);
        EXPECT_EQ(selection_changed, 1);
        EXPECT_EQ(busy, 1);
        EXPECT_EQ(go_to_frame_end, 1);
        EXPECT_EQ(move_anim_state, 1u);
        // No loop runs here to clear the flag. Left at 1, it would make the next call return false
        // by itself and hide whether the running move is what stops it.
        busy = 0; // the pass refresh
        EXPECT_FALSE(auto_flight_step()) << "not while the move runs";
        w.run();
        EXPECT_EQ(u.cell, w.cell(6, 16));
        EXPECT_EQ(u.ap, 0) << "a panicking unit flees once a turn";
        EXPECT_FALSE(auto_flight_step()) << "then it is not taken again";
    }
}

TEST(Flight, AnAlreadySelectedUnitIsNotSelectedAgain) {
    Flight w;
    BattleUnit& u = w.unit(0, 1, 4, 10);
    u.morale = 10;
    Flight::flight_cell = w.cell(4, 14);
    selected_unit = 0;
    EXPECT_TRUE(auto_flight_step());
    EXPECT_EQ(selection_changed, 0);
}

TEST(Flight, WithNowhereToGoTheUnitLosesItsPointsAndTheTurnCanEnd) {
    struct Case {
        const char* why;
        bool cell_off_range; // a cell the range does not reach: no path
    } cases[] = {{"no flight cell", false}, {"a flight cell without a path", true}};
    for (const Case& c : cases) {
        Flight w;
        BattleUnit& u = w.unit(0, 1, 4, 10);
        u.morale = 5;
        // Cell 0 means that the AI found nowhere to go, while (15, 38) is a real cell too far from
        // (4, 10) to reach.
        Flight::flight_cell = c.cell_off_range ? w.cell(15, 38) : 0;
        EXPECT_TRUE(auto_flight_step()) << c.why;
        // Taking the points is what ends the matter: with points left, the unit would be picked
        // again on each pass and the turn could not end.
        EXPECT_EQ(u.ap, 0) << c.why;
        EXPECT_EQ(move_anim_state, 0u) << c.why;
        EXPECT_EQ(u.cell, w.cell(4, 10)) << c.why;
        busy = 0;
        EXPECT_FALSE(auto_flight_step()) << c.why << ": the next pass finds nobody to flee";
    }
}

TEST(Flight, NotInTheDeploymentNorWhileBusy) {
    Flight w;
    // The unit panics and has a cell to flee to, so only the stage in the first call and busy in
    // the second can hold it back.
    w.unit(0, 1, 4, 10).morale = 5;
    Flight::flight_cell = w.cell(4, 14);
    battle_stage = 2;
    EXPECT_FALSE(auto_flight_step());
    battle_stage = 0;
    busy = 1;
    EXPECT_FALSE(auto_flight_step());
    EXPECT_EQ(Flight::asked, -1);
}

namespace {

// Player unit 3 answers the move of other-side unit 60 with reaction fire; the fake
// AI names the shooter while it is in use and has the points, then answers 1.
struct Reaction : ActionWorld {
    static inline int picks = 0;
    BattleUnit* shooter = nullptr;
    BattleUnit* mover = nullptr;
    Reaction() {
        picks = 0;
        f.type(1).ap_max = 8; // two shots of 4
        f.type(2).strength_max = 100;
        shooter = &unit(3, 1, 4, 10);
        unit(0, 1, 2, 10);
        mover = &unit(60, 2, 5, 10);
        battle_phase = 1;
        reaction_fire_target = 60;
        // Starts on a unit other than the shooter, so that a change to 3 shows the step's own
        // selection.
        selected_unit = 0;
        battle_ai.ai_pick_reaction_shooter = [](uint8_t* buffer, int32_t moving) -> int32_t {
            ++picks;
            const BattleUnit& s = battle_units[3];
            // A slot_id of 0 marks a freed slot. The answer 1 means that nobody fires; 2 means
            // that the buffer holds an attack, with the shooter in byte 0 and the target in byte
            // 1.
            if (s.slot_id == 0 || s.ap < s.ap_attack) return 1;
            buffer[0] = 3;
            buffer[1] = static_cast<uint8_t>(moving);
            return 2;
        };
    }
    // One pass of the player's loop as far as reaction fire and the actions go.
    static void loop_pass() {
        go_to_frame_end = 0;
        // A shooter is chosen only in phase 1 and with no attack running; otherwise the pass
        // advances the attack. Returning straight after the choice leaves attack_phase at 1 for
        // the tests to see.
        if (battle_phase == 1 && attack_phase == 0) {
            auto_reaction_fire_step();
            return;
        }
        pass();
    }
};

} // namespace

TEST(ReactionFire, TheSameUnitMayFireTwiceInARowThenTheAnswerEnds) {
    Reaction w;
    int shots = 0;
    for (int n = 0; n < 600 && leave_player_loop == 0; ++n) {
        const uint32_t before = attack_phase;
        Reaction::loop_pass();
        // The change from 0 to 1 within one pass marks a new shot, so an attack already running is
        // not counted twice.
        if (before == 0 && attack_phase == 1) {
            ++shots;
            EXPECT_EQ(selected_unit, 3);
            EXPECT_EQ(attack_target, 60);
            EXPECT_EQ(go_to_frame_end, 1) << "the pass ends after the choice";
            EXPECT_EQ(busy, 1);
        }
    }
    EXPECT_EQ(shots, 2);
    // Two picks fire and bring the points from 8 to 4 and then to 0. The third finds fewer than a
    // shot costs and answers 1, which ends the phase.
    EXPECT_EQ(Reaction::picks, 3);
    EXPECT_EQ(w.shooter->ap, 0);
    EXPECT_EQ(battle_phase, 4u);
    EXPECT_EQ(leave_player_loop, 1);
    EXPECT_EQ(busy, 0);
}

TEST(ReactionFire, TheLastShooterDestroyedByABlastEndsTheAnswer) {
    Reaction w;
    Reaction::loop_pass();
    ASSERT_EQ(attack_phase, 1u);
    // The shot's blast takes the shooter with it.
    while (attack_phase != 0) Reaction::loop_pass();
    // The shooter has paid for one shot only and still has 4 points, so the freed slot, not a lack
    // of points, must end the answer.
    battle_remove_destroyed_unit(3);
    Reaction::loop_pass();
    EXPECT_EQ(battle_phase, 4u);
    EXPECT_EQ(leave_player_loop, 1);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(attack_phase, 0u) << "no attack of a freed slot";
}

// The AI answers with its whole action record, the cell bytes included, as the other
// side's loop reads it; the sanitizer build catches a buffer without room for them.
TEST(ReactionFire, TheAnswerHasRoomForTheAisWholeActionRecord) {
    Reaction w;
    battle_ai.ai_pick_reaction_shooter = [](uint8_t* buffer, int32_t moving) -> int32_t {
        // The first two bytes name the shooter and the target; the other four are there to fill
        // the record to its full six bytes.
        const uint8_t record[6] = {3, static_cast<uint8_t>(moving), 0xAA, 0xBB, 0xCC, 0xDD};
        std::memcpy(buffer, record, sizeof record);
        return 2;
    };
    EXPECT_TRUE(auto_reaction_fire_step());
    EXPECT_EQ(selected_unit, 3);
    EXPECT_EQ(attack_target, 60);
    EXPECT_EQ(attack_phase, 1u);
}

TEST(ReactionFire, AnAnswerNamingNoUnitEndsTheAnswer) {
    Reaction w;
    battle_ai.ai_pick_reaction_shooter = [](uint8_t* buffer, int32_t) -> int32_t {
        // No unit was placed in slot 77, so the answer has to be refused although its code says
        // that someone fires.
        buffer[0] = 77;
        buffer[1] = 60;
        return 2;
    };
    EXPECT_TRUE(auto_reaction_fire_step());
    EXPECT_EQ(battle_phase, 4u);
    EXPECT_EQ(attack_phase, 0u);
}

TEST(ReactionFire, WithoutAnAiNobodyFires) {
    Reaction w;
    // The default table replaces the fake. The step must still move the battle from phase 1 to 4
    // and leave the player's loop, or the other side's turn would not go on.
    battle_ai = battle_ai_defaults();
    EXPECT_TRUE(auto_reaction_fire_step());
    EXPECT_EQ(battle_phase, 4u);
    EXPECT_EQ(leave_player_loop, 1);
    EXPECT_FALSE(auto_reaction_fire_step()) << "only in phase 1";
}
