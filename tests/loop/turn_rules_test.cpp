// The rules of a turn start: action points, the strength doubling, morale regain,
// entrenchment, the morale loss of idle units, the selection rule and the seen
// unit types.
#include "battle/loop/battle_turns.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Calls the turn rules directly on units written into the global battle tables and compares the
// fields they leave behind. SetUp defines type 12, which the units in most tests use, and clears
// the loop state, the selection and the type marks. Most tests walk a table of cases, fill the
// unit again for each row, run one rule and name the failing row by its why text. Units of the
// player stand in slots below 50, those of the other side from 50 up.
struct TurnRules : ::testing::Test {
    BattleFixture f;
    void SetUp() override {
        f.type(12);
        battle_loop = BattleLoopState{};
        selected_unit = -1;
        std::memset(unit_type_availability, 0, sizeof unit_type_availability);
    }
};

TEST_F(TurnRules, APlayerUnitGetsItsPointsLessThePenaltyAndRegainsMorale) {
    struct Case {
        int ap_max, penalty, rank, morale, idle, stunned;
        int want_ap, want_morale;
        const char* why;
    };
    // The regain is 2 x rank + 6 for the player's units.
    const Case cases[] = {
        {12, 5, 2, 50, 0, 0, 7, 60, "points less the penalty, regain 10"},
        {12, 15, 2, 50, 0, 0, 0, 60, "a penalty above the points leaves 0"},
        {12, 0, 0, 97, 0, 0, 12, 100, "the regain stops at 100"},
        {12, 0, 2, 50, 16, 0, 12, 60, "16 idle turns still regain"},
        {12, 0, 2, 50, 17, 0, 12, 50, "more than 16 idle turns regain nothing"},
        {12, 0, 2, 50, 0, 1, 0, 50, "a stunned unit gets no points and no regain"},
    };
    // For rank 2 the regain is 2 x 2 + 6 = 10, so morale 50 becomes 60; for rank 0 it is 6, and 97
    // + 6 stops at 100. The points are 12 - 5 = 7, and 12 - 15 must give 0 and not wrap in the
    // unsigned byte.
    for (const Case& c : cases) {
        BattleUnit& u = f.unit(0, 12, 3, 3);
        u.ap_max = uint8_t(c.ap_max), u.ap_penalty = uint8_t(c.penalty), u.rank = uint8_t(c.rank);
        u.morale = uint8_t(c.morale), u.idle_turns = uint16_t(c.idle);
        // Assigned, not added: VISIBLE and MAY_ACT start out clear, so finding them set below
        // shows that the rule set them, even for a stunned unit.
        u.flags =
            UNIT_DONE | UNIT_HEALING | UNIT_REACTION_SHOOTER | (c.stunned ? uint32_t(UNIT_STUNNED) : 0u);
        battle_player_turn_start_rules();
        EXPECT_EQ(u.ap, c.want_ap) << c.why;
        EXPECT_EQ(u.morale, c.want_morale) << c.why;
        // The penalty counts for one turn only and is cleared even when a stunned unit got no
        // points.
        EXPECT_EQ(u.ap_penalty, 0) << c.why;
        EXPECT_EQ(u.flags & (UNIT_DONE | UNIT_HEALING | UNIT_REACTION_SHOOTER), 0u) << c.why;
        EXPECT_EQ(u.flags & (UNIT_VISIBLE | UNIT_MAY_ACT), UNIT_VISIBLE | UNIT_MAY_ACT) << c.why;
    }
}

TEST_F(TurnRules, ATypeThatDoublesItsStrengthStopsAtItsMaximum) {
    // This bit makes the strength double at each turn start: 3 becomes 6, and the next doubling to
    // 12 is cut to strength_max, 10.
    unit_types[12].combat_flags = 0x04;
    BattleUnit& u = f.unit(0, 12, 3, 3);
    u.strength_max = 10;
    u.strength = 3;
    battle_player_turn_start_rules();
    EXPECT_EQ(u.strength, 6);
    battle_player_turn_start_rules();
    EXPECT_EQ(u.strength, 10);
}

