/*
 * Checks what battle_unlink_from_group does to the AI group records when one unit drops out. Each
 * test places units through Groups::member, fills in the shared ai_enemy_groups and
 * ai_player_groups records by hand, unlinks one slot and reads the records back. Units in slots 60
 * and up belong to the enemy groups, the low slots to the player's groups. Orders sit in the enemy
 * records and name a unit by slot, so a departing unit must be replaced there by an heir or the
 * order dropped.
 */
#include "battle/group_links.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

namespace {

// Units of the given slots in AI group g of their side, with AI strength s
// (attack against class 0).
struct Groups {
    BattleFixture f;
    // The counts are the highest group numbers in use: enemy groups 1 to 4 and player groups 1 to
    // 3. Tests that need a number past the end, or no player groups at all, rely on these values.
    Groups() {
        f.type(1);
        ai_enemy_group_count = 4;
        ai_player_group_count = 3;
    }
    // Everybody stands in row 10, so callers must pass a different column for each unit. Group and
    // strength are cut to a byte.
    BattleUnit& member(int slot, int group, int strength, int col) {
        BattleUnit& u = f.unit(slot, 1, col, 10);
        u.ai_group = static_cast<uint8_t>(group);
        u.attack[0] = static_cast<uint8_t>(strength);
        u.attack[1] = u.attack[2] = 0;
        return u;
    }
};

} // namespace

TEST(GroupLinks, AJoinOrderOnTheLastMemberOfAGroupIsCancelled) {
    Groups g;
    g.member(60, 2, 10, 3);
    ai_enemy_groups[2] = AiGroup{};
    ai_enemy_groups[2].member_count = 1;
    ai_enemy_groups[2].strongest = 60;
    // Group 3 is heading for the unit that leaves, group 4 for a different one. Only the first
    // order may go, which shows that the target slot is compared.
    ai_enemy_groups[3].order = AI_ORDER_JOIN;
    ai_enemy_groups[3].target = 60;
    ai_enemy_groups[4].order = AI_ORDER_RETREAT;
    ai_enemy_groups[4].target = 61; // someone else
    battle_unlink_from_group(60);
    EXPECT_EQ(ai_enemy_groups[2].member_count, 0);
    EXPECT_EQ(ai_enemy_groups[3].order, AI_ORDER_NONE);
    EXPECT_EQ(ai_enemy_groups[4].order, AI_ORDER_RETREAT);
}

TEST(GroupLinks, AJoinOrderMovesToTheStrongestOtherMember) {
    Groups g;
    g.member(60, 2, 10, 3);
    g.member(61, 2, 4, 4);
    g.member(62, 2, 9, 5);
    g.member(63, 2, 9, 6);  // as strong as 62, later in slot order
    g.member(64, 1, 30, 7); // stronger, in another group
    ai_enemy_groups[2].member_count = 4;
    ai_enemy_groups[2].strongest = 60;
    ai_enemy_groups[1].order = AI_ORDER_RETREAT;
    ai_enemy_groups[1].target = 60;
    // Of the members left in group 2, slot 61 has strength 4 and slots 62 and 63 both have 9. The
    // tie goes to the lower slot, so the order moves to 62; slot 64 with 30 doesn't count because
    // it is in group 1.
    battle_unlink_from_group(60);
    EXPECT_EQ(ai_enemy_groups[2].member_count, 3);
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_RETREAT);
    EXPECT_EQ(ai_enemy_groups[1].target, 62);
}

// Covers the orders that aim at a player unit. Three of them keep the slot in target; the
// move-attack order keeps it in target2, and its target of 7 has to survive untouched.
TEST(GroupLinks, TheStrongestPlayerUnitHandsTheAttackOrdersOver) {
    Groups g;
    g.member(3, 1, 20, 3);
    g.member(4, 1, 5, 4);
    g.member(5, 1, 12, 5);
    g.member(6, 2, 40, 6);
    ai_player_groups[1].member_count = 3;
    ai_player_groups[1].strongest = 3;
    struct Order {
        uint16_t order, target, target2, want_order, want_target, want_target2;
    } orders[] = {
        {AI_ORDER_FREE_ATTACK, 3, 0, AI_ORDER_FREE_ATTACK, 5, 0},
        {AI_ORDER_BOUND_ATTACK, 3, 0, AI_ORDER_BOUND_ATTACK, 5, 0},
        {AI_ORDER_DEEP_RECON, 3, 0, AI_ORDER_DEEP_RECON, 5, 0},
        {AI_ORDER_MOVE_ATTACK, 7, 3, AI_ORDER_MOVE_ATTACK, 7, 5},
    };
    // Record 0 is skipped because group numbers start at 1, so the four orders fill enemy groups 1
    // to 4.
    for (int i = 0; i < 4; ++i) {
        ai_enemy_groups[i + 1].order = orders[i].order;
        ai_enemy_groups[i + 1].target = orders[i].target;
        ai_enemy_groups[i + 1].target2 = orders[i].target2;
    }
    // Slot 5 with strength 12 beats slot 4 with 5 and inherits the orders. Slot 6 is stronger at
    // 40 but sits in group 2.
    battle_unlink_from_group(3);
    EXPECT_EQ(ai_player_groups[1].member_count, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ai_enemy_groups[i + 1].order, orders[i].want_order) << i;
        EXPECT_EQ(ai_enemy_groups[i + 1].target, orders[i].want_target) << i;
        EXPECT_EQ(ai_enemy_groups[i + 1].target2, orders[i].want_target2) << i;
    }
}

