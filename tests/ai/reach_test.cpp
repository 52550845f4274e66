/*
 * Checks the records of the cells an enemy unit can reach and the plans rated from them.
 * ai_allocate_reach_lists cuts one shared area, ai_reach_area, into a slice per unit of a group;
 * the units to work on go into a list through act, and ai_update_reach_lists then fills their
 * slices and their plans. The order matters: points and group number are set before the
 * allocation, because they decide whether a unit gets a slice and how large it is. Some tests
 * change a unit's points between two updates to see what is kept, dropped or rebuilt.
 */
#include "tests/ai/ai_fixture.h"

#include <vector>

namespace {

int radar_calls = 0;
void count_radar(int32_t to_screen) {
    EXPECT_EQ(to_screen, 1);
    radar_calls++;
}

// Replaces the whole list of acting units. An update works on the units listed, so the slices of
// the others stay as they were.
void act(std::initializer_list<int> units) {
    ai_list_clear();
    for (int u : units) ai_list_put_back(u);
}

void put_in_group(int first, int last, int group) {
    for (int s = first; s <= last; s++) battle_units[s].ai_group = static_cast<uint8_t>(group);
}

// The search gives a position counted from 1, with 0 for no record, hence the - 1. Look the record
// up again after each update: records are dropped and inserted in cell order, so an old pointer
// can end up on another cell.
const AiReachRecord* record_at(int unit, int cell) {
    AiReachList& l = ai_reach_list_of(unit);
    int i = ai_find_reach_record(l.records, l.count, cell, -1);
    return i ? &l.records[i - 1] : nullptr;
}

// Room follows from the moves left after an attack of 4 points, (ap - 4) / step, held between 0
// and 20: 0 moves need 1 record, 1 move 9, 5 moves 97 and 20 moves 1313.
TEST(AiReach, SlicesFollowTheMovesEachUnitCanMake) {
    AiFixture f;
    struct Case {
        int ap, step, moves_room;
        const char* why;
    };
    const Case cases[] = {
        {4, 2, 1, "no move after an attack: its own cell"},
        {14, 2, 97, "(14 - 4) / 2 = 5 moves"},
        {60, 2, 1313, "28 moves count as 20"},
        {12, 0, 9, "a unit that cannot step counts one move"},
        {2, 2, 1, "fewer points than an attack: 0 moves"},
    };
    int slot = 50;
    for (const Case& c : cases) {
        BattleUnit& u = f.enemy(slot, 1, 5 + 6 * (slot - 50), 20);
        slot++;
        u.ap = static_cast<uint8_t>(c.ap);
        u.ap_step = static_cast<uint8_t>(c.step);
    }
    f.enemy(slot, 1, 30, 40); // another group: no slice
    put_in_group(50, 54, 1);
    battle_units[slot].ai_group = 2;
    ai_allocate_reach_lists(1);
    const AiReachRecord* next = ai_reach_area;
    for (int i = 0; i < 5; i++) {
        const AiReachList& l = ai_reach_lists[i];
        EXPECT_EQ(l.room, cases[i].moves_room) << cases[i].why;
        EXPECT_EQ(l.records, next) << cases[i].why;
        EXPECT_EQ(l.count, 0);
        next += l.room;
    }
    EXPECT_EQ(ai_reach_list_of(slot).records, nullptr);
}

TEST(AiReach, TwentyUnitsOfTwentyMovesKeepTheirSlicesApart) {
    AiFixture f;
    f.map(60, 90);
    for (int i = 0; i < 20; i++) {
        BattleUnit& u = f.enemy(50 + i, 1, 10 + 2 * (i % 10), 30 + 30 * (i / 10));
        u.ap = u.ap_max = 44; // (44 - 4) / 2 = 20 moves
    }
    f.player(0, 2, 12, 33, true);
    f.player(1, 2, 28, 63, true);
    put_in_group(50, 69, 1);
    ai_allocate_reach_lists(1);
    // 20 slices of 1313 records: 262600 bytes, more than a 250000-byte area would hold.
    EXPECT_EQ(ai_reach_list_of(69).records + ai_reach_list_of(69).room, ai_reach_area + 20 * 1313);
    act({50});
    ai_update_reach_lists();
    const AiReachList& first = ai_reach_list_of(50);
    ASSERT_GT(first.count, 900);
    EXPECT_LE(first.count, first.room);
    // A copy is needed, because first refers to the live list and the second update works in the
    // same area.
    std::vector<AiReachRecord> before(first.records, first.records + first.count);
    act({69});
    ai_update_reach_lists();
    EXPECT_GT(ai_reach_list_of(69).count, 900);
    EXPECT_EQ(std::memcmp(before.data(), first.records, before.size() * sizeof(AiReachRecord)), 0)
        << "the last unit's records stay out of the first one's slice";
}

// Two targets scoring 60 and 30 from one enemy with 12 points and attacks of 4.
struct TwoTargets : AiFixture {
    TwoTargets(int ap, int step) {
        BattleUnit& u = enemy(50, 1, 20, 30);
        u.ap = static_cast<uint8_t>(ap);
        u.ap_step = static_cast<uint8_t>(step);
        u.attack[0] = 6;  // equal to the first target's defence, estimate 16
        u.attack[1] = 12; // equal to the second's
        // 16 x (15 / 6) x 1 x 1.5 = 60 and 16 x (15 / 12) x 1 x 1.5 = 30.
        BattleUnit& a = player(0, 2, 22, 30, true);
        a.defence = 6;
        a.attack[0] = 15;
        BattleUnit& b = player(1, 2, 20, 32, true);
        // The class bit sets attack[1] against this unit, so 12 against defence 12 gives the same
        // estimate of 16 as 6 against 6, and the two scores differ only through 15 / 6 and 15 /
        // 12.
        b.class_bits = CLASS_TARGET_1;
        b.defence = 12;
        b.attack[0] = 15;
        u.ai_group = 1;
        // The slice is sized for the points given here. Tests that change ap later go below this
        // value or back to it, so the room stays large enough.
        ai_allocate_reach_lists(1);
        act({50});
    }
};

TEST(AiReach, ShotsAreSpentBestTargetFirstUpToAHundredEach) {
    // 12 points buy 3 shots of 4. A target takes shots until its scores reach 100, so net_score is
    // 60 + 60 + 30, while target_score ignores that limit: 60 x 3 = 180.
    TwoTargets f(12, 0); // cannot step: its own cell only
    radar_calls = 0;
    battle_view.hud_animate_radar = count_radar;
    ai_update_reach_lists();
    ASSERT_EQ(ai_reach_list_of(50).count, 1);
    EXPECT_EQ(radar_calls, 2) << "once for the unit, once for its one record";
    const AiUnitPlan& p = ai_plan_of(50);
    // 3 shots: 60 + 60 reach 100, the third goes to the 30.
    EXPECT_EQ(p.net_score, 150);
    EXPECT_EQ(p.net_cell, f.cell(20, 30));
    EXPECT_EQ(p.target_score, 180) << "the best target's score times the shots";
    EXPECT_EQ(p.safe_score, -150) << "no danger: the negated attack value";
    EXPECT_EQ(p.firing_danger, 0);
    EXPECT_EQ(p.firing_cell, f.cell(20, 30));
    EXPECT_EQ(p.ability_score, 0);
    EXPECT_EQ(p.ability_cell, -1);
}

TEST(AiReach, TooFewPointsForAnAttackStillRateTheirOwnCell) {
    TwoTargets f(12, 2);
    ai_update_reach_lists();
    // The first update, with 12 points, creates the own-cell record; the second keeps it although
    // 3 points pay for no attack, and refreshes its ap_left. 3 / 4 is 0 shots, so target_score is
    // 60 x 0.
    battle_units[50].ap = 3; // spent below its attack cost; its own record survives
    ai_update_reach_lists();
    const AiReachRecord* own = record_at(50, f.cell(20, 30));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ap_left, 3);
    EXPECT_EQ(ai_reach_list_of(50).count, 1) << "no cell of the range leaves an attack";
    EXPECT_EQ(ai_plan_of(50).net_score, 60) << "no shot: the first candidate counts once";
    EXPECT_EQ(ai_plan_of(50).target_score, 0);
}

