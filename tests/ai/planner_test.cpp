/*
 * Checks the orders the planner hands to enemy groups in small hand-placed battles. A test places
 * units through the fixture, lets group_both_sides form the numbered groups, changes group fields
 * or flags by hand where it needs to, runs one planning routine and reads the outcome from the
 * global ai_enemy_groups. Changes made by hand to a group come after the grouping, which is what
 * gives the group its number. What a group's target holds depends on its order: a unit slot for an
 * attack, a retreat or a join, a cell for a kamikaze order.
 */
#include "tests/ai/ai_fixture.h"

namespace {

// One seen player unit (slot 0, attack 20, defence 10) on (10, 20); two enemy units
// next to it with defences 13 and 12, so that its estimates against them are 37 and 43
// (P = 80); their attacks give E; a far group of three keeps some group above two
// members. Group 1 is the pair, group 2 the far three.
struct Contact : AiFixture {
    explicit Contact(int attack_a, int attack_b) {
        BattleUnit& p = player(0, 2, 10, 20, true);
        p.attack[0] = 20;
        p.defence = 10;
        BattleUnit& a = enemy(50, 1, 14, 20);
        a.defence = 13;
        a.attack[0] = static_cast<uint8_t>(attack_a);
        BattleUnit& b = enemy(51, 1, 15, 20);
        b.defence = 12;
        b.attack[0] = static_cast<uint8_t>(attack_b);
        for (int s = 52; s <= 54; s++) enemy(s, 1, 28 + s - 52, 45);
        group_both_sides();
    }
};

// The ratio is the pair's summed estimates over the player unit's, times the advantage in numbers:
// 22 + 26 = 48, 48 / 80 = 0.6, times 2 members gives 1.2. The rows show on which side of a bound
// the exact value falls: 1.2 is still a bound attack, 1.3 no longer is.
TEST(AiPlanner, StrengthRatioAtItsBounds) {
    struct Case {
        const char* why;
        int attack_a, attack_b;
        float ratio;
        uint16_t order;
    };
    // E / P x m with m = 2 members against 1.
    const Case cases[] = {
        {"16 + 16 against 80: exactly 0.8, a defence", 10, 10, 0.8f, AI_ORDER_STATIC_DEFENCE},
        {"22 + 26 against 80: exactly 1.2, a bound attack", 14, 15, 1.2f, AI_ORDER_BOUND_ATTACK},
        {"26 + 26 against 80: 1.3, a free attack", 15, 15, 1.3f, AI_ORDER_FREE_ATTACK},
        {"4 + 4 against 80: 0.2, a retreat along a safe route", 1, 1, 0.2f, AI_ORDER_RETREAT},
    };
    for (const Case& c : cases) {
        Contact f(c.attack_a, c.attack_b);
        // The indices 1 and 2 used below hold only if the pair and the far three stay separate
        // groups.
        ASSERT_EQ(ai_enemy_group_count, 2u);
        float r = -1.0f;
        ai_group_strength_ratio(1, 1, &r);
        EXPECT_EQ(r, c.ratio) << c.why;
        // The replay starts from the state before the pass and repeats the draws expected of it:
        // one below 29 only when the order is a static defence, then one below 59 in each case.
        // Equal end states show that the planner drew neither more nor less.
        RngReplay replay(rng_get_state());
        if (c.order == AI_ORDER_STATIC_DEFENCE) replay.below(29);
        replay.below(59);
        ai_plan_enemy_turn();
        EXPECT_EQ(ai_enemy_groups[1].order, c.order) << c.why;
        EXPECT_EQ(rng_get_state(), replay.state) << c.why << ": the draws of the pass";
        const bool attack = c.order == AI_ORDER_FREE_ATTACK || c.order == AI_ORDER_BOUND_ATTACK;
        if (attack) {
            EXPECT_EQ(ai_enemy_groups[1].target, 0) << c.why;
        }
        if (c.order == AI_ORDER_RETREAT) {
            EXPECT_EQ(ai_enemy_groups[1].target, ai_enemy_groups[2].strongest);
        }
        // Whatever the contact, the idle far group is sent to help against the player unit.
        if (!attack) {
            EXPECT_EQ(ai_enemy_groups[2].order, AI_ORDER_MOVE_ATTACK) << c.why;
            EXPECT_EQ(ai_enemy_groups[2].target2, 0) << c.why;
        }
    }
}

TEST(AiPlanner, RetreatOnlyAlongAThreatFreeRoute) {
    // The attacks are those of the retreat row above, ratio 0.2, so the threatened column alone
    // turns the retreat into a defence. It runs the full height of the map because a gap would
    // leave a way round.
    Contact f(1, 1);
    // Player unit 0 threatens a whole column between the pair and the far group.
    for (int row = 0; row < AiFixture::H; row++) map_cells[f.cell(22, row)].threat_mask[0] = 1;
    ai_plan_enemy_turn();
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_STATIC_DEFENCE);
}

