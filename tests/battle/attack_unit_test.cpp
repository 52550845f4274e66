#include "battle/attack.h"
#include "battle/attack_aim.h"
#include "battle/state/battle_state.h"
#include "battle/state/stats_ranks.h"
#include "tests/battle/attack_fixture.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A player squad in slot 0 at (4, 10) and an enemy squad in slot 50 next to it at
// (5, 10), both of strength 10, attack 10 against defence 10 (hit chance 80, damage 16
// before the draws), no pictures.
struct Duel : AttackWorld {
    BattleUnit& a;
    BattleUnit& t;
    Duel() : a((f.type(1), f.type(2), f.unit(0, 1, 4, 10))), t(f.unit(50, 2, 5, 10)) {}
    // On the types too: a promotion recomputes the attacker from its type.
    void attack(int attack_value, int defence) {
        unit_types[1].attack[0] = a.attack[0] = static_cast<uint8_t>(attack_value);
        unit_types[2].defence = t.defence = static_cast<uint8_t>(defence);
    }
};

} // namespace

TEST(AttackUnit, ARollAtTheChanceHitsAndOneAboveMisses) {
    struct Case {
        uint32_t roll;
        bool hits;
    } cases[] = {{80, true}, {81, false}, {0, true}, {99, false}};
    for (const Case& c : cases) {
        Duel d;
        d.attack(15, 10);
        d.t.entrenchment = 1; // 10 + 5: the chance stays 80
        const uint32_t start = find_state({{100, c.roll, c.roll}, {6, 0, 0}, {6, 0, 0}});
        rng_set_state(start);
        d.run_unit(0, 50);
        const std::string cell = std::to_string(d.t.cell);
        if (c.hits) {
            EXPECT_EQ(d.s.count("weapon 0 " + cell + " 50 2"), 1) << c.roll;
            // Damage 16: 10 x 16 / 100 = 1.6 members, one lost, 600 thousandths carried.
            EXPECT_EQ(d.t.strength, 9) << c.roll;
            EXPECT_EQ(+d.t.damage, 600) << c.roll;
            EXPECT_EQ(rng_get_state(), state_after(start, {100, 6, 6, 40}))
                << "roll, two damage draws, kill factor";
        } else {
            EXPECT_EQ(d.s.count("weapon 0 " + cell + " 50 3"), 1) << c.roll;
            EXPECT_EQ(d.t.strength, 10) << c.roll;
            EXPECT_EQ(rng_get_state(), state_after(start, {100})) << "the roll alone";
        }
        EXPECT_EQ(d.t.entrenchment, 0) << c.roll << ": hit or miss, the target digs out a level";
        EXPECT_EQ(d.a.ap, 12 - 4) << "the attack is paid";
    }
}

TEST(AttackUnit, ASquadCarriesTheThousandthsOfAMemberToTheNextHit) {
    Duel d;
    difficulty = 0;   // the player's shots draw a bonus for the chance and the damage
    d.attack(16, 10); // 6 above: chance 100, damage 31 before the bonus
    // Chance bonus, roll, attack and defence draws equal, damage bonus 4: p = 35;
    // kill factor draw 0: (35 + 0) / 100.
    const std::vector<Draw> draws = {{16, 0, 15}, {100, 0, 99}, {6, 0, 0}, {6, 0, 0}, {6, 4, 4}, {40, 0, 0}};
    rng_set_state(find_state(draws));
    d.run_unit(0, 50);
    // F = 10 x 35 / 100 = 3.5: 3 members hit, 3 x 0.35 = 1 killed, 500 thousandths left.
    EXPECT_EQ(d.t.strength, 7);
    EXPECT_EQ(d.t.strength_reserve, 2);
    EXPECT_EQ(+d.t.damage, 500);

    d.a.ap = 12;
    rng_set_state(find_state(draws));
    d.run_unit(0, 50);
    // Ratio 1 / 0.7: F = 7 x 35 / 0.7 / 100 + 0.5 = 4.0: 4 hit, 4 x 0.35 = 1 killed.
    EXPECT_EQ(d.t.strength, 3);
    EXPECT_EQ(d.t.strength_reserve, 5);
    EXPECT_EQ(+d.t.damage, 0);
}

