// The deployment: units put on start squares in the list's order, taken back into
// the list, their first facings, the start button and the battle's start.
#include "battle/loop/deployment.h"
#include "battle/redraw.h"
#include "platform/rng.h"
#include "tests/loop/loop_fixture.h"

#include <set>

namespace {

// Drives the deployment calls through a battle with three army units and start squares on columns
// 4 to 9 of row 10. The tests share the global battle state and the list given to
// deploy_set_army_list: deploy_place_at puts the selected unit down and makes the next one from
// the list, deploy_remove writes a unit back into the list and frees its slot, and
// deploy_start_battle goes on to the orders stage. A placed unit has its slot plus one as slot_id;
// 0 means it is not on the map.
struct DeployFixture : LoopFixture, ::testing::Test {
    uint16_t list[3] = {0, 1, 2};

    // deploy_place_at sets down a unit that already exists, so the first list entry is made into
    // slot 0 and selected here; the later ones are made in their slots as placing goes on.
    DeployFixture() {
        type(1);
        type(2).class_bits = CLASS_TARGET_0 | CLASS_FLYING;
        for (int i = 0; i < 3; ++i) army(i, 1, i);
        battle_stage = STAGE_DEPLOYMENT;
        deploy_unit_count = 3;
        units_placed = 0;
        deploy_set_army_list(list);
        battle_create_unit_from_army(0, list[0], 1);
        select(0);
        for (int c = 4; c < 10; ++c) at(c, 10).cell_flags |= CELL_START_SQUARE;
    }
    // The list is a member of the fixture, so the deployment must let go of the pointer before the
    // fixture is gone.
    ~DeployFixture() { deploy_set_army_list(nullptr); }
};

TEST_F(DeployFixture, TwoPlacedOneTakenBackThenAllPlaced) {
    EXPECT_FALSE(deploy_place_at(cell(4, 12))) << "not a start square";
    ASSERT_TRUE(deploy_place_at(cell(4, 10)));
    EXPECT_EQ(battle_units[0].slot_id, 1);
    EXPECT_EQ(at(4, 10).ground_unit, 1);
    EXPECT_EQ(+battle_units[0].col, 4);
    EXPECT_EQ(+battle_units[0].row, 10);
    EXPECT_TRUE(battle_units[0].flags & UNIT_VISIBLE);
    EXPECT_TRUE(called("select sound 0"));
    EXPECT_EQ(selected_unit, 1);
    EXPECT_EQ(+battle_units[1].army_index, 1);
    EXPECT_FALSE(deploy_place_at(cell(4, 10))) << "its ground layer is taken";
    ASSERT_TRUE(deploy_place_at(cell(5, 10)));
    EXPECT_EQ(selected_unit, 2);

    ASSERT_TRUE(deploy_remove(0));
    EXPECT_EQ(units_placed, 1u);
    EXPECT_EQ(at(4, 10).ground_unit, 0);
    EXPECT_EQ(battle_units[0].slot_id, 0);
    // The third unit is still the next; the one taken back follows it.
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 0);
    EXPECT_EQ(selected_unit, 2);

    ASSERT_TRUE(deploy_place_at(cell(6, 10)));
    EXPECT_EQ(selected_unit, 0);
    EXPECT_EQ(+battle_units[0].army_index, 0);
    ASSERT_TRUE(deploy_place_at(cell(7, 10)));
    EXPECT_EQ(units_placed, 3u);
    EXPECT_EQ(selected_unit, NO_UNIT);
    EXPECT_FALSE(deploy_place_at(cell(8, 10))) << "nothing left to place";

    // Taking one back with everything placed makes it the current unit again.
    ASSERT_TRUE(deploy_remove(1));
    EXPECT_EQ(selected_unit, 1);
    EXPECT_EQ(+battle_units[1].army_index, 1);
    EXPECT_EQ(battle_units[1].slot_id, 0);
}

TEST_F(DeployFixture, FlyingAndGroundUnitsShareAStartSquare) {
    // Entry 0 becomes the flying type and slot 0 is made again from it, because the constructor
    // made that slot from a ground type.
    army(0, 2, 0);
    battle_create_unit_from_army(0, 0, 1);
    unit(40, 1, 4, 10);
    ASSERT_TRUE(deploy_place_at(cell(4, 10)));
    EXPECT_EQ(at(4, 10).air_unit, 1);
    EXPECT_EQ(at(4, 10).ground_unit, 41);
}