TEST(AiPlanner, SingleGroupCases) {
    struct Case {
        const char* why;
        int members;
        bool seen, remembered;
        uint16_t order, target2;
    };
    const Case cases[] = {
        {"nothing seen, two members: kamikaze on player group 1's strongest", 2, false, true,
         AI_ORDER_KAMIKAZE, 1},
        {"nothing seen or remembered, three members: a random move", 3, false, false, AI_ORDER_RANDOM_MOVE,
         0},
        {"three members, unit 1 remembered", 3, false, true, AI_ORDER_KAMIKAZE, 1},
        {"a seen group", 3, true, false, AI_ORDER_KAMIKAZE, 1},
    };
    for (const Case& c : cases) {
        AiFixture f;
        // Unit 1 has to be the strongest of player group 1, so that target2 = 1 tells it from unit
        // 0.
        f.player(0, 2, 10, 40).attack[0] = 5; // weaker than unit 1, forgotten
        f.player(1, 2, 11, 40, c.seen);
        if (c.remembered) {
            battle_units[1].flags |= UNIT_SPOTTED;
            ai_seen_units[1] = {static_cast<uint16_t>(f.cell(11, 40)), 4};
        }
        for (int i = 0; i < c.members; i++) f.enemy(50 + i, 1, 10 + i, 20);
        f.group_both_sides();
        ai_plan_enemy_turn();
        const AiGroup& g = ai_enemy_groups[1];
        EXPECT_EQ(g.order, c.order) << c.why;
        // A kamikaze order names the unit in target2 and its cell in target. The target2 of a row
        // is compared only for this order.
        if (c.order == AI_ORDER_KAMIKAZE) {
            EXPECT_EQ(g.target2, c.target2) << c.why;
            EXPECT_EQ(g.target, f.cell(11, 40)) << c.why;
        } else {
            EXPECT_EQ(g.target, 0) << c.why;
        }
        EXPECT_TRUE(g.state_flags & GROUP_TO_PREPARE) << c.why;
    }
}

TEST(AiPlanner, SingleGroupTakesTheWeakestVisibleGroupItOutweighs) {
    AiFixture f;
    f.player(0, 2, 10, 40, true);               // group 1, strength 30
    f.player(1, 2, 30, 40, true).attack[0] = 1; // group 2, strength 21, easily outweighed
    for (int i = 0; i < 3; i++) f.enemy(50 + i, 1, 10 + i, 20);
    f.group_both_sides();
    ASSERT_EQ(ai_player_group_count, 2u);
    ai_plan_enemy_turn();
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_KAMIKAZE);
    // This is unit slot 1, the only member of player group 2, not group number 1.
    EXPECT_EQ(ai_enemy_groups[1].target2, 1);
}

TEST(AiPlanner, SmallGroupsAllMarchOnTheNearestVisibleGroup) {
    AiFixture f;
    f.player(0, 2, 10, 40, true);
    f.player(1, 2, 34, 40, true);
    f.enemy(50, 1, 12, 20);
    f.enemy(60, 1, 33, 20);
    f.group_both_sides();
    ai_plan_enemy_turn();
    // Which single unit got which group number is looked up, not assumed. Unit 50 is 2 columns
    // from player unit 0 and unit 60 is 1 column from player unit 1, with 20 rows between them in
    // both cases.
    const int near_0 = battle_units[50].ai_group, near_1 = battle_units[60].ai_group;
    EXPECT_EQ(ai_enemy_groups[near_0].order, AI_ORDER_MOVE_ATTACK);
    EXPECT_EQ(ai_enemy_groups[near_0].target2, 0);
    EXPECT_EQ(ai_enemy_groups[near_1].order, AI_ORDER_MOVE_ATTACK);
    EXPECT_EQ(ai_enemy_groups[near_1].target2, 1);
}

TEST(AiPlanner, ReplanningKeepsOnlyStandingOrders) {
    AiFixture f;
    f.player(0, 2, 10, 55);
    f.enemy(50, 1, 10, 20).behaviour = 1;
    for (int i = 0; i < 3; i++) f.enemy(51 + i, 1, 30 + i, 20);
    f.group_both_sides();
    ai_enemy_groups[2].order = AI_ORDER_MOVE_TO_PLACE;
    ai_enemy_groups[2].target = static_cast<uint16_t>(f.cell(5, 30));
    ai_player_revealed = 1;
    ai_plan_enemy_turn();
    EXPECT_EQ(ai_player_revealed, 0);
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_WAIT_CONTACT);
    EXPECT_NE(ai_enemy_groups[2].order, AI_ORDER_MOVE_TO_PLACE) << "planned afresh";
}

