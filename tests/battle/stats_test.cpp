#include "battle/stats.h"
#include "tests/support/battle_fixture.h"
#include "battle/state/view_entries.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
UnitType curve(int32_t t1, int32_t t2) {
    UnitType t{};
    t.exp_t1 = t1;
    t.exp_t2 = t2;
    return t;
}
} // namespace

TEST(Stats, RankThresholds) {
    const UnitType t = curve(100, 1000);
    struct Case {
        int level, want;
    } cases[] = {
        {0, 0},   {1, 0},     {2, 100},   {3, 214},   {4, 256},
        {9, 889}, {10, 1100}, {11, 1339}, {12, 1606}, {13, 1901},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stats_calc_rank_threshold(t, c.level), c.want) << "level " << c.level;
    // The product is rounded to single precision before the exact 2 x t1 is added:
    // 2^24 + 1 becomes 2^24.
    EXPECT_EQ(stats_calc_rank_threshold(curve(1, 16777218), 10), 16777218);
    EXPECT_EQ(stats_calc_rank_threshold(curve(1, 16777219), 10), 16777220);
}

TEST(Stats, RanksFromExperience) {
    const UnitType t = curve(100, 1000);
    struct Case {
        int32_t experience;
        int want;
    } cases[] = {
        {-5, 0},  {0, 0},   {99, 0},  {100, 1},  {150, 1},  {199, 1},   {200, 1},   {213, 1},
        {214, 2}, {255, 2}, {256, 3}, {1099, 8}, {1100, 9}, {1605, 10}, {1606, 11}, {1000000, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stats_calc_rank(t, c.experience), c.want) << "experience " << c.experience;
    for (int32_t e : {0, 100, 5000}) EXPECT_EQ(stats_calc_rank(curve(0, 1000), e), 0) << "t1 = 0, " << e;
}

TEST(Stats, RolledExperienceDrawsInTheLowerHalfOfTheBand) {
    const UnitType t = curve(100, 1000);
    // 214 + a draw of (256 - 214) / 2 = 21; the seed steps to 0xFFFF3333: 65535 mod 21 = 15.
    rng_set_state(0xE1D02B4Au);
    EXPECT_EQ(stats_roll_experience(t, 3, 1), 229);
    EXPECT_EQ(rng_get_state(), 0xFFFF3333u);
    EXPECT_EQ(stats_roll_experience(t, 3, 0), 214);
    EXPECT_EQ(rng_get_state(), 0xFFFF3333u); // no draw without the flag
    // A falling curve gives a negative band: no draw, the threshold itself.
    const UnitType falling = curve(1000, 100);
    EXPECT_EQ(stats_roll_experience(falling, 3, 1), 1985);
    EXPECT_EQ(rng_get_state(), 0xFFFF3333u);
}

TEST(Stats, ActionPointsAndAttackCost) {
    struct Case {
        int ap_max, ap_step, ap_attack, extra_steps, extra_attacks;
        int want_ap_max, want_ap_attack;
    } cases[] = {
        {12, 4, 4, 1, 1, 16, 4}, // one more step: 16; one more attack: (16 - 0) div 4
        {12, 4, 4, 0, 0, 12, 4}, {12, 4, 5, 0, 1, 12, 3}, // n 2, r 2: (12 - 2) div 3
        {11, 4, 5, 0, 8, 11, 1},                          // (11 - 1) div 10 = 1 is not above r 1: 11 div 10
        {13, 4, 4, 2, 0, 21, 6},                          // 13 mod 4 + (3 + 2) x 4; n 3, r 1: (21 - 1) div 3
        {3, 4, 5, 0, 0, 3, 5},   // attack dearer than the action points: the type's own cost
        {10, 0, 5, 3, 0, 10, 5}, // no step cost: the action points stay
    };
    for (const Case& c : cases) {
        BattleFixture f;
        UnitType& t = f.type(5);
        t.ap_max = static_cast<uint8_t>(c.ap_max);
        t.ap_step = static_cast<uint8_t>(c.ap_step);
        t.ap_attack = static_cast<uint8_t>(c.ap_attack);
        level_bonuses[0].move = c.extra_steps;
        level_bonuses[0].attack_pt = c.extra_attacks;
        BattleUnit& u = f.unit(3, 5, 4, 10);
        u.ap = 1;
        stats_update_unit(3);
        EXPECT_EQ(+u.ap_max, c.want_ap_max) << c.ap_max << "/" << c.ap_step;
        EXPECT_EQ(+u.ap_attack, c.want_ap_attack) << c.ap_max << "/" << c.ap_attack;
        EXPECT_EQ(+u.ap, 1); // refilled by the turn start, not here
    }
}

TEST(Stats, DerivedValuesFromRankFormationAndEquipment) {
    BattleFixture f;
    UnitType& t = f.type(12);
    t.attack[0] = 10, t.attack[1] = 8, t.attack[2] = 0, t.attack[3] = 5;
    t.defence = 7;
    t.weapon_range = 4;
    t.sight = 6;
    level_bonuses[3] = {1, 2, 0, 0};
    level_bonuses[11] = {5, 5, 0, 0};
    formation_bonuses[1] = {10, 20, 0, 0};
    upgrades[0].attack = 3, upgrades[0].defence = -2, upgrades[0].range = 1, upgrades[0].sight = 2;
    upgrades[35].attack = 1, upgrades[35].range = -1;
    ArmyUnit& a = f.army(2, 12, 0);
    a.upgrades[0] = 1, a.upgrades[1] = 36, a.upgrades[2] = 37; // 37 is no upgrade: ignored
    BattleUnit& u = f.army_unit(0, 2, 5, 10);

    u.experience = 256; // rank 3
    u.command_level = 2;
    u.attack[2] = 9;  // a zero base value leaves the unit's value alone
    u.attack[3] = 44; // the map-object value is never recomputed
    stats_update_unit(0);
    EXPECT_EQ(+u.rank, 3);
    EXPECT_EQ(+u.attack[0], 10 + 2 + 20 + 3 + 1);
    EXPECT_EQ(+u.attack[1], 8 + 2 + 20 + 3 + 1);
    EXPECT_EQ(+u.attack[2], 9);
    EXPECT_EQ(+u.attack[3], 44);
    EXPECT_EQ(+u.defence, 7 + 1 + 10 - 2);
    EXPECT_EQ(+u.weapon_range, 4 + 1 - 1);
    EXPECT_EQ(+u.sight, 6 + 2);

    StatParts d = stats_get_defence_parts(0);
    EXPECT_EQ(+d.base, 7);
    EXPECT_EQ(+d.equipment, -2);
    EXPECT_EQ(+d.formation, 10);
    EXPECT_EQ(+d.level, 1);
    StatParts at = stats_get_attack_parts(0, 1);
    EXPECT_EQ(+at.base, 8);
    EXPECT_EQ(+at.equipment, 4);
    EXPECT_EQ(+at.formation, 20);
    EXPECT_EQ(+at.level, 2);
    EXPECT_EQ(stats_get_attack_parts(0, 3).base, 0);

    // Experience beyond threshold(13) is cut back, rank 11, and the last level record applies.
    u.experience = 50000;
    u.command_level = 0;
    stats_update_unit(0);
    EXPECT_EQ(+u.experience, 1901);
    EXPECT_EQ(+u.rank, 11);
    EXPECT_EQ(+u.defence, 7 + 5 - 2);
    EXPECT_EQ(stats_get_defence_parts(0).formation, 0);

    // A unit off the map is left alone; its parts read 0.
    u.slot_id = 0;
    u.experience = 50000;
    stats_update_unit(0);
    EXPECT_EQ(+u.experience, 50000);
    StatParts off = stats_get_attack_parts(0, 0);
    EXPECT_EQ(off.base + off.equipment + off.formation + off.level, 0);
}

TEST(Stats, FirstAttackValue66IsNeverRecomputed) {
    BattleFixture f;
    f.type(12);
    level_bonuses[0].attack = 4;
    BattleUnit& u = f.unit(0, 12, 5, 10);
    u.attack[0] = 66;
    u.attack[1] = 1;
    u.experience = 99999;
    u.rank = 0;
    u.defence = 3;
    stats_update_unit(0);
    EXPECT_EQ(+u.attack[0], 66);
    EXPECT_EQ(+u.attack[1], 1);
    EXPECT_EQ(+u.experience, 99999);
    EXPECT_EQ(+u.rank, 0);
    EXPECT_EQ(+u.defence, 3);
}

TEST(Stats, AlternativeFormSight) {
    BattleFixture f;
    UnitType& t = f.type(12);
    t.sight = 6;
    t.ability_param_b = 11;
    t.ability = 1;
    BattleUnit& u = f.unit(0, 12, 5, 10);
    stats_update_unit(0);
    EXPECT_EQ(+u.sight, 6);
    u.flags |= UNIT_ALT_MODE;
    stats_update_unit(0);
    EXPECT_EQ(+u.sight, 11);
    t.ability = 2; // only ability kind 1 changes its sight
    stats_update_unit(0);
    EXPECT_EQ(+u.sight, 6);
}

TEST(Stats, AnEnemysRankIsTheFloorPlusADrawOfThreeAtMostOneMore) {
    // Difficulty 1 and one player's unit of rank 1: the floor b is 1. The other side's
    // rank-0 unit draws r = 1 + rng_below(3), at most 2, and is raised to r with the
    // experience 100 + a draw of 57 for rank 1 (thresholds 100 and 214 of the curve
    // 100, 1000) or 214 + a draw of 21 for rank 2 (214 and 256). The generator steps
    // each seed to the first state, whose high half mod 3 is the first draw, and then
    // to the second.
    struct Case {
        uint32_t seed;
        int rank;
        int32_t experience;
        const char* why;
    };
    const Case cases[] = {
        {0x561AC9CBu, 1, 138, "0x99991234: 39321 mod 3 = 0; 0x9C3B8F1D: 39995 mod 57 = 38"},
        {0x8980C9CBu, 2, 217, "0x7FFF1234: 32767 mod 3 = 1; 0xB5A18F1D: 46497 mod 21 = 3"},
        {0x5E2CC9CBu, 2, 234, "0xAAAB1234: 43691 mod 3 = 2, capped to b + 1; 0x364D8F1D: 13901 mod 21 = 20"},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.type(12);
        unit_types[12].exp_t1 = 100;
        unit_types[12].exp_t2 = 1000;
        difficulty = 1;
        f.unit(0, 12, 2, 10).rank = 1;
        f.unit(50, 12, 3, 20).rank = 0;
        rng_set_state(c.seed);
        stats_scale_enemy_ranks();
        ASSERT_EQ(enemy_rank_floor, 1);
        EXPECT_EQ(+battle_units[50].rank, c.rank) << c.why;
        EXPECT_EQ(+battle_units[50].experience, c.experience) << c.why;
    }
}

TEST(Stats, EnemyRanksFollowThePlayersByDifficulty) {
    struct Case {
        int difficulty;
        std::vector<int> player_ranks;
        int want_floor;
    } cases[] = {
        {0, {2, 3, 4}, 2}, {1, {2, 3, 4}, 3}, {2, {2, 3, 4}, 5}, {0, {0, 0}, 0},
        {0, {}, 0},        {2, {11, 11}, 12}, {1, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        f.type(12);
        difficulty = c.difficulty;
        for (size_t i = 0; i < c.player_ranks.size(); ++i)
            f.unit(static_cast<int>(i), 12, 2 + 2 * static_cast<int>(i), 10).rank =
                static_cast<uint8_t>(c.player_ranks[i]);
        // Other side: a rank-0 unit, a high-ranked unit, a restored unit, a unit off the map.
        f.unit(50, 12, 3, 20).rank = 0;
        f.unit(51, 12, 5, 20).rank = 11;
        BattleUnit& restored = f.unit(52, 12, 7, 20);
        restored.flags |= UNIT_RESTORED;
        restored.experience = 5;
        f.unit(53, 12);
        f.unit(53, 12).rank = 0;

        rng_set_state(4242);
        RngReplay r(4242);
        stats_scale_enemy_ranks();
        EXPECT_EQ(enemy_rank_floor, c.want_floor) << "difficulty " << c.difficulty;

        // Slot 50: one draw for its rank, one for its experience when raised.
        int b = c.want_floor;
        int want = b + std::min<int>(static_cast<int>(r.below(3)), 1);
        int32_t want_experience = 0;
        if (want > 0) {
            int32_t x = stats_calc_rank_threshold(unit_types[12], want + 1);
            int32_t band = (stats_calc_rank_threshold(unit_types[12], want + 2) - x) / 2;
            want_experience = x + static_cast<int32_t>(r.below(static_cast<uint32_t>(band)));
        }
        EXPECT_EQ(+battle_units[50].rank, want);
        EXPECT_EQ(+battle_units[50].experience, want_experience);
        // Slot 51 draws for its rank and keeps it; the restored unit and the absent one draw nothing.
        int r51 = b + std::min<int>(static_cast<int>(r.below(3)), 1);
        EXPECT_EQ(+battle_units[51].rank, std::max(11, r51));
        if (r51 > 11)
            r.below(static_cast<uint32_t>((stats_calc_rank_threshold(unit_types[12], r51 + 2) -
                                           stats_calc_rank_threshold(unit_types[12], r51 + 1)) /
                                          2));
        EXPECT_EQ(+battle_units[52].rank, 0);
        EXPECT_EQ(+battle_units[52].experience, 5);
        EXPECT_EQ(+battle_units[53].rank, 0);
        EXPECT_EQ(rng_get_state(), r.state) << "difficulty " << c.difficulty;
    }
}

TEST(Stats, StrongContingentsConvertStockUnits) {
    for (int level : {5, 6}) {
        BattleFixture f;
        for (int t = 37; t <= 40; ++t) f.type(t).strength_max = static_cast<uint8_t>(t - 30);
        f.type(12);
        campaign_level.level = static_cast<uint8_t>(level);
        // Player: two units of class bit 5, three flying ones.
        f.unit(0, 12, 2, 10).class_bits = CLASS_TARGET_1;
        f.unit(1, 12, 4, 10).class_bits = CLASS_TARGET_1;
        for (int s = 2; s < 5; ++s) f.unit(s, 12, 2 * s + 2, 10).class_bits = CLASS_FLYING;
        // Other side: stock units 39, 37, 38; a renamed 39; a 40.
        f.unit(50, 39, 2, 20);
        std::strcpy(f.unit(51, 37, 4, 20).name, "TYPE 37"); // names compare without case
        f.unit(52, 38, 6, 20);
        std::strcpy(f.unit(53, 39, 8, 20).name, "Hill Guard");
        f.unit(54, 40, 10, 20);
        static std::vector<int> reloaded;
        reloaded.clear();
        battle_view.unitgfx_load = [](int32_t slot, int32_t mode) -> int32_t {
            reloaded.push_back(slot * 10 + mode);
            return 0;
        };

        stats_scale_enemy_ranks();
        if (level == 5) {
            EXPECT_EQ(+battle_units[50].type, 39);
            EXPECT_EQ(+battle_units[51].type, 37);
            EXPECT_EQ(+battle_units[52].type, 38);
            EXPECT_TRUE(reloaded.empty());
            continue;
        }
        // The list is 52, 51, 50 (37 and 38 to the front, 39 appended). Class bit 5:
        // k = 2 x 1.2 = 2 less the one 40 there is: one unit becomes type 40.
        // Flying: k = 3 x 1.4 = 4 less the two 39s: two more become type 39.
        EXPECT_EQ(+battle_units[52].type, 40);
        EXPECT_EQ(+battle_units[51].type, 39);
        EXPECT_EQ(+battle_units[50].type, 39);
        EXPECT_EQ(+battle_units[53].type, 39);
        EXPECT_STREQ(battle_units[53].name, "Hill Guard");
        EXPECT_EQ(+battle_units[54].type, 40);
        EXPECT_EQ(+battle_units[52].strength, 10);
        EXPECT_EQ(+battle_units[52].strength_max, 10);
        EXPECT_EQ(+battle_units[51].strength, 9);
        EXPECT_STREQ(battle_units[51].name, "Type 39");
        EXPECT_STREQ(battle_units[52].name, "Type 40");
        EXPECT_EQ(reloaded, (std::vector<int>{520, 510, 500}));
    }
}
