/*
 * Tests healing, the area abilities, take-off and landing, and summoning on a small map built in
 * code. The fixtures Abilities and Summoner give type 1 the ability under test; a test adds units
 * around the user, calls the battle function and reads back the unit and cell records. Chance is
 * controlled by setting a generator state from find_state before the call, so its list must name
 * the draws in the order the battle code makes them. Battle state is global, which is why a loop
 * builds a new world for each case. A unit in slot n has slot_id n + 1, and 0 marks a free slot.
 */
#include "battle/abilities.h"
#include "battle/losses.h"
#include "battle/state/battle_state.h"
#include "tests/battle/attack_fixture.h"

#include <gtest/gtest.h>

// A squad gets back as many members as it still has, as far as the reserve reaches: 3 with 5 in
// reserve become 6 and leave 2, while a reserve of 1 gives 4 and leaves 0. A unit of one member
// has its damage lowered by 300 and stopped at 0, so 700 becomes 400 and 250 becomes 0. Either way
// no action points remain.
TEST(Heal, ASquadTakesBackAtMostItsStrengthAndARepairTakes300) {
    struct Case {
        uint8_t strength_max, strength, reserve;
        int16_t damage;
        int want_strength, want_reserve, want_damage;
    } cases[] = {
        {10, 3, 5, 400, 6, 2, 0},
        {10, 3, 1, 0, 4, 0, 0},
        {1, 1, 0, 250, 1, 0, 0},
        {1, 1, 0, 700, 1, 0, 400},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        ViewRecorder v;
        f.type(1);
        BattleUnit& u = f.unit(4, 1, 5, 10);
        u.strength_max = c.strength_max;
        u.strength = c.strength;
        u.strength_reserve = c.reserve;
        u.damage = c.damage;
        battle_heal_unit(4, 2, 3);
        EXPECT_EQ(u.strength, c.want_strength) << int{c.strength};
        EXPECT_EQ(u.strength_reserve, c.want_reserve) << int{c.strength};
        // Googletest takes its arguments by reference; the unary plus hands it a promoted copy
        // instead of the field itself.
        EXPECT_EQ(+u.damage, c.want_damage) << int{c.strength};
        EXPECT_EQ(u.ap, 0);
        EXPECT_TRUE(u.flags & UNIT_HEALING);
        EXPECT_EQ(v.count("load 4 0"), 1) << "redrawn standing";
    }
}

namespace {

struct Abilities : AttackWorld {
    UnitType& user_type;
    BattleUnit& user;
    // Members are built in declaration order, so type 1 exists before its unit. The comma
    // expression adds type 2 as well, ready for targets. The unit is created before the body fills
    // in its type, hence the separate assignment of its own ability.
    Abilities(uint16_t kind, int slot = 0) : user_type(f.type(1)), user((f.type(2), f.unit(slot, 1, 5, 10))) {
        user_type.ability = kind;
        user_type.ability_ap = 3;
        user_type.ability_radius = 3;
        user.ability = kind;
    }
};

} // namespace

// A roll below the chance works. With a second draw of 2 the loss is 7 + 2 = 9, so morale 50
// becomes 41. A resisted attempt stops after the roll and makes no second draw, but still costs
// its 3 points.
TEST(Abilities, ResistanceFallsWithRankDownToTen) {
    // 90 - rank x 10: rank 8 resists from 10 on, rank 9 too (the floor), rank 2 from 70.
    struct Case {
        int rank;
        uint32_t roll;
        bool works;
    } cases[] = {{8, 9, true}, {8, 10, false}, {9, 9, true}, {9, 10, false}, {2, 69, true}, {2, 70, false}};
    for (const Case& c : cases) {
        Abilities w(ABILITY_DEMORALISE);
        w.user_type.ability_param_a = 10;
        w.user_type.ability_param_b = 10;
        BattleUnit& t = w.f.unit(60, 2, 6, 10);
        t.rank = static_cast<uint8_t>(c.rank);
        t.morale = 50;
        // The roll, then the morale amount 7 + rng_below(6) when it works.
        const uint32_t start = find_state({{100, c.roll, c.roll}, {6, 2, 2}});
        rng_set_state(start);
        ability_perform(0, 0, 0);
        EXPECT_EQ(t.morale, c.works ? 50 - 9 : 50) << c.rank << " " << c.roll;
        EXPECT_EQ(rng_get_state(), c.works ? state_after(start, {100, 6}) : state_after(start, {100}));
        EXPECT_EQ(w.user.ap, 12 - 3);
    }
}

