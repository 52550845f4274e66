/*
 * Runs the enemy turn one step at a time and checks which group is taken up, what action comes
 * back and which cells the choosers pick. Executor tests place units, usually form groups and flag
 * them for preparation, and then call a Step, which keeps the action record and the current group
 * from one call to the next. Chooser tests call the choosing functions directly, and repeat over
 * many seeds where the choice is random, so that they check the set of possible results and not a
 * single draw. Route, range and group results are read from globals, so they have to be checked
 * before another call overwrites them.
 */
#include "ai/measures.h"
#include "battle/grid.h"
#include "battle/state/battle_state.h"
#include "tests/ai/ai_fixture.h"

#include <set>

namespace {

// Keeps what the caller of ai_run_group_step must hold between calls. The function reads and
// changes current, where -1 means that no group is held; a test may also set it by hand to imitate
// a group already in progress.
struct Step {
    uint8_t record[6] = {};
    int32_t current = -1;
    int32_t answer = -1;
    int32_t operator()() {
        answer = ai_run_group_step(record, &current);
        return answer;
    }
    // Meaningful only after a step that answered with a move or an attack.
    AiActionRecord action() const { return AiFixture::record_of(record); }
};

// Gives the orders to groups 1, 2, 3 and so on as listed. Groups must be formed beforehand; the
// order is overwritten, while the other state flags are kept.
void flag_groups(std::initializer_list<uint16_t> orders) {
    int g = 1;
    for (uint16_t o : orders) {
        ai_enemy_groups[g].order = o;
        ai_enemy_groups[g].state_flags |= GROUP_TO_PREPARE;
        g++;
    }
}

TEST(AiExecutor, DoneWithoutPlayerUnits) {
    AiFixture f;
    f.enemy(50, 1, 10, 20);
    f.group_both_sides();
    flag_groups({AI_ORDER_STATIC_DEFENCE});
    Step step;
    EXPECT_EQ(step(), AI_STEP_DONE);
    EXPECT_EQ(step.current, -1) << "no group taken up";
}

TEST(AiExecutor, ReconnaissanceFirstThenFromTheLastGroupDown) {
    struct Case {
        std::initializer_list<uint16_t> orders;
        int picked;
    };
    const Case cases[] = {
        {{AI_ORDER_STATIC_DEFENCE, AI_ORDER_RECON, AI_ORDER_STATIC_DEFENCE}, 2},
        {{AI_ORDER_STATIC_DEFENCE, AI_ORDER_STATIC_DEFENCE, AI_ORDER_STATIC_DEFENCE}, 3},
    };
    for (const Case& c : cases) {
        AiFixture f;
        f.player(0, 2, 5, 45);
        // Ten columns apart, so each unit forms a group of its own.
        for (int g = 0; g < 3; g++) f.enemy(50 + g, 1, 10 + 10 * g, 20);
        f.group_both_sides();
        flag_groups(c.orders);
        Step step;
        step();
        // The group taken up is recognised by its cleared GROUP_TO_PREPARE; the other two must
        // still carry the flag.
        for (int g = 1; g <= 3; g++)
            EXPECT_EQ((ai_enemy_groups[g].state_flags & GROUP_TO_PREPARE) == 0, g == c.picked) << g;
    }
}

TEST(AiExecutor, AMarchWithinThreeStepsOfItsPlaceBecomesARandomMove) {
    struct Case {
        int col;
        bool reached;
    };
    // The unit starts in column 10, so column 13 is three steps away and still counts as arrived,
    // while 14 is four.
    for (const Case& c : {Case{13, true}, Case{14, false}}) {
        AiFixture f;
        f.player(0, 2, 5, 45);
        f.enemy(50, 1, 10, 20);
        f.group_both_sides();
        flag_groups({AI_ORDER_MOVE_TO_PLACE});
        // For this order the target is a cell number, not a unit or a group.
        ai_enemy_groups[1].target = static_cast<uint16_t>(f.cell(c.col, 20));
        Step step;
        int32_t answer = step();
        if (c.reached) {
            // Arrival yields no action: the group is let go and flagged again under its new order,
            // and the caller is told to ask once more.
            EXPECT_EQ(answer, AI_STEP_AGAIN);
            EXPECT_EQ(step.current, -1);
            EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_RANDOM_MOVE);
            EXPECT_EQ(ai_enemy_groups[1].target, 0);
            EXPECT_TRUE(ai_enemy_groups[1].state_flags & GROUP_TO_PREPARE);
        } else {
            EXPECT_EQ(ai_enemy_groups[1].order, AI_ORDER_MOVE_TO_PLACE) << "four steps away";
        }
    }
}

