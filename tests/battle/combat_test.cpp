#include "battle/combat.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

namespace {

// A player unit in slot 0 and an enemy in slot 50, of types 1 and 2, with the given
// attack (against the target's class 0) and defence.
struct Duel {
    BattleFixture f;
    BattleUnit& a;
    BattleUnit& t;
    Duel(int attack, int defence) : a((f.type(1), f.type(2), f.unit(0, 1, 4, 10))), t(f.unit(50, 2, 5, 10)) {
        a.attack[0] = static_cast<uint8_t>(attack);
        t.defence = static_cast<uint8_t>(defence);
        t.entrenchment = 0;
    }
};

} // namespace

TEST(Combat, TargetClassLaterBitsWin) {
    BattleFixture f;
    f.type(1);
    struct Case {
        uint8_t bits;
        int want;
    } cases[] = {
        {0x10, 0}, {0x20, 1}, {0x30, 1}, {0x14, 2}, {0x34, 2}, {0x00, 0}, {0x01, 0},
    };
    for (const Case& c : cases) {
        f.unit(3, 1, 2, 10).class_bits = c.bits;
        EXPECT_EQ(combat_target_class(3), c.want) << int{c.bits};
    }
}

TEST(Combat, HitChanceByAttackAboveOrBelowDefence) {
    struct Case {
        int attack, defence, want;
    } cases[] = {
        {10, 10, 80}, {11, 10, 81}, {12, 10, 85}, {13, 10, 91}, {14, 10, 100}, {30, 10, 100},
        {10, 15, 70}, {10, 16, 65}, {10, 22, 20}, {10, 23, 20}, {0, 60, 20},
    };
    for (const Case& c : cases) {
        Duel d(c.attack, c.defence);
        EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), c.want) << c.attack << " vs " << c.defence;
        EXPECT_EQ(combat_calc_hit_chance(0, 50, c.attack), c.want) << "explicit " << c.attack;
    }
}

TEST(Combat, HitChanceMoraleAndStates) {
    struct Case {
        int morale;
        uint32_t attacker_flags, target_flags;
        int want;
    } cases[] = {
        {0, 0, 0, 48},
        {89, 0, 0, 79},
        {90, 0, 0, 80},
        {100, 0, 0, 80},
        {100, 0, UNIT_HEALING, 100},
        {100, 0, UNIT_SUPPRESSED, 100},
        {100, UNIT_HEALING, 0, 60},
        {100, UNIT_SUPPRESSED, 0, 40},
        {100, UNIT_SUPPRESSED, UNIT_SUPPRESSED, 70},
        {0, UNIT_SUPPRESSED, 0, 20},
    };
    for (const Case& c : cases) {
        Duel d(10, 10);
        d.a.morale = static_cast<uint8_t>(c.morale);
        d.a.flags |= c.attacker_flags;
        d.t.flags |= c.target_flags;
        EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), c.want)
            << c.morale << " " << c.attacker_flags << " " << c.target_flags;
        // An explicit attack value skips morale and states.
        EXPECT_EQ(combat_calc_hit_chance(0, 50, 10), 80);
    }
    // Entrenchment counts 5 a level.
    Duel d(15, 10);
    d.t.entrenchment = 1;
    EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), 80);
}

TEST(Combat, SureHits) {
    Duel d(0, 60);
    d.f.type(1).ability = ABILITY_SURE_SHOT;
    EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), 100);
    EXPECT_EQ(combat_calc_hit_chance(0, 50, 0), 20); // only with its own value

    d.f.type(1);
    d.f.type(40);
    d.a.type = 40;
    EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), 20);
    d.t.class_bits |= CLASS_FLYING;
    EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), 100);
    d.t.class_bits = CLASS_TARGET_0;
    upgrade_group_types[1][0] = 17;
    upgrade_group_counts[1] = 1;
    d.t.type = 73; // read as 17: a listed type
    EXPECT_EQ(combat_calc_hit_chance(0, 50, 0), 100);

    d.a.type = 1;
    d.t.type = 2;
    unit_types[1].combat_flags = COMBAT_FLAG_SPECIALIST;
    EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), 20);
    unit_types[2].combat_flags = COMBAT_FLAG_SPECIALIST_TARGET;
    EXPECT_EQ(combat_calc_hit_chance(0, 50, -1), 100);
}