// Morale drops on the ground target for all five kinds, so it serves as the sign that a unit was
// reached. The flags, action points and reserve then tell the kinds apart.
TEST(Abilities, EachKindOnItsTargets) {
    struct Case {
        uint16_t kind;
        bool flyer_hit;       // a flying target is affected
        uint32_t state_flags; // set on a ground target
        bool ap_zero, reserve_zero;
    } cases[] = {
        {ABILITY_DEMORALISE, false, 0, false, false},
        {ABILITY_STUN, true, UNIT_STUNNED, true, false},
        {ABILITY_DRAIN, true, 0, false, true},
        {ABILITY_SUPPRESS, false, UNIT_SUPPRESSED, false, false},
        {ABILITY_SHOCK, true, UNIT_STUNNED | UNIT_SUPPRESSED, true, false},
    };
    for (const Case& c : cases) {
        Abilities w(c.kind);
        w.user_type.ability_param_a = 8;
        UnitType& plane = w.f.type(3);
        plane.class_bits = CLASS_FLYING;
        BattleUnit& ground = w.f.unit(60, 2, 6, 10);
        BattleUnit& flyer = w.f.unit(61, 3, 5, 12);
        BattleUnit& friendly = w.f.unit(7, 2, 4, 10);
        for (BattleUnit* u : {&ground, &flyer, &friendly}) {
            u->morale = 60;
            // A reserve above zero is needed to see the drain empty it, and to see that the other
            // kinds leave it alone.
            u->strength_reserve = 2;
        }
        // Two targets with two draws each: a roll fixed at 0, which no resistance stops, then an
        // amount that may be anything, since only a drop in morale is checked.
        rng_set_state(find_state({{100, 0, 0}, {8, 0, 7}, {100, 0, 0}, {8, 0, 7}}));
        ability_perform(0, 0, 0);
        EXPECT_LT(ground.morale, 60) << c.kind;
        EXPECT_EQ(flyer.morale < 60, c.flyer_hit) << c.kind;
        EXPECT_EQ(friendly.morale, 60) << c.kind << ": the own side is spared";
        EXPECT_EQ(ground.flags & (UNIT_STUNNED | UNIT_SUPPRESSED), c.state_flags) << c.kind;
        EXPECT_EQ(ground.ap == 0, c.ap_zero) << c.kind;
        EXPECT_EQ(ground.strength_reserve == 0, c.reserve_zero) << c.kind;
    }
}

// The user stands in slot 60, on the enemy side, so its own end is what raises enemy_class0_lost
// to 1. The neighbour in slot 3 belongs to the player, and its loss must not add to that count.
TEST(Abilities, AnExplosionDestroysItsUserEvenWhenNoneIsHit) {
    for (bool neighbour : {false, true}) {
        Abilities w(ABILITY_EXPLODE, 60);
        w.user_type.ability_param_b = 40; // against class 0
        if (neighbour) {
            BattleUnit& t = w.f.unit(3, 2, 6, 10);
            t.strength = t.strength_max = 1;
        }
        rng_set_state(find_state({{100, 0, 0}, {6, 0, 5}, {6, 0, 5}}));
        ability_perform(60, 0, 0);
        EXPECT_EQ(w.user.slot_id, 0) << neighbour;
        EXPECT_EQ(battle_stats.enemy_class0_lost, 1u) << neighbour;
        if (neighbour) {
            EXPECT_EQ(+battle_units[3].slot_id, 0) << "40 against 10: damage 100 destroys the single member";
        }
    }
}

// Damage counts thousandths of a member, and 1000 would cost the unit its only one. One percent of
// a single member is 10 thousandths, so even the halved limit would reach 1000; a type with
// destruction_param set is held at 999 instead.
TEST(Abilities, AnExplosionLeavesAProtectedUnitItsLastThousandth) {
    Abilities w(ABILITY_EXPLODE, 60);
    w.user_type.ability_param_b = 40;
    w.f.type(2).destruction_param = 1;
    BattleUnit& t = w.f.unit(3, 2, 6, 10);
    t.strength = t.strength_max = 1;
    t.damage = 990; // the limit 2 halves to 1: 990 + 10 would be 1000
    rng_set_state(find_state({{100, 0, 0}, {6, 0, 5}, {6, 0, 5}}));
    ability_perform(60, 0, 0);
    EXPECT_EQ(t.slot_id, 4);
    EXPECT_EQ(+t.damage, 999);
}