TEST(AiExecutor, GoalOfARouteAsLongAsTheSpeedIsItsLastCell) {
    AiFixture f;
    f.player(0, 2, 5, 45);
    f.enemy(50, 1, 10, 20); // 12 points, steps of 2: speed 6
    f.group_both_sides();
    ASSERT_EQ(ai_enemy_groups[1].speed, 6);
    flag_groups({AI_ORDER_MOVE_TO_PLACE});
    // The route has as many cells as the speed, 6, so using the speed itself as an index would run
    // past its end. The expected goal is column 15, one short of the target.
    ai_enemy_groups[1].target = static_cast<uint16_t>(f.cell(16, 20)); // six steps east
    Step step;
    ASSERT_EQ(step(), AI_STEP_MOVE);
    EXPECT_EQ(ai_route_goal, f.cell(15, 20)) << "the route's last cell, not one past it";
    EXPECT_EQ(ai_route_rally, f.cell(15, 20));
    EXPECT_EQ(step.action().unit, 50);
    EXPECT_EQ(ai_route_start, static_cast<uint32_t>(step.action().cell)) << "the leader's new cell";
    EXPECT_TRUE(map_cells[step.action().cell].marks & CELL_IN_RANGE_ATTACK)
        << "an attack is still possible there";
}

TEST(AiExecutor, APlanningPassStartsTheNextCallAfresh) {
    AiFixture f;
    f.player(0, 2, 5, 45);
    f.enemy(50, 1, 10, 20);
    f.enemy(51, 1, 30, 20);
    f.group_both_sides();
    // Leaves an entry in the list before planning, so that there is old state the next step must
    // not continue from.
    ai_list_put_back(51);
    ai_plan_enemy_turn();
    Step step;
    step.current = 1; // the group the battle last held
    step();
    EXPECT_EQ(step.current, 2) << "the last flagged group, chosen afresh";
    // Unit 50 belongs to group 1, so finding it listed would mean the old group had been carried
    // on.
    EXPECT_FALSE(ai_list_has(50));
}

TEST(AiChoosers, TowardADirectionComparesPlainly) {
    struct Case {
        int wanted;
        int lo, hi; // the directions a chosen cell may have
    };
    // 358 finds only (24, 31) at 344 degrees; 2 finds the cells due east and (24, 29).
    for (const Case& c : {Case{358, 343, 359}, Case{2, 0, 17}}) {
        AiFixture f;
        BattleUnit& u = f.enemy(50, 1, 20, 30);
        u.ap = 20; // the range reaches past the four steps allowed
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 40; seed++) {
            // The multiplier spreads the small seeds over all 32 bits while keeping each run
            // repeatable.
            rng_set_state(seed * 0x9E3779B9u);
            int cell = ai_cell_toward_direction(50, c.wanted);
            ASSERT_GT(cell, 0) << c.wanted;
            int d = ai_direction_between_cells(u.cell, cell);
            EXPECT_GE(d, c.lo) << c.wanted;
            EXPECT_LE(d, c.hi) << c.wanted;
            EXPECT_LE(path_measure_distance(u.cell, cell), 4);
            seen.insert(cell);
        }
        // Only this direction has several equally good cells; 358 has a single one, so variety
        // cannot be asked of it.
        if (c.wanted == 2) {
            EXPECT_GT(seen.size(), 1u) << "chosen at random";
        }
    }
}

TEST(AiChoosers, CoverCell) {
    AiFixture f;
    UnitType& flyer = f.type(3);
    flyer.class_bits = CLASS_FLYING;
    BattleUnit& a = f.enemy(50, 3, 20, 30);
    EXPECT_EQ(ai_choose_cover_cell(50), a.cell) << "a flyer above a free cell sets down where it is";
    f.object(20, 30, 0x9000);
    EXPECT_EQ(ai_choose_cover_cell(50), a.cell) << "object class 0x9000 also lets it down";
    f.object(20, 30, 0x7000);
    int c = ai_choose_cover_cell(50);
    // Stops here on -1, which would otherwise index map_cells below.
    ASSERT_NE(c, -1);
    EXPECT_NE(c, a.cell);
    EXPECT_EQ(map_cells[c].ground_unit, 0);
    BattleUnit& g = f.enemy(51, 1, 10, 30);
    c = ai_choose_cover_cell(51);
    EXPECT_NE(c, g.cell) << "its own cell holds itself";
    EXPECT_EQ(path_measure_distance(c, g.cell), 1) << "the cheapest free cell";
}