TEST(AttackUnit, ASingleMemberUnitFallsAtTheSecondHit) {
    Duel d;
    difficulty = 0;
    d.f.type(1).strength_max = 1;
    d.f.type(2).strength_max = 1;
    d.a.strength = d.a.strength_max = 1;
    d.t.strength = d.t.strength_max = 1;
    d.attack(20, 10); // 10 above: damage 58 before the bonus of 2
    const std::vector<Draw> draws = {{16, 0, 15}, {100, 0, 99}, {6, 3, 3}, {6, 3, 3}, {6, 2, 2}, {40, 0, 39}};
    rng_set_state(find_state(draws));
    const int32_t experience = d.a.experience;
    d.run_unit(0, 50);
    EXPECT_EQ(d.t.slot_id, 51);
    EXPECT_EQ(+d.t.damage, 600) << "F = 0.6: no member lost";
    EXPECT_EQ(+d.a.experience, experience) << "L = 0 earns nothing";

    d.a.ap = 12;
    rng_set_state(find_state(draws));
    d.run_unit(0, 50);
    // Ratio 1000 / 400 = 2.5: F = 1.5 + 0.6 = 2.1, two members hit against a strength of 1.
    EXPECT_EQ(d.t.slot_id, 0);
    EXPECT_EQ(battle_stats.enemy_class0_lost, 1u);
    EXPECT_EQ(d.s.count("destroyed 50"), 1);
    EXPECT_GT(+d.a.experience, experience);
    EXPECT_EQ(d.v.count("highlight " + std::to_string(d.t.cell) + " 0"), 1) << "its cell is redrawn";
}

TEST(AttackUnit, ExperienceNearTheTopOfItsRangeStaysAtTheCap) {
    Duel d;
    d.attack(15, 10);
    d.t.entrenchment = 1;
    d.t.experience = 1000000; // 100000 a member: a hit earns thousands
    d.a.experience = INT32_MAX - 5;
    rng_set_state(find_state({{100, 80, 80}, {6, 0, 0}, {6, 0, 0}}));
    d.run_unit(0, 50);
    ASSERT_EQ(d.t.strength, 9) << "the shot hits";
    // The sum does not wrap below zero: the unit stays at the top rank's cap.
    EXPECT_EQ(+d.a.experience, stats_calc_rank_threshold(unit_types[1], STATS_MAX_LEVEL));
    EXPECT_EQ(+d.a.rank, STATS_MAX_RANK);
}

TEST(AttackUnit, AUnitThatChangesTypeGoesOnWithHalfItsMembersLessOne) {
    Duel d;
    UnitType& wreck = d.f.type(3);
    wreck.defence = 4;
    wreck.sight = 2;
    UnitType& t = d.f.type(2);
    t.strength_max = 8;
    t.destruction = 1;
    t.destruction_param = 3;
    d.t.strength_max = 8;
    d.t.strength = 3;
    d.t.strength_reserve = 2;
    d.attack(18, 10); // 8 above: damage 43
    // Ratio 1 / (3 / 8): F = 3 x 43 x 2.667 / 100 = 3.44, so 3 hit; kill factor 0.43: 1 killed.
    rng_set_state(find_state({{100, 0, 80}, {6, 2, 2}, {6, 2, 2}, {40, 0, 0}}));
    d.run_unit(0, 50);
    EXPECT_EQ(d.t.slot_id, 51) << "it stays on the map";
    EXPECT_EQ(+d.t.type, 3);
    EXPECT_EQ(d.t.strength, 3) << "3 + 2 - 1 = 4, at most 8 / 2 - 1";
    EXPECT_EQ(d.t.strength_reserve, 0);
    EXPECT_EQ(d.t.defence, 4);
    EXPECT_STREQ(d.t.name, "Type 3");
    EXPECT_EQ(battle_stats.enemy_class0_lost, 0u);
}

TEST(AttackUnit, ARepairMakesEveryDrawAndKillsNothing) {
    struct Case {
        uint8_t strength_max, strength, reserve;
        int16_t damage;
        int want_strength, want_reserve, want_damage;
    } cases[] = {
        {1, 1, 0, 500, 1, 0, 220}, // 280 thousandths repaired
        {1, 1, 0, 200, 1, 0, 0},   // never below 0
        {10, 5, 4, 300, 6, 3, 0},  // F = 5 x 16 x 2 / 100 = 1.6: one member back
    };
    for (const Case& c : cases) {
        Duel d;
        d.f.type(1).combat_flags = COMBAT_FLAG_SPECIALIST;
        d.f.type(2).combat_flags_2 = COMBAT_FLAG2_REPAIRABLE;
        d.t.strength_max = c.strength_max;
        d.t.strength = c.strength;
        d.t.strength_reserve = c.reserve;
        d.t.damage = c.damage;
        d.t.morale = 50;
        const uint32_t start = find_state({{100, 0, 0}, {6, 0, 0}, {6, 0, 0}});
        rng_set_state(start);
        const int32_t experience = d.a.experience;
        d.run_unit(0, 50);
        EXPECT_EQ(d.t.strength, c.want_strength) << int{c.strength_max};
        EXPECT_EQ(d.t.strength_reserve, c.want_reserve) << int{c.strength_max};
        EXPECT_EQ(+d.t.damage, c.want_damage) << int{c.strength_max};
        EXPECT_EQ(+d.a.experience, experience);
        EXPECT_EQ(d.t.morale, 50);
        EXPECT_EQ(rng_get_state(), state_after(start, {100, 6, 6, 40})) << "the kill factor still draws";
    }
}

