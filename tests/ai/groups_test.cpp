/*
 * Checks how units are sorted into AI groups and how the group records are measured and kept up.
 * ai_form_groups numbers the groups of one side from 1 and stores the number in each unit;
 * ai_update_player_groups then counts and measures the members, and also closes gaps among the
 * enemy groups. ai_create_group adds a group for units that arrive later and measures it at once.
 * Tests place their units first, because the functions read the global unit and cell tables, and
 * refresh the records before reading member counts.
 */
#include "tests/ai/ai_fixture.h"

namespace {

// The number indexes the group records of the unit's own side, which start at 1.
int group_of(int slot) {
    return battle_units[slot].ai_group;
}

TEST(AiGroups, LinkedAtDistanceAndRouteFiveNotSix) {
    struct Case {
        const char* why;
        int col_b;
        bool wall; // a wall across the straight way forces a detour
        int groups;
    };
    const Case cases[] = {
        {"five apart, five steps", 15, false, 1},
        {"six apart", 16, false, 2},
        {"three apart but a seven-step detour", 13, true, 2},
    };
    for (const Case& c : cases) {
        AiFixture f;
        f.enemy(50, 1, 10, 20);
        f.enemy(51, 1, c.col_b, 20);
        if (c.wall)
            for (int row = 16; row <= 24; row++) f.object(11, row, 0xA001);
        // The return value counts the units grouped, not the groups; the number of groups is in
        // the global.
        EXPECT_EQ(ai_form_groups(AI_SIDE_ENEMY), 2) << c.why;
        EXPECT_EQ(ai_enemy_group_count, static_cast<uint32_t>(c.groups)) << c.why;
        EXPECT_EQ(group_of(50), 1) << c.why;
    }
}

TEST(AiGroups, ScriptedBehavioursSplitGroupsAndSeedOrders) {
    AiFixture f;
    f.enemy(50, 1, 10, 20).behaviour = 1;
    f.enemy(51, 1, 11, 20).behaviour = 2;
    f.enemy(52, 1, 12, 20).behaviour = 2;
    f.enemy(53, 1, 30, 20).behaviour = 3;
    f.enemy(54, 1, 30, 40);
    ai_form_groups(AI_SIDE_ENEMY);
    // The four groups are 50 alone, 51 with 52, 53 alone and 54 alone.
    ASSERT_EQ(ai_enemy_group_count, 4u);
    EXPECT_NE(group_of(50), group_of(51)) << "adjacent, but waiting for contact and tough defence";
    EXPECT_EQ(group_of(51), group_of(52));
    EXPECT_EQ(ai_enemy_groups[group_of(50)].order, AI_ORDER_WAIT_CONTACT);
    EXPECT_EQ(ai_enemy_groups[group_of(51)].order, AI_ORDER_SUICIDAL_DEFENCE);
    EXPECT_EQ(ai_enemy_groups[group_of(53)].order, AI_ORDER_RECON);
    EXPECT_EQ(ai_enemy_groups[group_of(54)].order, AI_ORDER_NONE);

    // The player's side is grouped without behaviours and seeds nothing.
    f.player(0, 2, 10, 30).behaviour = 1;
    f.player(1, 2, 11, 30).behaviour = 2;
    // Planted so that a player-side pass that wrongly seeded orders would overwrite it.
    ai_enemy_groups[1].order = AI_ORDER_STATIC_DEFENCE;
    ai_form_groups(AI_SIDE_PLAYER);
    EXPECT_EQ(ai_player_group_count, 1u);
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_STATIC_DEFENCE);
}

TEST(AiGroups, SpecialMoversKeepTheirGroupsOnlyAmongThemselves) {
    // Along one row, five apart: P1 - F1 - X - P2. Plain units are listed first, so P1
    // and F1 get one number, X and P2 another, before F1 and X are compared.
    for (bool x_flies : {true, false}) {
        AiFixture f;
        UnitType& flyer = f.type(3);
        flyer.class_bits = CLASS_FLYING;
        f.enemy(50, 1, 10, 20);
        f.enemy(51, 3, 15, 20);
        // Only the type of X changes between the two runs; the positions stay the same, so the
        // link from F1 to X is always five columns.
        f.enemy(52, x_flies ? 3 : 1, 20, 20);
        f.enemy(53, 1, 25, 20);
        ai_form_groups(AI_SIDE_ENEMY);
        if (x_flies) {
            EXPECT_EQ(ai_enemy_group_count, 2u) << "two flyers with different numbers stay apart";
            EXPECT_EQ(group_of(50), group_of(51));
            EXPECT_EQ(group_of(52), group_of(53));
        } else {
            EXPECT_EQ(ai_enemy_group_count, 1u) << "a flyer and a plain unit join, and P1 follows";
            // Joining renumbers the whole group: P1 was linked only to F1, yet must end up with
            // the same number as X and P2.
            for (int s = 50; s <= 53; s++) EXPECT_EQ(group_of(s), 1) << s;
        }
    }
}