TEST(Abilities, OutrightDestructionOfTheGroundUnitsThatFailToResist) {
    Abilities w(ABILITY_DESTROY);
    w.f.type(3).class_bits = CLASS_FLYING;
    BattleUnit& weak = w.f.unit(60, 2, 6, 10);
    BattleUnit& strong = w.f.unit(61, 2, 4, 10);
    // The same roll of 50 separates the two: it is below 90, so the weak unit falls, but not below
    // 10, so the strong one stays. The draws fit only if slot 60 is handled before slot 61,
    // because the flag's draw comes between the rolls.
    strong.rank = 11;
    w.user_type.ability_param_b = 10; // chance 90 for rank 0, 10 for rank 11
    BattleUnit& flyer = w.f.unit(62, 3, 5, 12);
    // The weak one's roll, the flag on its cell, the strong one's roll.
    rng_set_state(find_state({{100, 50, 50}, {10, 0, 9}, {100, 50, 50}}));
    ability_perform(0, 0, 0);
    EXPECT_EQ(weak.slot_id, 0);
    EXPECT_EQ(strong.slot_id, 62);
    EXPECT_EQ(flyer.slot_id, 63) << "flyers are spared";
}

// The level the unit wants to move to must be empty, and exactly the cost of 3 points is enough
// while 2 is not. The summon row shows that a free cell and enough points do not help a unit with
// another ability.
TEST(Abilities, TakeOffAndLandingNeedTheLevelAndThePoints) {
    struct Case {
        uint16_t kind;
        bool air_taken, ground_taken;
        int ap;
        int want;
    } cases[] = {
        {ABILITY_TAKE_OFF, false, false, 3, 1}, {ABILITY_TAKE_OFF, true, false, 3, 0},
        {ABILITY_TAKE_OFF, false, false, 2, 0}, {ABILITY_LAND, false, false, 3, 1},
        {ABILITY_LAND, false, true, 3, 0},      {ABILITY_SUMMON, false, false, 3, 0},
    };
    for (const Case& c : cases) {
        Abilities w(c.kind);
        w.user.ap = static_cast<uint8_t>(c.ap);
        // The fixture puts the unit on the ground, so a landing case first moves it to the air
        // level of its cell. The 1 is the slot_id of slot 0.
        if (c.kind == ABILITY_LAND) {
            w.user.class_bits = CLASS_FLYING;
            w.f.at(5, 10).ground_unit = 0;
            w.f.at(5, 10).air_unit = 1;
        }
        // 9 stands for some other unit; none is placed in slot 8, as the cell's entry alone blocks
        // the level.
        if (c.air_taken) w.f.at(5, 10).air_unit = 9;
        if (c.ground_taken) w.f.at(5, 10).ground_unit = 9;
        int got = c.kind == ABILITY_LAND ? ability_can_use_kind8(0) : ability_can_use_kind7(0);
        EXPECT_EQ(got, c.want) << c.kind << " " << c.ap;
    }
}

namespace {

// A summoner of type 1 summoning type 5 from (col, row).
struct Summoner : AttackWorld {
    BattleUnit& s;
    Summoner(int slot, int col, int row) : s((f.type(5), f.type(1), f.unit(slot, 1, col, row))) {
        UnitType& t = unit_types[1];
        t.ability = ABILITY_SUMMON;
        t.ability_ap = 2;
        // For a summoner this field holds the number of the type to summon; for the explosion
        // above it is an attack value.
        t.ability_param_b = 5;
    }
};

} // namespace

// The order of preference is up, down, left, right, and the first usable cell wins. Up and down
// move by two rows, because adjacent rows are shifted by half a cell: from (10, 20) they lead to
// (10, 18) and (10, 22). At (16, 25) both taken cells and both border limits apply, so nothing is
// left.
TEST(Summon, TheFourNeighboursAwayFromTheMapsBorder) {
    // On 20 x 40 cells: up needs a row above 8, down a row of at most 23, left a
    // column above 2 (above 1 on even rows), right a column of at most 15.
    struct Neighbour {
        int col, row;
    };
    struct Case {
        int col, row;
        std::vector<Neighbour> taken, walled; // by units, by an object the type may not enter
        int want_col, want_row;               // -1: none
    } cases[] = {
        {10, 20, {}, {}, 10, 18},         {10, 8, {}, {}, 10, 10},
        {10, 20, {{10, 18}}, {}, 10, 22}, {10, 20, {}, {{10, 18}}, 10, 22},
        {10, 24, {{10, 22}}, {}, 9, 24},  {2, 24, {{2, 22}}, {}, 1, 24},
        {2, 25, {{2, 23}}, {}, 3, 25},    {16, 25, {{16, 23}, {15, 25}}, {}, -1, -1},
    };
    for (const Case& c : cases) {
        Summoner w(60, c.col, c.row);
        // Blockers start at slot 80 so that slot 50, where the summoned unit is expected, stays
        // free.
        int blocker = 80;
        for (const Neighbour& n : c.taken) w.f.unit(blocker++, 5, n.col, n.row);
        for (const Neighbour& n : c.walled) w.f.object(n.col, n.row, 0x9001);
        EXPECT_EQ(ability_can_summon(60), c.want_col >= 0 ? 1 : 0) << c.col << ", " << c.row;
        // Called even when the check above said no, to show that summoning itself also refuses and
        // leaves no unit or flag behind.
        ability_summon_unit(60, 0, 0);
        if (c.want_col < 0) {
            EXPECT_EQ(+battle_units[50].slot_id, 0) << "nothing summoned";
            EXPECT_FALSE(w.s.flags & UNIT_SUMMONER);
            continue;
        }
        EXPECT_EQ(w.f.at(c.want_col, c.want_row).ground_unit, 51) << c.col << ", " << c.row;
        EXPECT_EQ(+battle_units[50].cell, BattleFixture::cell(c.want_col, c.want_row));
    }
}