TEST(Combat, HitChanceDifficultyDraws) {
    struct Case {
        int difficulty, attacker, target;
        bool draws;
    } cases[] = {
        {0, 0, 50, true}, {0, 50, 0, false}, {1, 0, 50, false}, {1, 50, 0, false},
        {2, 50, 0, true}, {2, 0, 50, false}, {0, 0, 1, false},
    };
    // Seeds the generator steps to a state whose high half mod 16 is the draw.
    struct Seed {
        uint32_t seed, stepped;
        int draw;
    };
    const Seed seeds[] = {{0x36277EF1u, 0x80005A5Au, 0},   // 0x8000 = 32768, mod 16 = 0
                          {0x79A07EF1u, 0x7FF95A5Au, 9},   // 32761 mod 16 = 9
                          {0x2EB67EF1u, 0xC00F5A5Au, 15}}; // 49167 mod 16 = 15
    for (const Seed& k : seeds) {
        for (const Case& c : cases) {
            Duel d(10, 10);
            d.f.unit(1, 2, 6, 10);
            battle_units[c.attacker].attack[0] = 10;
            battle_units[c.target].defence = 10;
            battle_units[c.attacker].morale = 0; // 48 before the bonus
            difficulty = c.difficulty;
            rng_set_state(k.seed);
            EXPECT_EQ(combat_calc_hit_chance(c.attacker, c.target, -1), 48 + (c.draws ? k.draw : 0))
                << c.difficulty << " " << c.attacker << " draw " << k.draw;
            EXPECT_EQ(rng_get_state(), c.draws ? k.stepped : k.seed);
            // The explicit value keeps the bonus and the clamp.
            rng_set_state(k.seed);
            EXPECT_EQ(combat_calc_hit_chance(c.attacker, c.target, 30), 100);
            EXPECT_EQ(rng_get_state(), c.draws ? k.stepped : k.seed);
        }
    }
}

TEST(Combat, DamageByAttackAboveOrBelowDefence) {
    struct Case {
        int attack, defence, want;
    } cases[] = {
        {10, 10, 16},  {11, 10, 16}, {12, 10, 17}, {23, 10, 88}, {24, 10, 100},
        {40, 10, 100}, {10, 15, 12}, {10, 20, 4},  {10, 21, 4},  {10, 30, 4},
    };
    for (const Case& c : cases) {
        Duel d(c.attack, c.defence);
        rng_set_state(1);
        EXPECT_EQ(combat_calc_damage_percent(0, 50, -1, 0, 0), c.want) << c.attack << " vs " << c.defence;
        EXPECT_EQ(rng_get_state(), 1u);
    }
}

TEST(Combat, DamageZeroDefenceChoiceAndBonus) {
    Duel d(10, 10);
    d.a.flags |= UNIT_STUNNED;
    rng_set_state(3);
    EXPECT_EQ(combat_calc_damage_percent(0, 50, -1, 1, 0), 0);
    EXPECT_EQ(rng_get_state(), 3u); // nothing drawn
    d.a.flags = 0;
    EXPECT_EQ(combat_calc_damage_percent(0, 50, 0, 1, 0), 0);
    EXPECT_EQ(rng_get_state(), 3u);

    d.t.entrenchment = 2; // defence 20 with it, 10 without
    EXPECT_EQ(combat_calc_damage_percent(0, 50, -1, 0, 0), 4);
    EXPECT_EQ(combat_calc_damage_percent(0, 50, -1, 0, 1), 16);
    d.f.type(1).ability = ABILITY_SURE_SHOT;
    EXPECT_EQ(combat_calc_damage_percent(0, 50, -1, 0, 0), 16);

    unit_types[1].combat_flags = COMBAT_FLAG_SPECIALIST;
    unit_types[2].combat_flags = COMBAT_FLAG_SPECIALIST_TARGET;
    EXPECT_EQ(combat_calc_damage_percent(0, 50, -1, 0, 0), 26);
    EXPECT_EQ(combat_calc_damage_percent(0, 50, 40, 0, 0), 100);
}