TEST(AiGroups, FiftyIsolatedUnitsMakeFortyNineGroups) {
    AiFixture f;
    f.map(60, 100);
    int slot = 50;
    // Five rows of ten units. Columns 6 apart are six steps and rows 14 apart are seven, since a
    // step covers two rows, so no pair is within the limit of five.
    for (int row = 10; row <= 66; row += 14)
        for (int col = 2; col <= 56; col += 6) f.enemy(slot++, 1, col, row);
    ASSERT_EQ(slot, 100);
    EXPECT_EQ(ai_form_groups(AI_SIDE_ENEMY), 50);
    EXPECT_EQ(ai_enemy_group_count, 49u);
    EXPECT_EQ(group_of(98), 49);
    EXPECT_EQ(group_of(99), 49) << "the unit that would need group 50 joins 49";
    for (int s = 50; s < 100; s++) EXPECT_LE(group_of(s), 49) << s;
    // Member counts are filled in by the refresh, so it must run before the next check.
    ai_update_player_groups(0);
    EXPECT_EQ(ai_enemy_groups[49].member_count, 2);

    // A group made for an arriving unit also stops at 49, which keeps its order.
    ai_enemy_groups[49].order = AI_ORDER_RECON;
    // Unit 99 is taken off by hand, with its slot, cell and group number all cleared, so that it
    // can be placed again as a newcomer without a group.
    battle_units[99].slot_id = 0;
    f.at(56, 66).ground_unit = 0;
    battle_units[99].ai_group = 0;
    f.enemy(99, 1, 56, 80);
    const uint8_t arriving[] = {99};
    EXPECT_EQ(ai_create_group(arriving, 1), 49);
    // Units 98 and 99 make 2; adding the newcomer to the old count would have given 3.
    EXPECT_EQ(ai_enemy_groups[49].member_count, 2) << "recounted";
    EXPECT_EQ(ai_enemy_groups[49].order, AI_ORDER_RECON);
}

TEST(AiGroups, CreateGroupMeasuresItsUnits) {
    AiFixture f;
    f.enemy(50, 1, 10, 20);
    ai_form_groups(AI_SIDE_ENEMY);
    BattleUnit& a = f.enemy(60, 1, 20, 40);
    BattleUnit& b = f.enemy(61, 1, 21, 40);
    a.attack[0] = a.attack[1] = a.attack[2] = 0;
    b.attack[0] = b.attack[1] = b.attack[2] = 0;
    // The group moves at the pace of its slowest member: unit 60 manages 12 / 2 = 6 steps, unit 61
    // only 3.
    b.ap_max = 6; // 3 steps of 2
    const uint8_t both[] = {60, 61};
    // Unit 50 already holds group 1, so the new group gets 2.
    ASSERT_EQ(ai_create_group(both, 2), 2);
    const AiGroup& g = ai_enemy_groups[2];
    EXPECT_EQ(g.member_count, 2);
    EXPECT_EQ(g.strength, 0);
    // 0xFF means that no unit was found; a strength of 0 does not qualify a member.
    EXPECT_EQ(g.strongest, 0xFF) << "every strength is 0";
    EXPECT_EQ(g.leader, 60);
    EXPECT_EQ(g.speed, 3);
    EXPECT_EQ(g.reference, 60);
    EXPECT_EQ(g.order, AI_ORDER_NONE);
    EXPECT_EQ(ai_enemy_group_count, 2u);
}

