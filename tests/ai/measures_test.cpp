/*
 * Pins down the figures the AI bases its decisions on: a percentage curve, directions and
 * distances on the staggered grid, the expected effect of an attack, the score of a target and the
 * worth of a unit. Most tests are tables in which a row changes one or two factors from a plain
 * case, so a failing row points at the factor concerned. ai_attack_score takes an estimate as an
 * argument; the tests pass it by hand, which keeps the score separate from ai_attack_estimate.
 * Where rows alter units, either a fresh fixture is built for each row or the cells used are
 * cleared by hand.
 */
#include "ai/measures.h"
#include "tests/ai/ai_fixture.h"

namespace {

TEST(AiMeasures, PercentCurve) {
    // At or above the limit the answer is 100, at or below zero it is 0, and fractions are
    // dropped: 13.53 becomes 13.
    struct Case {
        float x;
        int limit, want;
    };
    const Case cases[] = {
        {10.0f, 10, 100}, {10.5f, 10, 100}, {0.0f, 10, 0}, {-3.0f, 10, 0}, {5.0f, 10, 13}, // 100 e^-2 = 13.53
        {12.0f, 12, 100}, {6.0f, 12, 13}, // the blast's limit: halfway is e^-2 again
        {1.0f, 0, 100},                   // a limit of 0: everything above it is 100
    };
    for (const Case& c : cases) EXPECT_EQ(ai_percent_curve(c.x, c.limit), c.want) << c.x << " / " << c.limit;
}

TEST(AiMeasures, DirectionsBetweenCellsAndUnits) {
    AiFixture f;
    // Degrees run anticlockwise from east, and a smaller row number is up, so row 6 seen from row
    // 10 is 90. A cell compared with itself also answers 90.
    struct Case {
        int col, row, want;
    };
    // From (4, 10), both even rows share the half-cell shift.
    const Case cases[] = {{7, 10, 0}, {4, 6, 90}, {1, 10, 180}, {4, 14, 270}, {4, 10, 90}};
    f.enemy(50, 1, 4, 10);
    for (const Case& c : cases) {
        EXPECT_EQ(ai_direction_between_cells(f.cell(4, 10), f.cell(c.col, c.row)), c.want)
            << c.col << "," << c.row;
        // Two units cannot share the cell, so this row is checked for cells only.
        if (c.col == 4 && c.row == 10) continue;
        f.player(0, 2, c.col, c.row);
        EXPECT_EQ(ai_direction_between_units(50, 0), c.want) << c.col << "," << c.row;
        // Clears both slot and cell, so that the next row starts clean; the check after the loop
        // also relies on unit 0 being gone.
        battle_units[0].slot_id = 0;
        f.at(c.col, c.row).ground_unit = 0;
    }
    // An absent unit has no direction.
    EXPECT_EQ(ai_direction_between_units(50, 0), 0);
    // Odd rows lie half a cell to the west: (4, 11) is south-west of (4, 10), below 270.
    int sw = ai_direction_between_cells(f.cell(4, 10), f.cell(4, 11));
    EXPECT_GT(sw, 180);
    EXPECT_LT(sw, 270);
}

TEST(AiMeasures, AwayAndOpposite) {
    struct Away {
        int a, b, want;
    };
    // The answer points away from the middle of the shorter arc. For 100 and 300 that arc runs
    // through 0 and has its middle at 20, so the answer is 200; a plain average would be 200
    // before turning round and give 20.
    for (const Away& c : {Away{10, 350, 180}, Away{100, 300, 200}, Away{80, 100, 270}, Away{350, 10, 180}})
        EXPECT_EQ(ai_away_direction(c.a, c.b), c.want) << c.a << "," << c.b;
    struct Opp {
        int a, b, want;
    };
    // Being 10 degrees off an exact 180 still counts as opposite (10 and 200), while 16 off does
    // not, on either side (206 and 174).
    for (const Opp& c : {Opp{10, 190, 1}, Opp{10, 200, 1}, Opp{10, 206, 0}, Opp{10, 174, 0}, Opp{200, 10, 1}})
        EXPECT_EQ(ai_directions_opposite(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST(AiMeasures, UnitDistanceOnTheStaggeredGrid) {
    AiFixture f;
    struct Case {
        int col, row, want;
        const char* why;
    };
    // Row 11 lies half a cell west of row 10, so columns 5 and 6 both touch (5, 10) and column 4
    // is one step further.
    const Case cases[] = {
        {8, 10, 3, "same row"},
        {5, 14, 2, "two rows of the same parity per step"},
        {5, 11, 1, "south-west neighbour of an even row"},
        {6, 11, 1, "south-east neighbour"},
        {4, 11, 2, "west, then south-west"},
    };
    f.enemy(50, 1, 5, 10);
    for (const Case& c : cases) {
        f.player(0, 2, c.col, c.row);
        EXPECT_EQ(ai_unit_distance(50, 0), c.want) << c.why;
        EXPECT_EQ(ai_unit_distance(0, 50), c.want) << c.why << " (reversed)";
        // Slot 0 is placed anew for the next row, so the cell it leaves must be emptied here.
        f.at(c.col, c.row).ground_unit = 0;
    }
}

TEST(AiMeasures, AttackEstimateFollowsTheDamageRuleWithoutEntrenchment) {
    AiFixture f;
    BattleUnit& a = f.enemy(50, 1, 10, 20);
    BattleUnit& t = f.player(0, 2, 12, 20);
    // The quotient is 6.86, and its fraction is lost in the result.
    a.attack[0] = 14; // 4 over the defence of 10: 16 x 84 / 196 + 16 = 22
    EXPECT_EQ(ai_attack_estimate(50, 0), 22);
    t.entrenchment = 3; // counted, the defence would be 25 and the estimate 1
    EXPECT_EQ(ai_attack_estimate(50, 0), 22);
    const uint32_t before = rng_get_state();
    ai_attack_estimate(50, 0);
    EXPECT_EQ(rng_get_state(), before) << "at difficulty 1 an estimate draws nothing";

    t.class_bits = CLASS_FLYING;
    // The other two attacks are made strong, so only the missing air attack can cause the refusal.
    a.attack[0] = a.attack[1] = 50;
    a.attack[2] = 0;
    EXPECT_EQ(ai_attack_estimate(50, 0), AI_CANNOT_ATTACK) << "no air attack against a flyer";
    t.class_bits = CLASS_TARGET_1;
    // attack[0] is still 50, which shows that it does not help against a class 1 target.
    a.attack[1] = 0;
    EXPECT_EQ(ai_attack_estimate(50, 0), AI_CANNOT_ATTACK) << "no attack against class 1";
}

TEST(AiMeasures, UnratedAttackerTypeEstimatesTenOrNothing) {
    AiFixture f;
    unit_types[1].combat_flags = AI_TYPE_FLAG_NOT_RATED;
    f.enemy(50, 1, 10, 20);
    BattleUnit& t = f.player(0, 2, 12, 20);
    struct Case {
        int penalty, want;
    };
    // The target's 12 points less the penalty must cover its attack cost of 4.
    for (const Case& c : {Case{0, 10}, Case{8, 10}, Case{9, AI_CANNOT_ATTACK}}) {
        t.ap_penalty = static_cast<uint8_t>(c.penalty);
        EXPECT_EQ(ai_attack_estimate(50, 0), c.want) << c.penalty;
    }
}

TEST(AiMeasures, AttackScore) {
    // The attack, defence and strength columns describe the target; the attacker only supplies its
    // class, which decides which of the target's attacks is counted against it. A damage_single of
    // -1 means the target is an ordinary unit of several figures.
    struct Case {
        const char* why;
        int target_slot, target_type;
        uint8_t attacker_class;
        int attack0, attack2, defence, strength, reserve, damage_single;
        bool acted, officer;
        int estimate, want;
    };
    // Ordinary target of class 0: s = e x (a / d) x h x (a / 10).
    const Case cases[] = {
        {"a 20, d 10: 22 x 2 x 1 x 2", 0, 2, CLASS_TARGET_0, 20, 0, 10, 10, 0, -1, false, false, 22, 88},
        {"acted this turn doubles", 0, 2, CLASS_TARGET_0, 20, 0, 10, 10, 0, -1, true, false, 22, 176},
        {"the mission's special unit doubles", 48, 2, CLASS_TARGET_0, 20, 0, 10, 10, 0, -1, false, false, 22,
         176},
        {"an officer doubles", 0, 2, CLASS_TARGET_0, 20, 0, 10, 10, 0, -1, false, true, 22, 176},
        {"all three", 49, 2, CLASS_TARGET_0, 20, 0, 10, 10, 0, -1, true, true, 22, 704},
        {"no attack: e x 0.2", 0, 2, CLASS_TARGET_0, 0, 0, 10, 10, 0, -1, false, false, 22, 4},
        {"never below 1", 0, 2, CLASS_TARGET_0, 0, 0, 10, 10, 0, -1, false, false, 1, 1},
        {"defence 0 counts as 1", 0, 2, CLASS_TARGET_0, 20, 0, 0, 10, 0, -1, false, false, 22, 880},
        {"an attacker of no class meets no attack", 0, 2, 0, 20, 0, 10, 10, 0, -1, false, false, 22, 4},
        {"a flying attacker meets the air attack", 0, 2, CLASS_FLYING, 0, 20, 10, 10, 0, -1, false, false, 22,
         88},
        {"health 4 of 10", 0, 2, CLASS_TARGET_0, 20, 0, 10, 4, 0, -1, false, false, 22, 35},
        {"reserve counts 60 %: 7 of 10 is whole", 0, 2, CLASS_TARGET_0, 20, 0, 10, 4, 5, -1, false, false, 22,
         88},
        {"health floor 0.2", 0, 2, CLASS_TARGET_0, 20, 0, 10, 1, 0, -1, false, false, 22, 17},
        {"single figure, damage 999: still whole", 0, 2, CLASS_TARGET_0, 20, 0, 10, 1, 0, 999, false, false,
         22, 88},
        {"type 30: e x 4", 0, 30, CLASS_TARGET_0, 0, 0, 10, 10, 0, -1, false, false, 22, 88},
        {"type 31 acted: e x 8", 0, 31, CLASS_TARGET_0, 0, 0, 10, 10, 0, -1, true, false, 22, 176},
        {"type 71: e x 4 x h", 0, 71, CLASS_TARGET_0, 0, 0, 10, 4, 0, -1, false, false, 22, 35},
        {"type 71 has no floor of 1", 0, 71, CLASS_TARGET_0, 0, 0, 10, 10, 0, -1, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so flags, marks and classes set by one row cannot reach the
        // next.
        AiFixture f;
        f.type(c.target_type);
        BattleUnit& a = f.enemy(50, 1, 10, 20);
        a.class_bits = c.attacker_class;
        BattleUnit& t = f.player(c.target_slot, c.target_type, 12, 20);
        t.attack[0] = static_cast<uint8_t>(c.attack0);
        t.attack[2] = static_cast<uint8_t>(c.attack2);
        t.defence = static_cast<uint8_t>(c.defence);
        // A target with a maximum strength of 1 is a single figure. Its health counts as whole
        // even at damage 999, so the row expects the full 88 and not the floor of 17.
        if (c.damage_single >= 0) {
            t.strength_max = t.strength = 1;
            t.damage = static_cast<int16_t>(c.damage_single);
        } else {
            t.strength = static_cast<uint8_t>(c.strength);
            t.strength_reserve = static_cast<uint8_t>(c.reserve);
        }
        // The healing flag is what marks the target as having acted this turn in these rows.
        if (c.acted) t.flags |= UNIT_HEALING;
        if (c.officer) t.command_mark = MARK_CARRIES_OFFICER;
        EXPECT_EQ(ai_attack_score(c.target_slot, 50, c.estimate), c.want) << c.why;
    }
}

TEST(AiMeasures, CombatValueAndInitiative) {
    struct Case {
        const char* why;
        int attack, defence, strength, ability;
        float want;
    };
    // (a / 8 + a / d + 2 with an ability) x health, health 0.4-1.0.
    const Case cases[] = {
        {"whole", 10, 10, 10, 0, 2.25f},         {"an ability", 10, 10, 10, 6, 4.25f},
        {"half strength", 10, 10, 5, 0, 1.125f}, {"health floor 0.4", 10, 10, 3, 0, 0.9f},
        {"no defence", 10, 0, 10, 0, 1.25f},     {"0.9 counts whole", 10, 10, 9, 0, 2.25f},
    };
    // Worked through for half strength: 10 / 8 + 10 / 10 = 2.25, times 0.5 gives 1.125. Strength 3
    // is raised to 0.4 and gives 0.9, and with no defence the second term drops out, leaving 1.25.
    for (const Case& c : cases) {
        AiFixture f;
        BattleUnit& u = f.enemy(50, 1, 10, 20);
        // A smaller attack beside the row's value: the expected figures hold only if the 10 alone
        // is used, not the 4 or the sum.
        u.attack[0] = 4;
        u.attack[1] = static_cast<uint8_t>(c.attack);
        u.defence = static_cast<uint8_t>(c.defence);
        u.strength = static_cast<uint8_t>(c.strength);
        unit_types[1].ability = static_cast<uint16_t>(c.ability);
        // No row expects a negative value, so a call that wrote nothing through the pointer would
        // fail.
        float v = -1.0f;
        ai_unit_combat_value(50, &v);
        EXPECT_FLOAT_EQ(v, c.want) << c.why;
    }
    AiFixture f;
    unit_types[1].initiative = 5;
    f.enemy(50, 1, 10, 20).rank = 3;
    // The type's 5 and the unit's rank of 3 are added.
    EXPECT_EQ(ai_unit_initiative(50), 8);
}

} // namespace