TEST(Combat, DamageDrawsInOrder) {
    // From 0x428C9218 the generator's states are 0xBEEF0101, 0x6C88E46A and 0xE7147C53,
    // whose draws of 6 are 48879 mod 6 = 3, 27784 mod 6 = 4 and 59156 mod 6 = 2.
    // Randomised: attack 20 + 3, defence 16 + 4, e = 3: 9 x 84 / 196 + 16 = 19, then the
    // difficulty's draw of 2 added or taken. Not randomised: e = 4: 16 x 84 / 196 + 16 = 22,
    // and the difficulty's draw is the first, 3.
    struct Case {
        int difficulty, attacker, target;
        int want_randomised, want_plain;
    } cases[] = {
        {0, 0, 50, 21, 25}, {0, 50, 0, 17, 19}, {1, 0, 50, 19, 22},
        {2, 50, 0, 21, 25}, {2, 0, 50, 17, 19}, {2, 0, 1, 19, 22},
    };
    for (int randomise : {1, 0}) {
        for (const Case& c : cases) {
            Duel d(0, 0);
            d.f.unit(1, 2, 6, 10);
            battle_units[c.attacker].attack[0] = 20;
            battle_units[c.target].defence = 16;
            difficulty = c.difficulty;
            rng_set_state(0x428C9218u);
            bool sign_draw = c.want_randomised != 19;
            EXPECT_EQ(combat_calc_damage_percent(c.attacker, c.target, -1, randomise, 0),
                      randomise ? c.want_randomised : c.want_plain)
                << c.difficulty << " " << c.attacker << " randomise " << randomise;
            uint32_t after =
                randomise ? (sign_draw ? 0xE7147C53u : 0x6C88E46Au) : (sign_draw ? 0xBEEF0101u : 0x428C9218u);
            EXPECT_EQ(rng_get_state(), after)
                << c.difficulty << " " << c.attacker << " randomise " << randomise;
        }
    }
}