TEST_F(DeployFixture, OnlyPlacedArmyUnitsOnStartSquaresGoBack) {
    BattleUnit& added = unit(5, 1, 4, 10); // a unit the mission added
    added.army_index = ARMY_INDEX_NONE;
    EXPECT_FALSE(deploy_remove(5));
    ASSERT_TRUE(deploy_place_at(cell(6, 10)));
    // The unit stays where it is while its square loses the flag, so the refusal shows that the
    // square is tested at removal too.
    at(6, 10).cell_flags &= ~CELL_START_SQUARE;
    EXPECT_FALSE(deploy_remove(0));
    EXPECT_EQ(units_placed, 1u);
}

TEST_F(DeployFixture, FirstFacingLooksIntoTheMap) {
    struct Case {
        int width, height, col, row;
        std::set<int> facings;
    };
    const Case cases[] = {
        {60, 100, 5, 5, {4, 5, 6}},   // the north-west corner
        {60, 100, 30, 50, {2, 3, 4}}, // the middle
        {80, 100, 50, 3, {6, 7, 8}},  // the top edge
        {60, 100, 30, 80, {14, 15, 0}}, {60, 100, 55, 80, {12, 13, 14}},
    };
    for (const Case& c : cases) {
        map(c.width, c.height);
        BattleUnit& u = battle_units[0];
        u.col = uint16_t(c.col);
        u.row = uint16_t(c.row);
        std::set<int> seen;
        // The facing is drawn at random, so 200 draws gather the whole set, and comparing sets
        // fails on a missing facing as well as on a stray one. The case {14, 15, 0} shows the
        // numbers wrapping after 15.
        for (int draw = 0; draw < 200; ++draw) seen.insert(battle_pick_deploy_facing(0));
        EXPECT_EQ(seen, c.facings) << c.col << "," << c.row;
    }
}

TEST_F(DeployFixture, StartButtonBlinksOnlyWithEverythingPlaced) {
    panel_buttons_start(false);
    panel_buttons_refresh();
    int record = -1;
    for (int i = 0; i < panel_button_count; ++i)
        if (panel_buttons[i].label == LABEL_START_BATTLE) record = i;
    ASSERT_GE(record, 0);
    deploy_blink_start_button();
    EXPECT_FALSE(panel_buttons[record].flags & BUTTON_LIT);
    units_placed = 3;
    deploy_blink_start_button();
    EXPECT_TRUE(panel_buttons[record].flags & BUTTON_LIT);
    EXPECT_EQ(slow_countdowns[3], 16);
    deploy_blink_start_button();
    EXPECT_FALSE(panel_buttons[record].flags & BUTTON_LIT);
}

TEST_F(DeployFixture, TheStartGivesSightPointsAndTheOrdersStage) {
    ASSERT_TRUE(deploy_place_at(cell(4, 10)));
    ASSERT_TRUE(deploy_place_at(cell(5, 10)));
    ASSERT_TRUE(deploy_place_at(cell(6, 10)));
    battle_units[1].ap = 0;
    BattleUnit& near = unit(60, 1, 6, 14);
    BattleUnit& far = unit(61, 1, 6, 55);
    // Both flags begin as the opposite of what is expected, so the start has to set one and clear
    // the other: near stands 4 rows from the unit on (6, 10), far 45.
    near.flags &= ~UNIT_VISIBLE;
    far.flags |= UNIT_VISIBLE;
    selection_arrow_hidden = 1;
    deploy_start_battle(nullptr);
    EXPECT_EQ(battle_stage, STAGE_ORDERS);
    EXPECT_EQ(selected_unit, 0);
    EXPECT_TRUE(battle_units[0].flags & UNIT_DONE);
    EXPECT_EQ(battle_units[1].ap, battle_units[1].ap_max);
    EXPECT_TRUE(battle_units[1].flags & UNIT_MAY_ACT);
    EXPECT_TRUE(near.flags & UNIT_VISIBLE);
    EXPECT_FALSE(far.flags & UNIT_VISIBLE);
    EXPECT_EQ(selection_arrow_hidden, 0);
    for (int i = 0; i < PANEL_FIXED_BUTTONS; ++i) EXPECT_EQ(panel_buttons[i].flags, 0) << i;
}

TEST_F(DeployFixture, NothingToPlacePressesTheStartAtOnce) {
    deploy_unit_count = 0;
    panel_buttons_start(false);
    panel_buttons_refresh();
    deploy_press_start_if_empty();
    ASSERT_GE(pressed_button.index, 0);
    EXPECT_EQ(panel_buttons[pressed_button.index].label, LABEL_START_BATTLE);
    EXPECT_EQ(pressed_button.mouse_button, MOUSE_LEFT);
}

} // namespace