TEST(AiReach, NoRecordsLeaveThePlanAtItsStart) {
    TwoTargets f(3, 0); // no range and too few points: no record at all
    ai_update_reach_lists();
    EXPECT_EQ(ai_reach_list_of(50).count, 0);
    const AiUnitPlan& p = ai_plan_of(50);
    EXPECT_EQ(p.net_score, -10000);
    EXPECT_EQ(p.safe_score, 10000);
    EXPECT_EQ(p.firing_danger, 10000);
    for (int16_t cell : {p.net_cell, p.target_cell, p.safe_cell, p.ability_cell, p.firing_cell})
        EXPECT_EQ(cell, -1);
}

TEST(AiReach, SurvivingRecordsKeepTheirMasks) {
    TwoTargets f(12, 2);
    ai_update_reach_lists();
    AiReachList& l = ai_reach_list_of(50);
    ASSERT_GT(l.count, 10);
    // Mark every record's mask with unit 45, which is not on the map: only a record
    // whose mask is built again loses the mark.
    for (int i = 0; i < l.count; i++) l.records[i].mask[45 / 8] |= 1 << (45 % 8);
    // Four north-east steps of 2 points each, the cheapest way to (22, 26).
    const int near = f.cell(21, 29), far = f.cell(22, 26);
    ASSERT_NE(record_at(50, far), nullptr);
    // Four steps of 2 cost 8: with 12 points 4 are left, just enough for an attack, with 8 points
    // none are, so the far record goes. The near cell costs 2 and leaves 6, so its record lasts
    // through both updates.
    battle_units[50].ap = 8; // four steps no longer leave an attack
    ai_update_reach_lists();
    EXPECT_EQ(record_at(50, far), nullptr) << "out of reach: dropped";
    battle_units[50].ap = 12;
    ai_update_reach_lists();
    ASSERT_NE(record_at(50, far), nullptr);
    EXPECT_FALSE(ai_mask_has(record_at(50, far)->mask, 45)) << "back in reach: a fresh mask";
    EXPECT_TRUE(ai_mask_has(record_at(50, near)->mask, 45)) << "reachable all along: the old mask";
    EXPECT_EQ(record_at(50, near)->ap_left, 12 - 2);
    for (int i = 1; i < l.count; i++) EXPECT_LT(l.records[i - 1].cell, l.records[i].cell) << "sorted by cell";
}