TEST(Combat, KillFactorDraws) {
    struct Case {
        int difficulty, attacker_type, target_type, percent;
        int draws; // 1: the draw of 40 alone; 2: and a second, of 100 (the hunter) or of 40
    } cases[] = {
        {1, 1, 2, 50, 1},   {0, 1, 2, 50, 1},   {2, 1, 2, 50, 2},   {2, 1, 2, 95, 2},  {1, 1, 60, 10, 1},
        {2, 40, 17, 10, 1}, {0, 40, 17, 10, 2}, {1, 40, 17, 10, 2}, {1, 40, 2, 10, 1}, {0, 1, 17, 100, 1},
    };
    // Each seed steps to a first state whose high half mod 40 is the first draw, and then to
    // a second whose high half mod 100 (the hunter's test) or mod 40 (difficulty 2's) is
    // the second. The factor: (percent + first) / 100, at most 1; difficulty 2 adds
    // second / 100; the hunter on a listed type is sure at difficulty 2 and on a second
    // below 66 (difficulty 0) or 80 (difficulty 1); a fragile target is always 1.
    struct Seed {
        uint32_t seed, first, second;
        float want[10];
    };
    const Seed seeds[] = {
        // 4119 mod 40 = 39; 20965 mod 100 = 65, mod 40 = 5
        {0x8C9AC680u, 0x10176969u, 0x51E580D2u, {0.89f, 0.89f, 0.89f + 0.05f, 1, 1, 1, 1, 1, 0.49f, 1}},
        // 4120 mod 40 = 0; 21066 mod 100 = 66, mod 40 = 26
        {0x4529AA48u, 0x10183131u, 0x524A2C9Au, {0.5f, 0.5f, 0.5f + 0.26f, 1, 1, 1, 0.1f, 1, 0.1f, 1}},
        // 4100 mod 40 = 20; 18479 mod 100 = 79, mod 40 = 39
        {0x2D59233Au, 0x10042323u, 0x482F178Cu, {0.7f, 0.7f, 1, 1, 1, 1, 0.3f, 1, 0.3f, 1}},
        // 4127 mod 40 = 7; 21980 mod 100 = 80, mod 40 = 20
        {0xA46B355Eu,
         0x101F4747u,
         0x55DC4DB0u,
         {0.57f, 0.57f, 0.57f + 0.2f, 1, 1, 1, 0.17f, 0.17f, 0.17f, 1}},
    };
    for (const Seed& k : seeds) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            Duel d(10, 10);
            d.f.type(17);
            d.f.type(40);
            d.f.type(60);
            upgrade_group_types[1][0] = 17;
            upgrade_group_counts[1] = 1;
            d.a.type = static_cast<uint16_t>(c.attacker_type);
            d.t.type = static_cast<uint16_t>(c.target_type);
            difficulty = c.difficulty;
            rng_set_state(k.seed);
            EXPECT_EQ(combat_roll_effect_factor(50, c.percent, 0), k.want[i])
                << std::hex << k.seed << std::dec << ": " << c.difficulty << " " << c.attacker_type << " "
                << c.target_type;
            EXPECT_EQ(rng_get_state(), c.draws == 1 ? k.first : k.second)
                << std::hex << k.seed << " case " << i;
        }
    }
    // Difficulty 2 never falls below percentage / 100.
    Duel d(10, 10);
    difficulty = 2;
    for (uint32_t seed = 0; seed < 50; ++seed) {
        rng_set_state(seed);
        EXPECT_GE(combat_roll_effect_factor(50, 30, 0), 0.3f);
    }
}

TEST(Combat, HitExperience) {
    struct Case {
        int32_t experience;
        int strength_max, strength, reserve, hit, killed, want;
    } cases[] = {
        {1000, 8, 8, 0, 2, 1, 28}, // 125 x 0.16 + 125 x 0.06 = 27.5, rounded half up
        {1000, 8, 2, 1, 2, 2, 60}, // wiped out: (2 + 1) x 125 x 0.16
        {1000, 8, 2, 0, 3, 0, 40},
        {0, 10, 10, 0, 3, 1, 1},   // half the rank-2 threshold (100): 5 per member; 0.8 + 0.6
        {0, 10, 10, 0, 10, 10, 8}, // wiped out: 10 x 5 x 0.16
        {500, 1, 1, 0, 0, 0, 0},   // single member not destroyed: nothing
        {500, 1, 1, 0, 1, 1, 80},
        {500, 0, 0, 0, 1, 1, 0}, // no members at all (a damaged save): nothing
    };
    for (const Case& c : cases) {
        Duel d(10, 10);
        d.t.experience = c.experience;
        d.t.strength_max = static_cast<uint8_t>(c.strength_max);
        d.t.strength = static_cast<uint8_t>(c.strength);
        d.t.strength_reserve = static_cast<uint8_t>(c.reserve);
        EXPECT_EQ(stats_calc_hit_experience(c.hit, c.killed, 50), c.want) << c.experience << " " << c.hit;
    }
}