TEST(AiChoosers, RandomFarCellFlightAndBestDestination) {
    AiFixture f;
    BattleUnit& u = f.enemy(50, 1, 20, 30);
    u.ap = 2; // one edge step: the four diagonal neighbours
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 30; seed++) {
        rng_set_state(seed * 0x9E3779B9u);
        seen.insert(ai_random_far_cell(50));
    }
    EXPECT_EQ(seen.size(), 4u) << "every farthest cell can come";
    u.ap = 0;
    // The choosers report "nothing" differently: the random far cell and the flight cell answer 0,
    // the best destination answers -1.
    EXPECT_EQ(ai_random_far_cell(50), 0) << "no range";
    EXPECT_EQ(ai_best_destination(50, 0), -1);
    EXPECT_EQ(ai_choose_flight_cell(50), 0);

    // A player unit flees from the spotted enemies: to the far side of its range.
    BattleUnit& p = f.player(0, 2, 10, 30);
    p.ap = 2;
    battle_units[50].flags |= UNIT_SPOTTED;
    f.move_to(50, 14, 30);
    int cell = ai_choose_flight_cell(0);
    ASSERT_GT(cell, 0);
    // The diagonal neighbours of an even row lie in the same column to the west and in the next
    // one to the east, so 10 is west and 11 would be east.
    EXPECT_EQ(battle_cell_col(cell), 10) << "a west neighbour, five from the enemy";

    // The least dangerous cell, and among equals the cheapest or the dearest.
    BattleUnit& m = f.enemy(51, 1, 30, 40);
    m.ap = 3; // edge steps (2) and the four corner steps (3)
    for (int i = 0; i < range_cell_count; i++) map_cells[range_cell_list[i]].threat_mask[0] = 0;
    f.player(1, 2, 38, 50);
    int cheap = ai_best_destination(51, 0);
    ASSERT_NE(cheap, -1);
    int dear = ai_best_destination(51, 1);
    // Looks the two costs up in the range lists left by the last call for unit 51; the cell and
    // cost lists share their index.
    int cheap_cost = -1, dear_cost = -1;
    for (int i = 0; i < range_cell_count; i++) {
        if (range_cell_list[i] == cheap) cheap_cost = range_cost_list[i];
        if (range_cell_list[i] == dear) dear_cost = range_cost_list[i];
    }
    EXPECT_EQ(cheap_cost, 2);
    EXPECT_EQ(dear_cost, 3);
    // Bit 1 of the mask stands for player unit 1, hence the value 2. One threat is enough to make
    // another cell win, even a cheaper one.
    map_cells[dear].threat_mask[0] = 2; // player unit 1 threatens it
    EXPECT_NE(ai_best_destination(51, 1), dear);
}

// No group left: every unit that can still shoot fires at its best target in reach.
TEST(AiExecutor, FreeFireSweep) {
    AiFixture f;
    f.player(0, 2, 20, 32, true).strength = 5; // half lost: +50
    f.player(1, 2, 22, 30, true);
    f.player(2, 2, 23, 30); // not seen this turn
    BattleUnit& low = f.enemy(50, 1, 20, 30);
    low.ap = 3; // below its attack cost: never chosen
    f.enemy(51, 1, 21, 31);
    Step step;
    ASSERT_EQ(step(), AI_STEP_ATTACK);
    EXPECT_EQ(step.action().unit, 51);
    EXPECT_EQ(step.action().target, 0) << "estimate + 50 beats the estimate alone";
    // Now unit 51 is also below the attack cost of 4, so no shooter is left.
    battle_units[51].ap = 3;
    EXPECT_EQ(step(), AI_STEP_DONE);

    // A unit whose attacks cost nothing fires once a turn.
    battle_units[51].ap_attack = 0;
    // At a cost of 0 the points never run short, so the turn number has to end the sweep;
    // otherwise unit 51 could be offered without end.
    ASSERT_EQ(step(), AI_STEP_ATTACK);
    EXPECT_EQ(step(), AI_STEP_DONE);
    battle_turn++;
    EXPECT_EQ(step(), AI_STEP_ATTACK) << "the next turn";
}

} // namespace