TEST(Summon, AFlyerTakesTheAirAboveItsSummoner) {
    Summoner w(60, 10, 20);
    unit_types[5].class_bits = CLASS_FLYING;
    ASSERT_EQ(ability_can_summon(60), 1);
    ability_summon_unit(60, 0, 0);
    EXPECT_EQ(w.f.at(10, 20).air_unit, 51);
    // Undoes the first summoning by hand: the air, the slot and the summoner's flag. Otherwise the
    // refusal below could come from the flag and not from the occupied air.
    w.f.at(10, 20).air_unit = 0;
    battle_units[50].slot_id = 0;
    w.s.flags &= ~UNIT_SUMMONER;
    w.f.at(10, 20).air_unit = 99;
    EXPECT_EQ(ability_can_summon(60), 0) << "the air is taken";
}

// Strength comes from the summoned type, while rank and group come from the summoner. The new unit
// starts without action points, so it cannot spend any right after it appears.
TEST(Summon, TheSummonedUnitAndItsLinks) {
    Summoner w(60, 10, 20);
    w.s.rank = 6;
    w.s.ai_group = 3;
    unit_types[5].strength_max = 7;
    ASSERT_EQ(ability_can_summon(60), 1);
    ability_perform(60, 0, 0);
    BattleUnit& n = battle_units[50];
    EXPECT_EQ(n.slot_id, 51) << "the first free slot of the side";
    EXPECT_EQ(+n.type, 5);
    EXPECT_STREQ(n.name, "Type 5");
    EXPECT_EQ(n.strength, 7);
    EXPECT_EQ(+n.rank, 6);
    EXPECT_EQ(n.ap, 0);
    EXPECT_EQ(n.ai_group, 3);
    EXPECT_TRUE(n.flags & UNIT_SUMMONED);
    EXPECT_TRUE(n.flags & UNIT_MAY_ACT);
    // The two units refer to each other through this field by plain slot index, 60 and 50, not by
    // slot_id.
    EXPECT_EQ(n.reinforcement_point, 60);
    EXPECT_TRUE(w.s.flags & UNIT_SUMMONER);
    EXPECT_EQ(w.s.reinforcement_point, 50);
    EXPECT_EQ(w.s.ap, 12 - 2);
    EXPECT_EQ(ability_can_summon(60), 0) << "one summoned unit at a time";
    // Removal has to release the summoner too; if its link stayed, it could never summon a second
    // time.
    battle_remove_destroyed_unit(50);
    EXPECT_EQ(ability_can_summon(60), 1) << "its loss lets the summoner summon again";
}

// Two thirds of 7 is 4.67, and the fraction is dropped, giving 4. Other summoned types take the
// full rank, as the test before shows with 6.
TEST(Summon, TheSignalMastTakesTwoThirdsOfTheRank) {
    Summoner w(60, 10, 20);
    w.f.type(UNIT_TYPE_SIGNAL_MAST);
    unit_types[1].ability_param_b = UNIT_TYPE_SIGNAL_MAST;
    w.s.rank = 7;
    ability_summon_unit(60, 0, 0);
    EXPECT_EQ(+battle_units[50].rank, 4);
}

TEST(Summon, ThePlayersSideNeverSummonsIntoTheSpecialSlots) {
    Summoner w(0, 10, 20);
    // Rows 30 to 37 are far from the summoner at (10, 20), so its neighbouring cells stay open and
    // only the lack of a slot can cause the refusal.
    for (int s = 1; s < 48; ++s) w.f.unit(s, 5, s % 20, 30 + s % 8);
    EXPECT_EQ(ability_can_summon(0), 0) << "slots 0-47 are full; 48 and 49 belong to the mission";
    ability_summon_unit(0, 0, 0);
    EXPECT_EQ(+battle_units[48].slot_id, 0);
    EXPECT_EQ(+battle_units[49].slot_id, 0);
    // One freed slot below 48 is enough to allow summoning again.
    battle_units[20].slot_id = 0;
    EXPECT_EQ(ability_can_summon(0), 1);
}
