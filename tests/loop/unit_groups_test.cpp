// The player's numbered groups: choosing, editing by clicks and the group order.
#include "tests/loop/loop_fixture.h"

namespace {

// Three units that may act stand in slots 0, 1 and 2 at columns 3, 5 and 7 of row 6, with slot 0
// selected.
struct GroupFixture : LoopFixture {
    GroupFixture() {
        type(1);
        for (int s : {0, 1, 2}) unit(s, 1, 3 + 2 * s, 6).flags |= UNIT_MAY_ACT;
        select(0);
    }
};

TEST(UnitGroups, ChoosingAGroupSelectsItsFirstMemberAndTheSameKeyDropsIt) {
    GroupFixture f;
    battle_units[2].group = 3;
    // Far from the start, so that centring has to move the view. Slot 1 is put in another group to
    // show that a lower slot outside the group is passed over.
    battle_units[2].col = 20;
    battle_units[2].row = 50;
    battle_units[1].group = 4;
    group_choose(3);
    EXPECT_EQ(selected_group, 3);
    EXPECT_STREQ(group_notice_text, "Group 3");
    EXPECT_EQ(selected_unit, 2);
    EXPECT_EQ(battle_selected_unit, 2);
    EXPECT_TRUE(LoopFixture::called("select sound 2"));
    EXPECT_EQ(selection_changed, 1);
    EXPECT_GT(view_origin_row, 0) << "centred on it";
    EXPECT_EQ(go_to_frame_end, 1);
    group_choose(3);
    EXPECT_EQ(selected_group, GROUP_NONE);
    EXPECT_EQ(selected_unit, 2);

    GroupFixture g;
    group_choose(5);
    EXPECT_EQ(selected_group, 5) << "a group without units is chosen all the same";
    EXPECT_EQ(selected_unit, 0);
}

TEST(UnitGroups, GroupTextTakesOnlyItsNumber) {
    GroupFixture f;
    // Only the first %d takes the number and %% becomes a single percent sign. The other
    // conversions are copied as plain text, so no argument is read for them.
    std::strcpy(other_texts[OTHER_TEXT_GROUP], "%s %d%% %d");
    group_choose(2);
    EXPECT_STREQ(group_notice_text, "%s 2% %d") << "a stray conversion reads nothing";
}

TEST(UnitGroups, ClicksWhileAGroupIsChosen) {
    GroupFixture f;
    selected_group = 2;
    EXPECT_TRUE(group_click(f.cell(5, 6)));
    EXPECT_EQ(battle_units[1].group, 2);
    EXPECT_TRUE(battle_units[1].flags & UNIT_REDRAW);
    // The same click toggles: a unit already in the chosen group is taken out and its group
    // becomes -1.
    EXPECT_TRUE(group_click(f.cell(5, 6)));
    EXPECT_EQ(battle_units[1].group, -1) << "a member leaves";

    f.unit(50, 1, 9, 6);
    // An Esc press from before the order must be cleared as the order is stored. Alt is held to
    // show its effect on the order, which gets mode 2.
    key_state[KEYN_ESC] = KEY_PRESSED;
    alt_held = 1;
    EXPECT_FALSE(group_click(f.cell(9, 6))) << "the other side's unit: an order, no attack";
    EXPECT_EQ(group_order.pending, 1);
    EXPECT_EQ(group_order.target, f.cell(9, 6));
    EXPECT_EQ(group_order.mode, 2);
    EXPECT_EQ(key_state[KEYN_ESC] & KEY_PRESSED, 0);
    EXPECT_EQ(attack_phase, 0u);
}

TEST(UnitGroups, ClickOnTheMapWithAGroupGoesToTheGroup) {
    GroupFixture f;
    selected_group = 2;
    view_overlay_mode = 0;
    // Goes through the map's own click handling instead of calling group_click, so it checks that
    // a chosen group gets the click first.
    f.click_cell(f.cell(5, 6));
    EXPECT_EQ(battle_units[1].group, 2);
    EXPECT_EQ(cursor_number, CURSOR_ARROW) << "a group shows the arrow";
}

TEST(UnitGroups, TakeAllAndCancel) {
    GroupFixture f;
    selected_group = 6;
    group_take_all();
    for (int s : {0, 1, 2}) EXPECT_EQ(battle_units[s].group, 6) << s;
    EXPECT_EQ(battle_units[3].group, 0) << "an empty slot is not taken";
    group_cancel();
    EXPECT_EQ(selected_group, GROUP_NONE);
}

TEST(UnitGroups, CompareIsTheDistanceDifference) {
    EXPECT_LT(battle_compare_by_key({0, 3}, {1, 7}), 0);
    EXPECT_EQ(battle_compare_by_key({0, 7}, {1, 7}), 0);
    // The second field is compared, and the result is the difference itself, 9 - 2 = 7. Equal
    // distances give 0 whatever the slots, so the comparison alone does not settle a tie.
    EXPECT_EQ(battle_compare_by_key({0, 9}, {1, 2}), 7);
}

TEST(UnitGroups, OrderMovesTheNearestMemberFirstAndEqualDistancesKeepSlotOrder) {
    GroupFixture f;
    // Target (10, 20): slot 2 lies nearest; slots 0 and 1 are equally far.
    battle_units[0] = BattleUnit{};
    battle_units[1] = BattleUnit{};
    battle_units[2] = BattleUnit{};
    // The units are cleared from the table above and from their cells here; otherwise the cells
    // would still name slots that are now empty.
    f.at(3, 6).ground_unit = f.at(5, 6).ground_unit = f.at(7, 6).ground_unit = 0;
    // Slots 4 and 1 stand one column either side of column 10 in row 10, so they are equally far
    // from (10, 20). Slot 7, in row 16, is nearest. Slot 4 is placed and selected first, so
    // neither fact may decide the order.
    f.unit(4, 1, 9, 10).flags |= UNIT_MAY_ACT;
    f.unit(1, 1, 11, 10).flags |= UNIT_MAY_ACT;
    f.unit(7, 1, 10, 16).flags |= UNIT_MAY_ACT;
    for (int s : {1, 4, 7}) {
        battle_units[s].group = 1;
        battle_units[s].ap = 12;
    }
    f.select(4);
    selected_group = 1;
    group_order = {1, f.cell(10, 20), 1};
    // The tie has to be real, or the check of slot order below would only be checking distances.
    ASSERT_EQ(path_measure_distance(battle_units[4].cell, group_order.target),
              path_measure_distance(battle_units[1].cell, group_order.target));
    // One step sorts the members and starts the first move only. The order stays pending so that
    // later steps can move the others.
    group_order_step();
    ASSERT_EQ(group_attack_order_count, 3);
    EXPECT_EQ(group_attack_order[0].slot, 7);
    EXPECT_EQ(group_attack_order[1].slot, 1) << "equal distances keep slot order";
    EXPECT_EQ(group_attack_order[2].slot, 4);
    EXPECT_EQ(selected_unit, 7);
    EXPECT_EQ(move_anim_state, uint32_t(MOVE_START));
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(group_order.pending, 1);
    EXPECT_EQ(cursor_number, CURSOR_BUSY);
}

TEST(UnitGroups, OrderEndsWhenTheGroupWasDroppedOrNobodyCanMove) {
    GroupFixture f;
    group_order = {1, f.cell(10, 20), 1};
    selected_group = GROUP_NONE;
    group_order_step();
    EXPECT_EQ(group_order.pending, 0) << "an interrupted move dropped the group";

    GroupFixture g;
    for (int s : {0, 1, 2}) {
        battle_units[s].group = 1;
        // With no points nobody can move, so the order must end itself; left pending, it would be
        // tried again on later passes.
        battle_units[s].ap = 0;
    }
    selected_group = 1;
    group_order = {1, g.cell(10, 20), 1};
    group_order_step();
    EXPECT_EQ(group_order.pending, 0);
    EXPECT_EQ(move_anim_state, 0u);
    EXPECT_EQ(go_to_frame_end, 1);

    GroupFixture h;
    group_order = {1, h.cell(10, 20), 1};
    selected_group = 1;
    move_anim_state = MOVE_SLIDE;
    group_order_step();
    EXPECT_EQ(go_to_frame_end, 0) << "waits while a move runs";
}

} // namespace