TEST(AttackUnit, AnActionPointWeaponTakesPointsNotMembers) {
    Duel d;
    d.f.type(1).combat_flags = COMBAT_FLAG_AP_WEAPON;
    d.t.ap = 10;
    d.t.ap_penalty = 9;
    rng_set_state(find_state({{100, 0, 0}, {6, 0, 0}, {6, 0, 0}}));
    d.run_unit(0, 50);
    // Damage 16: 12 x 16 / 100 = 1 point.
    EXPECT_EQ(d.t.ap, 9);
    EXPECT_EQ(d.t.ap_penalty, 10);
    EXPECT_EQ(d.t.strength, 10);
}

TEST(AttackUnit, ABlastNeverDestroysAUnitWithADestructionParameter) {
    AttackWorld w;
    UnitType& attacker = w.f.type(1);
    attacker.weapon_range = 6;
    UnitType& bomb = w.f.type(2);
    bomb.destruction = 2;
    bomb.destruction_param = 2; // rings
    bomb.blast_attack = 40;
    UnitType& sturdy = w.f.type(3);
    sturdy.destruction_param = 1;
    w.f.type(4); // nothing protects it
    UnitType& big = w.f.type(5);
    big.strength_max = 200;
    big.destruction_param = 1;
    attacker.attack[0] = 30; // the shot destroys the target
    w.f.unit(0, 1, 2, 10);
    BattleUnit& target = w.f.unit(50, 2, 5, 10);
    target.strength = 1;
    BattleUnit& frail = w.f.unit(51, 3, 6, 10); // single member, damage 990: limit 2, halved to 1
    frail.strength = frail.strength_max = 1;
    frail.damage = 990;
    BattleUnit& squad = w.f.unit(52, 3, 5, 12); // 10 of 10: limit 100, halved to 50
    BattleUnit& open = w.f.unit(53, 4, 6, 11);  // single member, unprotected: damage 100 destroys it
    open.strength = open.strength_max = 1;
    BattleUnit& thin = w.f.unit(54, 5, 5, 8); // 1 of 200: limit 0, left out
    thin.strength = 1;
    // Every chance is 100 and every damage percentage 100, whatever the draws.
    w.run_unit(0, 50);
    EXPECT_EQ(target.slot_id, 0);
    EXPECT_EQ(frail.slot_id, 52) << "still on the map";
    EXPECT_EQ(+frail.damage, 999);
    EXPECT_EQ(squad.strength, 5);
    EXPECT_EQ(open.slot_id, 0) << "destroyed by the blast";
    EXPECT_EQ(thin.strength, 1);
    EXPECT_EQ(battle_stats.enemy_class0_lost, 2u);
}