TEST(AiReach, UnitsItCannotAttackStayOutOfItsMasks) {
    TwoTargets f(12, 0);
    UnitType& flyer = f.type(3);
    flyer.class_bits = CLASS_FLYING;
    f.player(2, 3, 21, 31, true); // within range, but the enemy has no air attack
    ai_update_reach_lists();
    const AiReachRecord* own = record_at(50, f.cell(20, 30));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(ai_mask_has(own->mask, 0));
    EXPECT_FALSE(ai_mask_has(own->mask, 2));
    EXPECT_EQ(battle_units[2].slot_id, 3) << "hidden only while the masks are built";
}

TEST(AiReach, QuestionsAskedOfTheRecords) {
    TwoTargets f(12, 0);
    ai_update_reach_lists();
    const int own = f.cell(20, 30);
    EXPECT_EQ(ai_best_target_from_cell(50, own), 0) << "the 60 beats the 30";
    EXPECT_EQ(ai_best_target_from_cell(50, f.cell(5, 5)), -1) << "no record there";
    EXPECT_EQ(ai_reach_has_target(50, 1), 1);
    // The sight flag is tested when the question is asked, not when the mask is built, so no
    // update is needed between these checks.
    battle_units[1].flags &= ~UNIT_IN_ENEMY_SIGHT;
    EXPECT_EQ(ai_reach_has_target(50, 1), 0) << "not seen this turn, though in the mask";
    EXPECT_EQ(ai_best_target_from_cell(50, own), 0);
    battle_units[0].flags &= ~UNIT_IN_ENEMY_SIGHT;
    EXPECT_EQ(ai_best_target_from_cell(50, own), -1) << "only seen targets count";
    // Seen again, so the -1 below can come only from the cleared mask bit; unit 1 is still out of
    // sight and offers no other target.
    f.see(0);
    ai_forget_destroyed_unit(0);
    EXPECT_FALSE(ai_mask_has(record_at(50, own)->mask, 0));
    EXPECT_EQ(ai_best_target_from_cell(50, own), -1);
    ai_clear_reach_list(0); // a player unit has no list
    EXPECT_EQ(ai_reach_list_of(50).count, 1);
    ai_clear_reach_list(50);
    EXPECT_EQ(ai_reach_list_of(50).count, 0);
    EXPECT_EQ(ai_reach_has_target(50, 0), -1) << "no record for its own cell";
}