TEST(Combat, MoraleLossGainAndRegain) {
    Duel d(10, 10);
    BattleUnit& p = d.a;
    BattleUnit& e = d.t;
    struct Loss {
        int target, rank, percent, want;
    } losses[] = {
        {0, 11, 100, -16}, {50, 11, 100, -4}, {0, 11, 1, -1},  {50, 0, 1, -1},
        {0, 0, 0, 0},      {0, 0, -5, 0},     {0, 0, 50, -19},
    };
    for (const Loss& c : losses) {
        battle_units[c.target].rank = static_cast<uint8_t>(c.rank);
        EXPECT_EQ(combat_calc_morale_loss(c.target, c.percent), c.want)
            << c.target << " " << c.rank << " " << c.percent;
    }

    struct Gain {
        int attacker, ra, rt, percent, target_strength, hit, want;
    } gains[] = {
        {0, 0, 2, 50, 10, 3, 30},  // 50 x 2 / 1, at most 30
        {0, 0, 2, 50, 2, 3, 50},   // the hit takes more than the target has: + 10 / 1 + 10
        {0, 0, 2, 50, 3, 3, 30},   // equal is not enough
        {0, 3, 1, 60, 10, 1, 5},   // 60 / 3 / 4
        {0, 2, 2, 2, 10, 1, 1},    // at least 1
        {50, 3, 1, 60, 10, 1, 10}, // the other side gains double
        {50, 1, 0, 40, 1, 2, 2 * (10 + 10 / 2 + 10)},
        {0, 5, 5, 0, 1, 2, 0},
    };
    for (const Gain& c : gains) {
        BattleUnit& att = battle_units[c.attacker];
        BattleUnit& tgt = c.attacker == 0 ? e : p;
        att.rank = static_cast<uint8_t>(c.ra);
        tgt.rank = static_cast<uint8_t>(c.rt);
        tgt.strength = static_cast<uint8_t>(c.target_strength);
        int target = c.attacker == 0 ? 50 : 0;
        EXPECT_EQ(combat_calc_morale_gain(c.attacker, target, c.percent, c.hit), c.want)
            << c.attacker << " " << c.ra << " " << c.rt << " " << c.percent;
    }

    p.rank = 3;
    e.rank = 3;
    EXPECT_EQ(battle_calc_morale_regain(0), 12);
    EXPECT_EQ(battle_calc_morale_regain(50), 48);
}

TEST(Combat, ListedTypesAndAttackableCells) {
    BattleFixture f;
    f.type(1);
    const int16_t tanks[] = {17, 36, 7, 22};
    for (int i = 0; i < 4; ++i) upgrade_group_types[1][i] = tanks[i];
    upgrade_group_counts[1] = 3; // 22 lies beyond the count
    struct Case {
        int type, want;
    } cases[] = {
        {17, 1}, {73, 1}, {35, 1}, {36, 1}, {8, 1}, {7, 1}, {22, 0}, {18, 0}, {0, 0},
    };
    for (const Case& c : cases) {
        f.unit(0, 1).type = static_cast<uint16_t>(c.type);
        EXPECT_EQ(combat_is_listed_type(0), c.want) << c.type;
    }
    upgrade_group_counts[1] = 30000; // from a definition file: never past the group's room
    battle_units[0].type = 5;
    EXPECT_EQ(combat_is_listed_type(0), 0);

    struct CellCase {
        uint16_t object;
        uint8_t flags;
        int want;
    } cells[] = {
        {0x7001, 0, 1}, {0xA002, 0, 1},    {0xF7FF, 0, 1},    {0xF800, 0, 0}, {0x8003, 0x04, 1},
        {0x8003, 0, 0}, {0x9000, 0x04, 0}, {0x0000, 0x04, 0}, {0x6000, 0, 0}, {0x8800, 0x04, 0},
    };
    for (const CellCase& c : cells) {
        f.object(3, 12, c.object);
        f.at(3, 12).cell_flags = c.flags;
        EXPECT_EQ(combat_can_attack_cell(BattleFixture::cell(3, 12)), c.want) << std::hex << c.object;
    }
    EXPECT_EQ(combat_can_attack_cell(-1), 0);
    EXPECT_EQ(combat_can_attack_cell(MAP_CELL_CAPACITY), 0);
}