TEST(AiPlanner, TargetsThatAreGoneDropTheirOrders) {
    AiFixture f;
    f.player(0, 2, 10, 55);
    for (int i = 0; i < 3; i++) f.enemy(50 + i, 1, 10 + i, 20);
    for (int i = 0; i < 3; i++) f.enemy(53 + i, 1, 30 + i, 20);
    f.group_both_sides();
    ai_enemy_groups[1].order = AI_ORDER_BOUND_ATTACK;
    ai_enemy_groups[1].target = AI_TARGET_NONE;
    ai_enemy_groups[2].order = AI_ORDER_MOVE_ATTACK;
    ai_enemy_groups[2].target2 = 0x00FF; // read as a signed byte: -1
    ai_plan_enemy_turn();
    for (int g = 1; g <= 2; g++) {
        uint16_t o = ai_enemy_groups[g].order;
        EXPECT_TRUE(o != AI_ORDER_BOUND_ATTACK && o != AI_ORDER_NONE) << g << ": " << o;
        // An implication: a move attack is allowed as the new order, but only with a target2 that
        // resolves to a unit on the field.
        EXPECT_TRUE(o != AI_ORDER_MOVE_ATTACK || ai_field_unit(ai_enemy_groups[g].target2) >= 0) << g;
    }
}

TEST(AiPlanner, CoordinationPairsTheNearestGroups) {
    AiFixture f;
    f.player(0, 2, 10, 55);
    f.enemy(50, 1, 5, 20);
    f.enemy(51, 1, 12, 20);
    f.enemy(52, 1, 34, 20);
    for (int i = 0; i < 3; i++) f.enemy(53 + i, 1, 20 + i, 40); // keeps step 6 away
    f.group_both_sides();
    // A standing order takes group 4 out of the pairing, which leaves groups 1 to 3. Units 50 and
    // 51 are 7 columns apart, 51 and 52 are 22, so the first two join each other and group 3 is
    // left over.
    ai_enemy_groups[4].order = AI_ORDER_STATIC_DEFENCE;
    ai_coordinate_groups();
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_JOIN);
    EXPECT_EQ(ai_enemy_groups[1].target, 51);
    EXPECT_EQ(ai_enemy_groups[2].order, AI_ORDER_JOIN);
    EXPECT_EQ(ai_enemy_groups[2].target, 50);
    EXPECT_EQ(ai_enemy_groups[2].speed, 4) << "the steps it keeps after an attack: (12 - 4) / 2";
    EXPECT_EQ(ai_enemy_groups[3].order, AI_ORDER_NONE) << "three candidates give one pair";

    // The second mode sends every group to the strongest and switches back.
    ai_enemy_groups[1].order = ai_enemy_groups[2].order = AI_ORDER_NONE;
    // With the first two orders cleared, groups 1 to 3 are candidates again, and attack 30 makes
    // group 3 the strongest.
    battle_units[52].attack[0] = 30;
    ai_update_player_groups(0);
    ai_coordination_mode = 1;
    ai_coordinate_groups();
    EXPECT_EQ(ai_coordination_mode, 2);
    EXPECT_EQ(ai_enemy_groups[3].order, AI_ORDER_STATIC_DEFENCE);
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_JOIN);
    EXPECT_EQ(ai_enemy_groups[1].target, 52);
}

TEST(AiPlanner, ReinforcementsWithoutStepsComeLast) {
    AiFixture f;
    f.player(0, 2, 10, 20, true);
    f.enemy(50, 1, 12, 20);
    f.enemy(51, 1, 13, 20);
    // This unit is nearer to the player unit than unit 56, 20 rows away against 30, yet its group
    // comes second, because ap_step 0 means that it cannot step.
    f.enemy(55, 1, 30, 40).ap_step = 0;
    f.enemy(56, 1, 30, 50);
    f.group_both_sides();
    ASSERT_EQ(ai_enemy_group_count, 3u);
    ai_player_groups[1].strength = 1000; // nobody is enough: every idle group is sent
    uint8_t buffer[AI_GROUP_SLOTS];
    // Group 1 holds an order, so only groups 2 and 3 are idle.
    ai_enemy_groups[1].order = AI_ORDER_STATIC_DEFENCE;
    ai_send_reinforcements(1, 1, buffer);
    EXPECT_EQ(ai_enemy_groups[2].order, AI_ORDER_MOVE_ATTACK);
    EXPECT_EQ(ai_enemy_groups[3].order, AI_ORDER_MOVE_ATTACK);
    // With a weak target the first in key order is enough: the group that can step.
    ai_enemy_groups[2].order = ai_enemy_groups[3].order = AI_ORDER_NONE;
    ai_player_groups[1].strength = 1;
    ai_send_reinforcements(1, 1, buffer);
    const int stepping = battle_units[56].ai_group, stuck = battle_units[55].ai_group;
    EXPECT_EQ(ai_enemy_groups[stepping].order, AI_ORDER_MOVE_ATTACK);
    EXPECT_EQ(ai_enemy_groups[stuck].order, AI_ORDER_NONE);
}

} // namespace