TEST(AiReach, ThreatMasksAndDanger) {
    AiFixture f;
    BattleUnit& a = f.player(0, 2, 20, 30);
    a.ap = 0; // spent: its threat counts its whole turn
    f.player(1, 2, 22, 30);
    f.player(2, 2, 30, 50).flags |= UNIT_STUNNED;
    BattleUnit& e = f.enemy(50, 1, 21, 34);
    e.defence = 6; // each player unit estimates 4 over: 22
    ai_build_threat_masks();
    EXPECT_EQ(a.ap, 0) << "restored";
    EXPECT_EQ(ai_count_cell_threats(f.cell(21, 32)), 2);
    EXPECT_EQ(ai_cell_danger(50, f.cell(21, 32)), 44);
    EXPECT_EQ(ai_count_cell_threats(f.cell(30, 52)), 0) << "a stunned unit threatens nothing";
    EXPECT_EQ(ai_count_cell_threats(f.cell(5, 50)), 0);
    EXPECT_EQ(target_cell_count, 0) << "no target marks left behind";

    // In the plan the danger of a cell the player does not see counts half.
    e.ap_step = 0;
    e.ai_group = 1;
    ai_allocate_reach_lists(1);
    act({50});
    ai_update_reach_lists();
    EXPECT_EQ(ai_count_cell_threats(e.cell), 2);
    // The player units are not seen, so there is no attack value to subtract and safe_score is the
    // danger alone: 44, halved to 22 while the cell is hidden from the player.
    EXPECT_EQ(ai_plan_of(50).safe_score, 44 / 2);
    map_cells[e.cell].seen_player = 1;
    ai_update_reach_lists();
    EXPECT_EQ(ai_plan_of(50).safe_score, 44);
}

TEST(AiReach, AbilityRatedOverTheUnitsItWouldReach) {
    AiFixture f;
    UnitType& t = f.type(4);
    t.ability = 12; // every listed unit counts
    t.ability_radius = 3;
    t.ability_param_b = 10; // the rank factor
    BattleUnit& u = f.enemy(50, 4, 20, 30);
    u.ap_step = 0;
    u.ai_group = 1;
    f.player(0, 2, 21, 30);          // rank 0: weight 0.9
    f.player(1, 2, 20, 32).rank = 9; // weight max(10, 0) / 100
    f.player(2, 2, 20, 50);          // out of reach
    ai_allocate_reach_lists(1);
    act({50});
    ai_update_reach_lists();
    // Each counted unit's value is 10 / 8 + 10 / 10 = 2.25: F = 2.025 + 0.225 = 2.25,
    // and 100 e^(4 (2.25 - 10) / 10) = 4.5.
    EXPECT_EQ(ai_plan_of(50).ability_score, 4);
    EXPECT_EQ(ai_plan_of(50).ability_cell, u.cell);
}

} // namespace