// Slot 4 remains in the group, yet with strength 0 it can't inherit, so the orders on slot 3
// become AI_ORDER_NONE. The join order stays although its target is also 3.
TEST(GroupLinks, APlayerUnitWithoutHeirCancelsTheOrdersOnIt) {
    Groups g;
    g.member(3, 1, 20, 3);
    g.member(4, 1, 0, 4); // strength 0 never becomes the strongest
    ai_player_groups[1].member_count = 2;
    ai_player_groups[1].strongest = 3;
    ai_enemy_groups[1].order = AI_ORDER_FREE_ATTACK;
    ai_enemy_groups[1].target = 3;
    ai_enemy_groups[2].order = AI_ORDER_MOVE_ATTACK;
    ai_enemy_groups[2].target2 = 3;
    ai_enemy_groups[3].order = AI_ORDER_JOIN; // an order the player's units never carry
    ai_enemy_groups[3].target = 3;
    battle_unlink_from_group(3);
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_NONE);
    EXPECT_EQ(ai_enemy_groups[2].order, AI_ORDER_NONE);
    EXPECT_EQ(ai_enemy_groups[3].order, AI_ORDER_JOIN);
}

TEST(GroupLinks, TheNewLeaderHasTheLowestMovementScore) {
    Groups g;
    struct Member {
        int slot;
        uint8_t class_bits; // movement score from bits 1-3
    } members[] = {
        {60, 0x10}, // the leader that leaves
        {61, 0x0A}, // 3
        {62, 0x12}, // 2
        {63, 0x18}, // 2, later in slot order
        {64, 0x14}, // 4
    };
    // All five get strength 5, so only the movement score can decide. Slots 62 and 63 tie at 2 and
    // the lower slot wins. The columns run from 2 to 6.
    for (const Member& m : members) g.member(m.slot, 3, 5, m.slot - 58).class_bits = m.class_bits;
    ai_enemy_groups[3].member_count = 5;
    ai_enemy_groups[3].leader = 60;
    battle_unlink_from_group(60);
    EXPECT_EQ(ai_enemy_groups[3].leader, 62);

    // A leader alone in its group stays the leader.
    ai_enemy_groups[1].leader = 70;
    g.member(70, 1, 5, 15);
    battle_unlink_from_group(70);
    EXPECT_EQ(ai_enemy_groups[1].leader, 70);
}

// Group 0 means no record, and 5 for an enemy or 4 for a player unit is the first number past the
// group count.
TEST(GroupLinks, AGroupNumberOutsideTheTableChangesNoRecord) {
    struct Case {
        int slot, group;
    } cases[] = {{60, 0}, {60, 5}, {60, 200}, {3, 0}, {3, 4}};
    for (const Case& c : cases) {
        Groups g;
        g.member(c.slot, c.group, 5, 3);
        // Both tables are filled with 7, so a decrement in either one, or in the wrong side's
        // table, shows up in the loop below.
        for (AiGroup& r : ai_enemy_groups) r.member_count = 7;
        for (AiGroup& r : ai_player_groups) r.member_count = 7;
        battle_unlink_from_group(c.slot);
        for (int i = 0; i < AI_GROUP_SLOTS; ++i) {
            EXPECT_EQ(ai_enemy_groups[i].member_count, 7) << c.slot << " in " << c.group << ", record " << i;
            EXPECT_EQ(ai_player_groups[i].member_count, 7) << c.slot << " in " << c.group << ", record " << i;
        }
    }
    // A member count already at 0 stays there.
    Groups g;
    g.member(60, 1, 5, 3);
    ai_enemy_groups[1].member_count = 0;
    battle_unlink_from_group(60);
    EXPECT_EQ(ai_enemy_groups[1].member_count, 0);
}

// With a player group count of 0, even a valid-looking group 1 is ignored: the member count stays
// at 2 and the enemy order keeps its target.
TEST(GroupLinks, APlayerUnitChangesNothingBeforeThePlayersGroupsExist) {
    Groups g;
    ai_player_group_count = 0;
    g.member(3, 1, 20, 3);
    ai_player_groups[1].member_count = 2;
    ai_player_groups[1].strongest = 3;
    ai_enemy_groups[1].order = AI_ORDER_FREE_ATTACK;
    ai_enemy_groups[1].target = 3;
    battle_unlink_from_group(3);
    EXPECT_EQ(ai_player_groups[1].member_count, 2);
    EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_FREE_ATTACK);
}