TEST(AiGroups, PlayerGroupsFromWhatTheOtherSideKnows) {
    AiFixture f;
    // Strengths 10 + 2 x 10 + 2 x 0 = 30 and, for slot 2, 50.
    f.player(0, 2, 10, 20, true);
    f.player(1, 2, 11, 20);
    f.player(2, 2, 12, 20).attack[2] = 10;
    f.player(3, 2, 30, 40);                                        // alone and unknown
    ai_seen_units[1] = {static_cast<uint16_t>(f.cell(11, 20)), 3}; // still remembered
    ai_form_groups(AI_SIDE_PLAYER);
    ASSERT_EQ(ai_player_group_count, 2u);
    ai_update_player_groups(0);
    EXPECT_EQ(ai_player_unit_count, 4);
    EXPECT_EQ(ai_player_spotted_count, 0) << "counted before this refresh marks them";

    const AiGroup& g = ai_player_groups[1];
    EXPECT_EQ(g.member_count, 3);
    // Unit 0 is in sight and unit 1 is remembered in ai_seen_units; both count as spotted here.
    EXPECT_EQ(g.spotted_count, 2);
    EXPECT_EQ(g.state_flags & PLAYER_GROUP_SEEN_NOW, PLAYER_GROUP_SEEN_NOW);
    EXPECT_EQ(g.flags & PLAYER_GROUP_KNOWN, PLAYER_GROUP_KNOWN);
    EXPECT_EQ(g.reference, 2) << "the member with the highest slot";
    // Unit 2 is stronger at 50 but unknown, and unit 1 only ties with unit 0 at 30, which does not
    // displace it.
    EXPECT_EQ(g.strongest, 0) << "of the spotted members only";
    // Spotted 30 + 30, and the unspotted member at the average of units 2 and 3: (50 + 30) / 2.
    EXPECT_EQ(g.strength, 100);
    EXPECT_EQ(g.speed, 6);

    const AiGroup& lone = ai_player_groups[2];
    EXPECT_EQ(lone.spotted_count, 0);
    EXPECT_EQ(lone.speed, 16) << "no spotted member: the start value's low byte";
    EXPECT_EQ(lone.strongest, 0xFF);
    EXPECT_EQ(lone.leader, 0xFF);
    // An unknown unit is valued at the average over the unspotted units 2 and 3, (50 + 30) / 2 =
    // 40, not at its real strength of 30.
    EXPECT_EQ(lone.strength, 40);
    EXPECT_EQ(lone.flags & PLAYER_GROUP_KNOWN, 0);
}

TEST(AiGroups, EmptiedGroupsOfTheOtherSideDropOut) {
    AiFixture f;
    f.enemy(50, 1, 10, 20);
    f.enemy(51, 1, 20, 20);
    f.enemy(52, 1, 30, 20);
    ai_form_groups(AI_SIDE_ENEMY);
    ASSERT_EQ(ai_enemy_group_count, 3u);
    // Marks the third record, so that its move into the gap can be followed.
    ai_enemy_groups[3].order = AI_ORDER_RECON;
    battle_units[51].slot_id = 0; // lost
    ai_update_player_groups(0);
    EXPECT_EQ(ai_enemy_group_count, 2u);
    // Unit 52 held number 3; its own number must follow the record, or it would point at the wrong
    // group.
    EXPECT_EQ(group_of(52), 2);
    EXPECT_EQ(ai_enemy_groups[2].order, AI_ORDER_RECON) << "the later record moved down";
    EXPECT_EQ(ai_enemy_groups[2].member_count, 1);
    EXPECT_EQ(ai_enemy_groups[2].strongest, 52);
}

TEST(AiGroups, MovesLeft) {
    struct Case {
        const char* why;
        int ap_a, ap_b;
        int want;
    };
    // Steps of 2, attacks of 4: (ap - 4) / 2 counts where it reaches 4.
    const Case cases[] = {
        {"both keep 4 steps after an attack", 12, 14, 4},
        {"one does: its value", 12, 10, 4},
        {"none does: the smallest plain count", 10, 8, 4},
        {"nobody can step", 0, 0, 0},
    };
    // Row by row: 12 and 14 points give 4 and 5, so 4; 12 and 10 give 4 and 3, and the 3 is
    // ignored; 10 and 8 give 3 and 2, neither enough, so the plain counts 5 and 4 decide.
    for (const Case& c : cases) {
        AiFixture f;
        f.enemy(50, 1, 10, 20).ap = static_cast<uint8_t>(c.ap_a);
        f.enemy(51, 1, 11, 20).ap = static_cast<uint8_t>(c.ap_b);
        ai_form_groups(AI_SIDE_ENEMY);
        EXPECT_EQ(ai_group_moves_left(1), c.want) << c.why;
    }
}

TEST(AiGroups, ResetDrawsOnce) {
    AiFixture f;
    ai_coordination_mode = 1;
    ai_aggression_offset = 3;
    // Copies the generator state before the reset and makes the one expected draw on the copy; a
    // missing or extra draw in ai_reset would leave the two states apart.
    RngReplay replay(rng_get_state());
    replay.below(99);
    ai_reset(0);
    EXPECT_EQ(rng_get_state(), replay.state);
    EXPECT_EQ(ai_coordination_mode, 2);
    EXPECT_EQ(ai_aggression_offset, 0);
}

} // namespace