// A unit that kept all its points either lowers its countdown or, at 0, gains a level and restarts
// the countdown at entrench_delay - 1. The restart happens at the level limit too, which is why
// the full rows still expect 2.
TEST_F(TurnRules, EntrenchmentCountsDownThenGainsALevelUpToItsLimit) {
    struct Case {
        uint8_t class_bits;
        uint16_t object;
        int spent, level, countdown;
        int want_level, want_countdown;
        const char* why;
    };
    // entrench_delay is 3: a new level restarts the countdown at 2.
    const Case cases[] = {
        {0, 0, 0, 0, 2, 0, 1, "the countdown runs down first"},
        {0, 0, 0, 0, 0, 1, 2, "at 0 a level is gained and the countdown restarts"},
        {0, 0, 0, 2, 0, 2, 2, "two levels at most"},
        {CLASS_PASS_A, 0, 0, 5, 0, 6, 2, "six levels with class bit 1"},
        {CLASS_PASS_A, 0, 0, 6, 0, 6, 2, "and no more"},
        {0, 0x7001, 0, 0, 0, 0, 0, "nothing on a bridge"},
        {0, 0x6001, 0, 0, 0, 1, 2, "other objects entrench"},
        {CLASS_FLYING, 0, 0, 0, 0, 0, 0, "a flying unit never entrenches"},
        {0, 0, 1, 1, 1, 1, 1, "points spent: both kept"},
    };
    unit_types[12].entrench_delay = 3;
    for (const Case& c : cases) {
        // Written for every row, also as 0, or the bridge of one row would still lie under the
        // unit in the next.
        f.object(3, 3, c.object);
        BattleUnit& u = f.unit(60, 12, 3, 3);
        u.class_bits = c.class_bits;
        u.ap_max = 12;
        // Points below ap_max mean that the unit did something this turn. An idle unit with
        // countdown 1 would go to 0, so the kept 1 in the last row shows the rule was skipped.
        u.ap = uint8_t(12 - c.spent);
        u.entrenchment = uint8_t(c.level);
        u.entrench_countdown = uint8_t(c.countdown);
        // Both flags must go in each row, also for units that cannot entrench or have spent
        // points.
        u.flags |= UNIT_STUNNED | UNIT_SUPPRESSED;
        battle_other_side_turn_end_rules();
        EXPECT_EQ(u.entrenchment, c.want_level) << c.why;
        EXPECT_EQ(u.entrench_countdown, c.want_countdown) << c.why;
        EXPECT_EQ(u.flags & (UNIT_STUNNED | UNIT_SUPPRESSED), 0u) << c.why;
    }
}

TEST_F(TurnRules, IdleUnitsLoseMoraleFromTheSixteenthTurnDoubledPastTheTwentySecond) {
    struct Case {
        int rank, idle, morale, difficulty;
        // Rank 0 has amount 12 / 2 + 4 = 10: three quarters is 7, the rest 3, so 7 + rng_below(6)
        // gives 7 to 12. Doubled to 20 it is 15 + rng_below(10), so 15 to 24. Band -1 marks a draw
        // whose result is not used.
        int low, band; // the loss is low + rng_below(band); band 0: no loss and no draw
        const char* why;
    };
    // amount (12 - rank) / 2 + 4, varied to 3/4 of it + rng_below(2 x the rest).
    const Case cases[] = {
        {0, 16, 90, 1, 7, 6, "rank 0 loses 7-12"},
        {11, 16, 90, 1, 3, 2, "rank 11 loses 3-4"},
        {0, 23, 90, 1, 15, 10, "past 22 turns doubled: 15-24"},
        {0, 15, 90, 1, 0, 0, "15 idle turns lose nothing"},
        {0, 16, 60, 1, 0, -1, "at 60 and below nothing is lost (the draw is made)"},
        {0, 16, 5, 2, 7, 6, "on difficulty 2 any morale loses, not below 0"},
    };
    for (const Case& c : cases) {
        difficulty = c.difficulty;
        BattleUnit& u = f.unit(0, 12, 3, 3);
        u.rank = uint8_t(c.rank), u.idle_turns = uint16_t(c.idle), u.morale = uint8_t(c.morale);
        rng_set_state(777);
        // A second generator with the same seed repeats the expected draws, so the test can demand
        // the exact loss and not just its range.
        RngReplay r(777);
        battle_apply_turn_loss();
        int want = c.morale;
        if (c.band > 0) want = std::max(c.morale - (c.low + int(r.below(uint32_t(c.band)))), 0);
        // The rule draws before it looks at the morale, so the replay must use up the same draw,
        // with rank 0's band of 6.
        if (c.band < 0) r.below(6);
        EXPECT_EQ(u.morale, want) << c.why;
        // Comparing the state catches an extra or a missing draw, which would shift every later
        // random number in the battle.
        EXPECT_EQ(rng_get_state(), c.band == 0 ? 777u : r.state) << c.why;
    }
}

