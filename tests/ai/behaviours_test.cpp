/*
 * Puts the enemy AI into small built situations and checks which steps it asks for: heal, attack,
 * move or the end of the turn. Each situation starts from a fresh AiFixture, because the units,
 * map and AI tables are globals. Most tests then call order_on_player, which groups and plans
 * before it forces the order under test. After that they either call ai_run_group_step themselves
 * up to the first real answer, or let Turn carry out each answer on the global units and ask again
 * until the turn is done.
 */
#include "ai/measures.h"
#include "ai/steps.h"
#include "battle/grid.h"
#include "tests/ai/ai_fixture.h"

#include <vector>

namespace {

struct Answer {
    int32_t step;
    AiActionRecord r;
};

// The battle's side of the conversation, reduced to what the AI reads back: attacks
// and heals spend points, moves go where the path leads.
struct Turn {
    uint8_t record[6] = {};
    // Handed back to the AI on every call of the turn, so it has to live as long as the Turn; -1
    // is the starting value.
    int32_t current = -1;
    std::vector<Answer> answers;

    // The AI reads its next step from the global units, so each answer has to change them or it
    // would face the same situation again.
    void carry_out(int32_t step, const AiActionRecord& r) {
        BattleUnit& u = battle_units[r.unit];
        // Action points are unsigned bytes, so an attack dearer than what is left stops at 0
        // instead of wrapping to a large number.
        if (step == AI_STEP_ATTACK) u.ap = u.ap >= u.ap_attack ? static_cast<uint8_t>(u.ap - u.ap_attack) : 0;
        if (step == AI_STEP_HEAL) u.ap = 0;
        if (step == AI_STEP_SPECIAL) u.ap = 0;
        if (step == AI_STEP_MOVE) {
            // The trace works on the range computed for this unit, so marks left from an earlier
            // one are cleared first.
            path_clear_range_marks();
            path_compute_range(r.unit);
            int cells[PATH_MAX_CELLS], costs[PATH_MAX_CELLS];
            int n = path_trace_to_cell(static_cast<int>(r.cell), cells, costs, r.unit);
            // No path: the unit leaves the work list, or the same move could be asked for again
            // until the limit runs out.
            if (n == 0) {
                ai_list_drop(r.unit);
                return;
            }
            // Index n is the last cell of the trace, and costs[n] is charged for the whole way.
            AiFixture::move_to(r.unit, battle_cell_col(cells[n]), battle_cell_row(cells[n]));
            u.ap = static_cast<uint8_t>(u.ap - costs[n]);
        }
    }
    // Asks until the turn is done (at most `limit` answers); returns the last answer.
    int32_t run(int limit = 200) {
        // An AI_STEP_AGAIN uses up one round too, though it is not recorded. An AI that never
        // finishes thus ends in -1 and a failed test, not an endless loop.
        for (int i = 0; i < limit; i++) {
            int32_t step = ai_run_group_step(record, &current);
            if (step == AI_STEP_AGAIN) continue;
            if (step == AI_STEP_DONE) return step;
            AiActionRecord r = AiFixture::record_of(record);
            answers.push_back({step, r});
            carry_out(step, r);
        }
        return -1;
    }
    int count(int32_t step) const {
        int n = 0;
        for (const Answer& a : answers) n += a.step == step;
        return n;
    }
};

// One group of the other side with an order on the seen player unit 0.
void order_on_player(uint16_t order) {
    // The order matters: planning needs the groups, and the forced order is written after planning
    // so that the plan cannot replace it. Groups count from 1, and target 0 is the player unit's
    // slot.
    AiFixture::group_both_sides();
    ai_plan_enemy_turn();
    for (uint32_t g = 1; g <= ai_enemy_group_count; g++) {
        ai_enemy_groups[g].order = order;
        ai_enemy_groups[g].target = 0;
        ai_enemy_groups[g].state_flags |= GROUP_TO_PREPARE;
    }
}

TEST(AiBehaviours, HealingWaitsForACellNobodySees) {
    struct Case {
        uint16_t order;
        bool seen, threatened;
        bool heals;
    };
    // The attack heals only unseen; the defence also where no danger lies.
    const Case cases[] = {
        {AI_ORDER_BOUND_ATTACK, false, false, true},  {AI_ORDER_BOUND_ATTACK, true, false, false},
        {AI_ORDER_STATIC_DEFENCE, true, false, true}, {AI_ORDER_STATIC_DEFENCE, true, true, false},
        {AI_ORDER_STATIC_DEFENCE, false, true, true},
    };
    for (const Case& c : cases) {
        AiFixture f;
        f.player(0, 2, 10, 45, true);
        BattleUnit& u = f.enemy(50, 1, 30, 20);
        u.strength = 3;         // 30 % left
        u.strength_reserve = 7; // 7 / 3 > 2: marked at once
        // Both marks go on the healing unit's own cell, the place where it would heal.
        if (c.seen) f.at(30, 20).seen_player = 1;
        if (c.threatened) f.at(30, 20).threat_mask[0] = 1;
        order_on_player(c.order);
        uint8_t record[6];
        int32_t current = -1;
        int32_t step = AI_STEP_AGAIN;
        // The first calls may answer AI_STEP_AGAIN, so up to three are made to reach a real step.
        for (int i = 0; i < 3 && step == AI_STEP_AGAIN; i++) step = ai_run_group_step(record, &current);
        EXPECT_EQ(step == AI_STEP_HEAL, c.heals)
            << c.order << " seen " << c.seen << " threatened " << c.threatened;
        if (!c.heals) {
            EXPECT_NE(u.ai_state, AI_MARK_HEAL) << "the mark is taken off";
        }
    }
}

// Damage 700 leaves health 30 with recovery 0.7, so both limits are met and a random draw decides.
// Damage 500 leaves health 50, above 40, so no heal may follow.
TEST(AiBehaviours, HealMarksOfSingleFiguresUseTheirDamage) {
    struct Case {
        int damage;
        bool draws;
    };
    // Health (1000 - damage) / 10 at most 40 and recovery damage / 1000 at least 0.3.
    for (const Case& c : {Case{700, true}, Case{500, false}}) {
        AiFixture f;
        f.player(0, 2, 10, 45, true);
        BattleUnit& u = f.enemy(50, 1, 30, 20);
        u.figures = 1;
        u.strength_max = u.strength = 1;
        u.damage = static_cast<int16_t>(c.damage);
        order_on_player(AI_ORDER_BOUND_ATTACK);
        // Copies the generator's state after the planning and right before the step, so the replay
        // draws the same number as the AI.
        RngReplay replay(rng_get_state());
        // A draw of 20 gives 0.2 + 0.3 = 0.5, below 0.7, and the unit is marked; a draw of 100
        // gives 1.3 and it is not.
        const bool marked = c.draws && static_cast<float>(replay.below(170)) / 100.0f + 0.3f < 0.7f;
        uint8_t record[6];
        int32_t current = -1;
        int32_t step = ai_run_group_step(record, &current);
        EXPECT_EQ(step == AI_STEP_HEAL, marked) << c.damage;
        if (!c.draws) {
            EXPECT_NE(step, AI_STEP_HEAL);
        }
    }
}

TEST(AiBehaviours, TheWeakestHitterTakesADugInTarget) {
    AiFixture f;
    BattleUnit& t = f.player(0, 2, 20, 30, true);
    t.entrenchment = 2;
    f.enemy(50, 1, 22, 30).attack[0] = 15; // u, the unit the main choice settled on
    f.enemy(51, 1, 22, 31).attack[0] = 20;
    f.enemy(52, 1, 21, 31).attack[0] = 8;
    f.enemy(53, 1, 22, 29).attack[0] = 5; // the weakest, but out of reach
    battle_units[53].weapon_range = 0;
    // The group is put together by hand here, without ai_form_groups, so all four units are
    // certain to share group 1.
    for (int s = 50; s <= 53; s++) battle_units[s].ai_group = 1;
    ai_allocate_reach_lists(1);
    for (int s = 50; s <= 53; s++) ai_list_put_back(s);
    ai_update_reach_lists();
    ASSERT_EQ(ai_reach_has_target(53, 0), 0);
    EXPECT_EQ(ai_weakest_hitter(50, 0), 52) << "attack 8 x health 1 below the 15";
    battle_units[52].strength = 1; // its value falls further
    EXPECT_EQ(ai_weakest_hitter(50, 0), 52);
    battle_units[52].strength = 10;
    // At full health 16 is above the chosen unit's 15, unit 51 has 20, and unit 53 is weaker but
    // cannot reach the target.
    battle_units[52].attack[0] = 16;
    EXPECT_EQ(ai_weakest_hitter(50, 0), -1) << "nobody below the chosen unit";
    // The main choice of an attack hands the dug-in target to the weakest hitter.
    battle_units[52].attack[0] = 8;
    // ai_attack_behaviour is called directly, so the test fills in the group record and the
    // context that it reads.
    ai_enemy_group_count = 1;
    AiStepContext c{nullptr, nullptr, 1};
    ai_enemy_groups[1] = AiGroup{};
    ai_enemy_groups[1].order = AI_ORDER_BOUND_ATTACK;
    ai_enemy_groups[1].target = 0;
    uint8_t record[6];
    int32_t current = 1;
    c.record = record;
    c.current = &current;
    ASSERT_EQ(ai_attack_behaviour(c), AI_STEP_ATTACK);
    EXPECT_EQ(AiFixture::record_of(record).unit, 52);
    EXPECT_EQ(AiFixture::record_of(record).target, 0);
}

TEST(AiBehaviours, ASuicidalDefenceNeverMarches) {
    // The player stands 3 columns from unit 50 in one pass and 10 in the other; neither distance
    // may draw the group out of its place.
    for (bool in_range : {false, true}) {
        AiFixture f;
        f.player(0, 2, in_range ? 23 : 30, 30, true);
        f.enemy(50, 1, 20, 30);
        f.enemy(51, 1, 20, 32);
        order_on_player(AI_ORDER_SUICIDAL_DEFENCE);
        Turn turn;
        EXPECT_EQ(turn.run(), AI_STEP_DONE);
        EXPECT_EQ(turn.count(AI_STEP_MOVE), 0) << in_range;
        EXPECT_EQ(turn.count(AI_STEP_HEAL), 0);
        if (in_range) {
            // Two units with three attacks each make the 6.
            EXPECT_EQ(turn.count(AI_STEP_ATTACK), 6) << "three attacks of 4 each from where they stand";
        }
    }
}

TEST(AiBehaviours, AnAttackOutOfReachClosesIn) {
    AiFixture f;
    BattleUnit& t = f.player(0, 2, 34, 30, true);
    BattleUnit& u = f.enemy(50, 1, 12, 30);
    f.enemy(51, 1, 12, 32);
    order_on_player(AI_ORDER_BOUND_ATTACK);
    // Measured before the first step; the answer is not carried out, so both units still stand
    // where they were when the distances are compared.
    const int before = path_measure_distance(u.cell, t.cell);
    uint8_t record[6];
    int32_t current = -1, step = AI_STEP_AGAIN;
    for (int i = 0; i < 5 && step == AI_STEP_AGAIN; i++) step = ai_run_group_step(record, &current);
    ASSERT_EQ(step, AI_STEP_MOVE);
    AiActionRecord r = AiFixture::record_of(record);
    EXPECT_LT(path_measure_distance(static_cast<int>(r.cell), t.cell), before);
    // The range marks from the AI's own step are still on the map, as no carry_out has cleared
    // them. The chosen cell has to be one of those marked.
    EXPECT_TRUE(map_cells[r.cell].marks & CELL_IN_RANGE);
}

TEST(AiBehaviours, AnAttackInReachFiresAndEnds) {
    AiFixture f;
    f.player(0, 2, 18, 30, true); // two steps east of the group's weapon range
    f.enemy(50, 1, 12, 30);
    f.enemy(51, 1, 12, 32);
    f.enemy(52, 1, 13, 31);
    // Seen by the player: a group standing mostly unseen would stand down to a defence.
    for (int s = 50; s <= 52; s++) map_cells[battle_units[s].cell].seen_player = 1;
    order_on_player(AI_ORDER_FREE_ATTACK);
    Turn turn;
    EXPECT_EQ(turn.run(), AI_STEP_DONE);
    // The group starts out of weapon range, so a turn without a move or without a shot means the
    // approach failed.
    EXPECT_GT(turn.count(AI_STEP_MOVE), 0);
    EXPECT_GT(turn.count(AI_STEP_ATTACK), 0);
    for (const Answer& a : turn.answers)
        if (a.step == AI_STEP_ATTACK) {
            EXPECT_EQ(a.r.target, 0);
        }
}

TEST(AiBehaviours, WholeTurnsEndForEveryOrder) {
    // Checks just that the turn comes to an end, whatever the order; the bare 99 goes through the
    // same run as the named orders.
    const uint16_t orders[] = {AI_ORDER_RANDOM_MOVE,    AI_ORDER_FREE_ATTACK,    AI_ORDER_BOUND_ATTACK,
                               AI_ORDER_STATIC_DEFENCE, AI_ORDER_MOBILE_DEFENCE, AI_ORDER_RECON,
                               AI_ORDER_JOIN,           AI_ORDER_RETREAT,        AI_ORDER_DEEP_RECON,
                               AI_ORDER_MOVE_TO_PLACE,  AI_ORDER_MOVE_ATTACK,    AI_ORDER_SUICIDAL_DEFENCE,
                               AI_ORDER_WAIT_CONTACT,   AI_ORDER_KAMIKAZE,       99};
    for (uint16_t order : orders) {
        AiFixture f;
        f.player(0, 2, 30, 40, true);
        f.player(1, 2, 31, 40);
        for (int i = 0; i < 3; i++) f.enemy(50 + i, 1, 8 + i, 20);
        // Stands 12 columns or so away from the other three, and serves as the target unit for
        // orders 7 and 8.
        f.enemy(55, 1, 20, 20);
        order_on_player(order);
        // The target field depends on the order: a map cell for AI_ORDER_MOVE_TO_PLACE, slot 55 of
        // the AI's own side for 7 and 8, and player slot 0 for the others. Just group 1 is
        // changed; further groups keep target 0.
        ai_enemy_groups[1].target = order == AI_ORDER_MOVE_TO_PLACE ? f.cell(25, 30)
                                    : order >= 7 && order <= 8      ? 55
                                                                    : 0;
        ai_enemy_groups[1].target2 = 0;
        Turn turn;
        EXPECT_EQ(turn.run(400), AI_STEP_DONE) << "order " << order;
    }
}

} // namespace