TEST(AttackUnit, TheFacingTurnsAtTheTangentsOfTheSixteenthBoundaries) {
    struct Case {
        int32_t dx, dy;
        int want;
    } cases[] = {
        // Target higher on the screen: |dx| below 100 x 1.6666666 = 166.67.
        {33, 100, 0},
        {34, 100, 1},
        {-33, 100, 0},
        {-34, 100, 15},
        {111, 100, 1},
        {112, 100, 2},
        {-111, 100, 15},
        {-112, 100, 14},
        {0, 5, 0},
        // Lower on the screen.
        {33, -100, 8},
        {34, -100, 7},
        {112, -100, 6},
        {-34, -100, 9},
        {-112, -100, 10},
        {0, -5, 8},
        // Wider than high: r = dy x 1.6666666 / dx.
        {200, 23, 4},
        {200, 24, 3},
        {200, 80, 3},
        {200, 81, 2},
        {200, -24, 5},
        {200, -81, 6},
        {5, 0, 4},
        {-200, 23, 12},
        {-200, 24, 13},
        {-200, 81, 14},
        {-200, -24, 11},
        {-200, -81, 10},
        {-5, 0, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attack_wanted_facing(c.dx, c.dy, 7), c.want) << c.dx << ", " << c.dy;
    EXPECT_EQ(attack_wanted_facing(0, 0, 7), 7) << "no vector keeps the facing";
}

namespace {

// Pictures for the shots of type 1 against class 0: a 4-frame fire animation, a
// muzzle flash, an impact and 16 projectiles of `projectile_size` bytes.
struct PicturedDuel {
    tvtest::GameDir game;
    PicturedDuel(int muzzle_frames, int impact_frames, size_t projectile_size) {
        game.common["MZ_T.PNM"] = picture_animation(muzzle_frames);
        game.common["IM_T.PNM"] = picture_animation(impact_frames);
        for (char h : std::string("0123456789ABCDEF"))
            game.common[std::string("PJ") + h + "T"] = std::string(projectile_size, char(9));
        game.start();
    }
    static void arm(Duel& d, bool projectile) {
        UnitType& t = unit_types[1];
        WeaponPictures& w = t.weapons[0];
        std::strcpy(w.muzzle, "MZ_T");
        std::strcpy(w.impact, "IM_T");
        std::memcpy(w.fire_anim, "SANF1", 5);
        w.fire_frames = 4;
        if (projectile) {
            t.projectile_flags = 1; // against target class 0
            std::strcpy(t.projectile, "PJ_T");
        }
        (void)d;
    }
};

} // namespace

TEST(AttackUnit, AnAttackerOutOfViewShowsNoFireAnimationOrFlash) {
    for (bool seen : {true, false}) {
        PicturedDuel p(30, 2, 441);
        Duel d;
        PicturedDuel::arm(d, true);
        d.in_view({50});
        if (seen) d.in_view({0});
        d.run_unit(0, 50);
        EXPECT_EQ(d.v.count_prefix("named 0 SANF1"), seen ? 4 : 0) << seen;
        EXPECT_GT(d.count_phase(ATTACK_FLIGHT), 0) << seen << ": the projectile flies either way";
        EXPECT_EQ(d.s.count("weapon 0 " + std::to_string(d.t.cell) + " 50 1"), 1) << seen << ": it is heard";
        // The flash of 30 frames outlives the attack.
        bool flash_running = false;
        for (const AnimationSlot& a : anim_slots)
            if (a.frame != SLOT_FREE && a.frame_count == 30) flash_running = true;
        EXPECT_EQ(flash_running, seen) << seen;
    }
}

TEST(AttackUnit, ASureShotFiresSilently) {
    for (uint16_t ability : {ABILITY_NONE, ABILITY_SURE_SHOT}) {
        Duel d;
        d.f.type(1).ability = ability;
        d.a.ability = ability;
        rng_set_state(find_state({{100, 0, 99}, {6, 0, 0}, {6, 0, 0}}));
        d.run_unit(0, 50);
        const std::string cell = std::to_string(d.t.cell);
        EXPECT_EQ(d.s.count("weapon 0 " + cell + " 50 1"), ability == ABILITY_NONE ? 1 : 0) << ability;
        EXPECT_EQ(d.s.count("weapon 0 " + cell + " 50 2"), 1) << ability << ": the hit is heard";
    }
}

TEST(AttackUnit, AFlashLongerThanTheImpactKeepsItsOwnPicture) {
    PicturedDuel p(30, 2, 441);
    Duel d;
    PicturedDuel::arm(d, true);
    d.in_view({0, 50});
    d.run_unit(0, 50);
    int flash = -1;
    for (int s = 0; s < ANIM_SLOTS; ++s)
        if (anim_slots[s].frame != SLOT_FREE && anim_slots[s].frame_count == 30) flash = s;
    ASSERT_GE(flash, 0) << "the flash outlives the attack";
    // Every later frame of the flash finds a frame of its own picture.
    while (anim_slots[flash].frame != SLOT_FREE) {
        EXPECT_EQ(anim_slots[flash].picture[0], 30);
        EXPECT_NE(picture_animation_frame(anim_slots[flash].picture, anim_slots[flash].frame), nullptr);
        AttackWorld::advance_slots();
    }
}

TEST(AttackUnit, AProjectileOfTheWrongSizeFliesUnseen) {
    for (size_t size : {size_t(441), size_t(440)}) {
        PicturedDuel p(2, 2, size);
        Duel d;
        PicturedDuel::arm(d, true);
        d.in_view({0, 50});
        d.run_unit(0, 50);
        EXPECT_GT(d.count_phase(ATTACK_FLIGHT), 0) << size;
        EXPECT_EQ(projectile_picture[0], size == 441 ? 9 : 0) << size;
        EXPECT_EQ(p.game.error_log().find("PJ4T") != std::string::npos, size != 441) << p.game.error_log();
    }
}