TEST_F(TurnRules, TheSelectedUnitStaysOrTheNextOneThatMayActIsTaken) {
    struct Unit {
        int slot, morale;
        bool may_act;
    };
    struct Case {
        int selected;
        // Tells how many entries of units are filled; the rest are zeros and would read as a unit
        // in slot 0.
        int count;
        Unit units[3];
        int want;
        bool any;
        const char* why;
    };
    // The search starts after the selected slot and comes to that slot last. Each unit that may
    // act is taken on the way, and the first with morale above 20 stops it. From slot 2 with
    // morale 10, 15 and 18 in slots 2, 4 and 7 it takes 4, then 7, then wraps round and ends on 2.
    const Case cases[] = {
        {2, 2, {{2, 50, true}, {5, 50, true}}, 2, true, "a unit that may act with morale 21 or more stays"},
        {2, 2, {{2, 20, true}, {5, 50, true}}, 5, true, "morale below 21: the next one"},
        {5, 2, {{2, 50, true}, {5, 50, false}}, 2, true, "the search wraps round the 50 slots"},
        {2, 3, {{2, 10, true}, {4, 15, true}, {7, 18, true}}, 2, true, "none above 20: the last one taken"},
        {2, 3, {{4, 10, true}, {7, 30, true}, {9, 40, true}}, 7, true, "the first above 20 ends the search"},
        {-1, 1, {{3, 50, false}}, -1, false, "nobody may act: the battle is lost"},
    };
    for (const Case& c : cases) {
        // The rows use different slots, so units left from an earlier row could be picked.
        std::memset(battle_units, 0, sizeof battle_units);
        for (int i = 0; i < c.count; ++i) {
            const Unit& u = c.units[i];
            BattleUnit& b = f.unit(std::clamp(u.slot, 0, 49), 12, u.slot, 3);
            b.morale = uint8_t(u.morale);
            b.flags = u.may_act ? uint32_t(UNIT_MAY_ACT) : 0u;
        }
        selected_unit = c.selected;
        EXPECT_EQ(battle_pick_selected_unit(), c.any) << c.why;
        EXPECT_EQ(selected_unit, c.want) << c.why;
    }
}

TEST_F(TurnRules, TheTypesOfOwnUnitsAndOfSeenEnemiesAreMarkedSeen) {
    f.type(80);
    f.type(30).ability = 3;
    // No unit of type 31 is on the map, so its mark can come only from the seen type 30 that names
    // it here.
    unit_types[30].ability_param_b = 31;
    f.type(31);
    f.type(40);
    f.unit(0, 12, 1, 1);
    f.unit(50, 30, 5, 5).flags |= UNIT_VISIBLE;
    f.unit(51, 80, 6, 6);
    // Unit 51 is not flagged visible itself; the seen cell under it is enough. Unit 50 takes the
    // other way, through its own flag.
    f.at(6, 6).seen_player = 1;
    f.unit(52, 40, 8, 8); // neither seen nor visible
    battle_mark_seen_unit_types();
    EXPECT_EQ(unit_type_availability[12], 3) << "own units: seen and the campaign's";
    EXPECT_EQ(unit_type_availability[30], 1) << "a seen enemy type up to 73: seen only";
    EXPECT_EQ(unit_type_availability[31], 1) << "the type it turns back into";
    EXPECT_EQ(unit_type_availability[80], 3) << "a seen enemy type above 73: both bits";
    EXPECT_EQ(unit_type_availability[40], 0) << "an enemy not seen";
}

} // namespace
