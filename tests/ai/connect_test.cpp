/*
 * Checks the points where the AI and the battle meet: the table of function pointers the battle
 * calls through, the strength figure of a unit, the strategy log on disk, two ability readiness
 * checks and the sight ring tables. The code under test works on global battle state, so a test
 * builds an AiFixture and places its units before calling anything. The pointer table and the turn
 * number are put back by hand where a test changes them.
 */
#include "ai/connect.h"
#include "battle/abilities.h"
#include "battle/state/ai_entries.h"
#include "battle/state/battle_state.h"
#include "tests/ai/ai_fixture.h"
#include "tests/support/test_host.h"

namespace {

TEST(AiConnect, FillsEveryEntryOfTheBattlesTable) {
    AiFixture f;
    // Compared entry by entry below: one that ai_connect left out would still equal its default
    // and fail on its own line.
    const BattleAiEntries defaults = battle_ai_defaults();
    ai_connect();
    EXPECT_NE(battle_ai.ai_reset, defaults.ai_reset);
    EXPECT_NE(battle_ai.ai_form_groups, defaults.ai_form_groups);
    EXPECT_NE(battle_ai.ai_update_player_groups, defaults.ai_update_player_groups);
    EXPECT_NE(battle_ai.ai_start_reaction_fire, defaults.ai_start_reaction_fire);
    EXPECT_NE(battle_ai.ai_plan_enemy_turn, defaults.ai_plan_enemy_turn);
    EXPECT_NE(battle_ai.ai_forget_destroyed_unit, defaults.ai_forget_destroyed_unit);
    EXPECT_NE(battle_ai.ai_create_group, defaults.ai_create_group);
    EXPECT_NE(battle_ai.ai_list_reaction_shooters, defaults.ai_list_reaction_shooters);
    EXPECT_NE(battle_ai.ai_pick_reaction_shooter, defaults.ai_pick_reaction_shooter);
    EXPECT_NE(battle_ai.ai_choose_flight_cell, defaults.ai_choose_flight_cell);
    // Through the table, as the battle calls it.
    f.enemy(50, 1, 10, 20);
    // Twenty columns from unit 50, too far to share a group, so forming gives two groups and the
    // next free number is 3.
    f.enemy(51, 1, 30, 20);
    battle_ai.ai_form_groups(AI_SIDE_ENEMY);
    EXPECT_EQ(ai_enemy_group_count, 2u);
    f.enemy(60, 1, 20, 40);
    const uint8_t one[] = {60};
    EXPECT_EQ(battle_ai.ai_create_group(one, 1), 3);
    // Puts the table back for later tests and shows that the default entry answers 0, so the 3
    // above came from the connected function.
    battle_ai = battle_ai_defaults();
    EXPECT_EQ(battle_ai.ai_create_group(one, 1), 0);
}

TEST(AiRecords, UnitStrengthWeighsClassOneAndFlyingTwice) {
    AiFixture f;
    BattleUnit& u = f.enemy(50, 1, 10, 20);
    u.attack[0] = 3;
    u.attack[1] = 5;
    u.attack[2] = 7;
    u.attack[3] = 100; // map objects do not count
    EXPECT_EQ(ai_unit_strength(50), 3 + 10 + 14);
    EXPECT_EQ(ai_unit_strength(100), 0);
}

TEST(AiStrategyLog, DumpsBothTables) {
    tvtest::TempDir dir;
    tvtest::start_headless(dir.path());
    AiFixture f;
    battle_turn = 7;
    f.enemy(50, 1, 10, 20);
    f.enemy(51, 1, 11, 20);
    f.player(0, 2, 30, 40, true);
    f.group_both_sides();
    ai_enemy_groups[1].order = AI_ORDER_BOUND_ATTACK;
    ai_enemy_groups[1].target = 0;
    ai_write_strategy_log();
    // The writer does not create the directory itself; without LOG it gives up quietly.
    EXPECT_FALSE(dir.exists("log")) << "no log directory: nothing written";
    dir.write("LOG/.keep", "");
    ai_write_strategy_log();
    const std::string text = dir.read("LOG/STRATEGY.LOG");
    const std::string shade(64, '\xB1');
    EXPECT_EQ(text.substr(0, 66), "\n" + shade + "\n");
    // The title row is as wide as the shaded bar: 2 + 25 + 11 + 24 + 2 = 64 characters.
    EXPECT_NE(
        text.find("\xB1\xB1" + std::string(25, ' ') + "TURN - 0007" + std::string(24, ' ') + "\xB1\xB1\n"),
        std::string::npos);
    EXPECT_NE(text.find("Pocet skupin Other Side: 1\nSkupina c.1:\n\xFA\xFA\xFA\xFAType 1 - 50\n"),
              std::string::npos);
    EXPECT_NE(text.find("\xFA\xFA\xFA\xFARozkaz skupiny: VIAZANY UTOK na skupinu c.1\n"), std::string::npos);
    EXPECT_NE(text.find(std::string(64, '-') + "\nPocet skupin Aliancie: 1\nSkupina c.1:  (1/1)\n"),
              std::string::npos);
    EXPECT_NE(text.find("\xFA\xFA\xEC\xFA\xFA\xFAType 2\n"), std::string::npos) << "spotted, its cell unseen";
    EXPECT_EQ(text.find('\r'), std::string::npos) << "lines end in a line feed";
    battle_turn = 0;
    host_stop();
}

TEST(BattleAbilityReadiness, TakeOffAndSummoning) {
    AiFixture f;
    UnitType& lifter = f.type(5);
    lifter.ability = 7;
    lifter.ability_ap = 6;
    BattleUnit& u = f.enemy(50, 5, 10, 20);
    EXPECT_EQ(ability_can_use_kind7(50), 1);
    u.ap = 5;
    EXPECT_EQ(ability_can_use_kind7(50), 0) << "too few points";
    // Points are restored first, so the occupied air layer is the only reason left to refuse.
    u.ap = 12;
    f.at(10, 20).air_unit = 99;
    EXPECT_EQ(ability_can_use_kind7(50), 0) << "the air above is taken";

    UnitType& caller = f.type(6);
    caller.ability = 5;
    caller.ability_ap = 4;
    caller.ability_param_b = 2; // summons a ground unit of type 2
    BattleUnit& s = f.enemy(60, 6, 20, 30);
    EXPECT_EQ(ability_can_summon(60), 1);
    s.flags |= UNIT_SUMMONER;
    EXPECT_EQ(ability_can_summon(60), 0) << "already a summoner";
    s.flags &= ~UNIT_SUMMONER;
    // A summoned unit can arrive only two rows up or down or one column to either side. Nothing
    // blocks the diagonal cells in rows 29 and 31, yet the answer becomes 0.
    for (int cell : {f.cell(20, 28), f.cell(20, 32), f.cell(19, 30), f.cell(21, 30)})
        map_cells[cell].object = 0xA001;
    EXPECT_EQ(ability_can_summon(60), 0) << "no neighbour lets the unit in";
    map_cells[f.cell(21, 30)].object = 0;
    EXPECT_EQ(ability_can_summon(60), 1);
    f.move_to(60, 20, 8); // the row above 8: the cell two rows up is not used
    for (int cell : {f.cell(20, 10), f.cell(19, 8), f.cell(21, 8)}) map_cells[cell].object = 0xA001;
    EXPECT_EQ(ability_can_summon(60), 0);
}

TEST(BattleSightRings, CellCountsFollowTheRingTable) {
    for (int n = 1; n < SIGHT_RING_COUNTS; n++) {
        int cells = 0;
        // Counts are cumulative: entry n covers each cell whose ring number is n or less.
        for (const auto& row : sight_ring_table)
            for (uint8_t r : row) cells += r <= n;
        EXPECT_EQ(sight_ring_cell_counts[n], cells) << n;
    }
    EXPECT_EQ(sight_ring_cell_counts[0], 1);
    // The loop only proves that the two tables agree; a fixed total also catches both changing
    // together.
    EXPECT_EQ(sight_ring_cell_counts[20], 1313);
}

} // namespace
