/*
 * Checks what happens when a unit is destroyed, along with flag planting, varied amounts, unit
 * transformation and repeated picture drawing. The Losses fixture resets the shared counters,
 * budgets and objectives, records calls to the AI's forget hook, and holds a ViewRecorder that
 * logs view calls as text. Most tests place units, call battle_remove_destroyed_unit and then read
 * the global tables. Where chance is involved, an RngReplay taken before the call repeats the same
 * draw, so the test can predict the exact result and also see whether a draw took place.
 */
#include "battle/losses.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/tables.h"
#include "platform/buffers.h"
#include "platform/ui_help.h"
#include "tests/support/battle_fixture.h"
#include "tests/battle/view_recorder.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts each test or table case from known global state. The tables are shared by the whole
// program, so anything a case changes would otherwise leak into the next one.
struct Losses {
    BattleFixture f;
    ViewRecorder v;
    // Static because the hook below is a lambda without captures and can't reach a fixture object.
    // It outlives each fixture, so the constructor has to empty it.
    static inline std::vector<int> forgotten;
    Losses() {
        battle_stats = BattleStats{};
        key_unit_lost = 0;
        protected_unit_lost = 0;
        mission_objective_count = 0;
        ai_player_revealed = 0;
        forgotten.clear();
        // The defaults go in first and then one entry is replaced, so the remaining hooks keep
        // their default behaviour.
        battle_ai = battle_ai_defaults();
        battle_ai.ai_forget_destroyed_unit = [](int32_t slot) { forgotten.push_back(slot); };
        // The two ranges make an object number reveal its origin: 105 is entry 5 of the first
        // table, 205 entry 5 of the second.
        for (int i = 0; i < MAP_FLAG_PICTURES; ++i) {
            map_flag_objects[i] = 100 + i;
            map_flag_objects_l[i] = 200 + i;
        }
        // The two budgets start at different values, so a test can tell which one was charged.
        for (int i = 0; i < REINFORCEMENT_POINTS; ++i) {
            reinforcement_first_budgets[i] = 10;
            reinforcement_second_budgets[i] = 12;
        }
        f.type(1);
    }
    // Puts the default hooks back, so that later tests don't go on recording into forgotten.
    ~Losses() { battle_ai = battle_ai_defaults(); }
};

} // namespace

// The expected values list the counters in declaration order. Enemy losses use the first three and
// player losses the next three, each in the order target 0, target 1, flying. A unit with several
// bits counts once for each of them, and one with none isn't counted here.
TEST(Losses, EachClassBitCountsInItsOwnCounter) {
    struct Case {
        int slot;
        uint8_t class_bits;
        BattleStats want;
    } cases[] = {
        {3, CLASS_TARGET_0, {0, 0, 0, 1, 0, 0, 0}},
        {3, CLASS_TARGET_1, {0, 0, 0, 0, 1, 0, 0}},
        {3, CLASS_TARGET_0 | CLASS_TARGET_1, {0, 0, 0, 1, 1, 0, 0}},
        {3, CLASS_FLYING | CLASS_TARGET_0, {0, 0, 0, 1, 0, 1, 0}},
        {60, CLASS_TARGET_0 | CLASS_TARGET_1, {1, 1, 0, 0, 0, 0, 0}},
        {60, CLASS_FLYING, {0, 0, 1, 0, 0, 0, 0}},
        {60, 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Losses w;
        w.f.unit(c.slot, 1, 5, 10).class_bits = c.class_bits;
        battle_remove_destroyed_unit(c.slot);
        // Comparing the whole struct also catches a counter that moved when it should have stayed
        // at 0.
        EXPECT_EQ(0, std::memcmp(&battle_stats, &c.want, sizeof c.want))
            << c.slot << " bits " << int{c.class_bits};
    }
}

TEST(Losses, TheUnitLeavesItsCellSightSlotAndRecords) {
    Losses w;
    BattleUnit& u = w.f.unit(60, 1, 5, 10);
    // Reserve, damage and flags get non-zero values so that the checks for 0 after the removal
    // prove something.
    u.strength_reserve = 3;
    u.damage = 400;
    u.flags |= UNIT_VISIBLE | UNIT_REINFORCEMENT | UNIT_MAY_ACT;
    u.reinforcement_point = 2;
    u.ai_group = 1;
    ai_enemy_group_count = 1;
    ai_enemy_groups[1].member_count = 1;
    mission_objective_count = 3;
    // Two objectives name slot 60 and one names 61, to show that the search goes on after the
    // first match and leaves other targets alone.
    mission_objectives[0] = {OBJECTIVE_DESTROY_UNIT, 60, 0, "Tank"};
    mission_objectives[1] = {OBJECTIVE_DESTROY_UNIT, 61, 0, "Other"};
    mission_objectives[2] = {OBJECTIVE_DESTROY_UNIT, 60, 0, "Tank again"};
    // The unit's sight has to be on the map before it is removed. The assertion after it makes
    // sure there are marks to take away; otherwise the later sweep for zeros would pass without
    // testing anything.
    los_scan_window(60, u.sight, 1, SCAN_SIGHT);
    ASSERT_NE(w.f.at(5, 10).seen_enemy, 0);

    battle_remove_destroyed_unit(60);
    EXPECT_EQ(u.slot_id, 0);
    EXPECT_EQ(+u.flags, 0u);
    EXPECT_EQ(u.strength, 0);
    EXPECT_EQ(u.strength_reserve, 0);
    // The unary plus passes a plain copy of the value, so the check doesn't bind a reference to
    // the struct's field.
    EXPECT_EQ(+u.damage, 0);
    EXPECT_EQ(w.f.at(5, 10).ground_unit, 0);
    // The whole map is swept, since the scan marks cells around the unit as well as its own.
    for (int i = 0; i < map_width * map_height; ++i) ASSERT_EQ(+map_cells[i].seen_enemy, 0) << "cell " << i;
    // Point 2 began with 10 and 12. One loss takes 1 from the first budget, and the second isn't
    // touched while the first still has something left.
    EXPECT_EQ(reinforcement_first_budgets[2], 9);
    EXPECT_EQ(reinforcement_second_budgets[2], 12);
    EXPECT_EQ(ai_enemy_groups[1].member_count, 0);
    EXPECT_EQ(ai_player_revealed, 1);
    EXPECT_TRUE(Losses::forgotten.empty()) << "only the player's units are forgotten";
    // An argument of -1 marks a destroy objective as fulfilled; the one for slot 61 keeps its
    // number.
    EXPECT_EQ(+mission_objectives[0].argument, -1);
    EXPECT_EQ(+mission_objectives[1].argument, 61);
    EXPECT_EQ(+mission_objectives[2].argument, -1);
    EXPECT_EQ(key_unit_lost, 0);
}

TEST(Losses, TheSecondBudgetPaysOnceTheFirstIsSpent) {
    Losses w;
    reinforcement_first_budgets[1] = 0;
    reinforcement_second_budgets[1] = 1;
    // The first loss takes the second budget from 1 to 0. The other two find both budgets empty
    // and must not push them below 0.
    for (int slot : {60, 61, 62}) {
        BattleUnit& u = w.f.unit(slot, 1, slot - 55, 10);
        u.flags |= UNIT_REINFORCEMENT;
        u.reinforcement_point = 1;
        battle_remove_destroyed_unit(slot);
    }
    EXPECT_EQ(reinforcement_first_budgets[1], 0);
    EXPECT_EQ(reinforcement_second_budgets[1], 0);
}

// Losing a unit of the key type sets key_unit_lost whatever the objectives say.
// protected_unit_lost needs both a special slot, 48 or 49 here, and a transport or save objective;
// the last two rows each miss one of these.
TEST(Losses, KeyAndProtectedUnits) {
    struct Case {
        const char* why;
        int slot, type, objective_kind;
        int32_t want_key;
        uint32_t want_protected;
    } cases[] = {
        {"a unit of the key type", 5, UNIT_TYPE_KEY, 0, 1, 0},
        {"the special unit to transport", 48, 1, OBJECTIVE_TRANSPORT_UNIT, 0, 1},
        {"the special unit to save", 49, 1, OBJECTIVE_SAVE_UNIT, 0, 1},
        {"a special unit no objective names", 49, 1, OBJECTIVE_DESTROY_UNIT, 0, 0},
        {"another slot named by a save objective", 47, 1, OBJECTIVE_SAVE_UNIT, 0, 0},
    };
    for (const Case& c : cases) {
        Losses w;
        // The type has to be set up before a unit of it is placed; the fixture has only prepared
        // type 1.
        w.f.type(c.type);
        w.f.unit(c.slot, c.type, 5, 10);
        mission_objective_count = 1;
        mission_objectives[0] = {c.objective_kind, c.slot, 0, ""};
        battle_remove_destroyed_unit(c.slot);
        EXPECT_EQ(key_unit_lost, c.want_key) << c.why;
        EXPECT_EQ(protected_unit_lost, c.want_protected) << c.why;
        // Even the destroy objective naming slot 49 keeps its argument, unlike the one for an
        // enemy unit in the earlier test.
        EXPECT_EQ(+mission_objectives[0].argument, c.slot) << c.why << ": a player unit fulfils nothing";
    }
}

// For a summoning pair, reinforcement_point holds the partner's slot instead of a reinforcement
// point. Each half refers to the other, so whichever is destroyed, the flag on the survivor must
// be cleared.
TEST(Losses, ThePartnerOfASummoningPairIsFreed) {
    Losses w;
    BattleUnit& summoner = w.f.unit(60, 1, 5, 10);
    BattleUnit& summoned = w.f.unit(61, 1, 6, 10);
    summoner.flags |= UNIT_SUMMONER;
    summoner.reinforcement_point = 61;
    summoned.flags |= UNIT_SUMMONED;
    summoned.reinforcement_point = 60;
    battle_remove_destroyed_unit(61);
    EXPECT_FALSE(summoner.flags & UNIT_SUMMONER) << "it may summon again";

    BattleUnit& again = w.f.unit(62, 1, 7, 10);
    // The first removal cleared this flag, so the pair is linked afresh before the summoner itself
    // is destroyed.
    summoner.flags |= UNIT_SUMMONER;
    summoner.reinforcement_point = 62;
    again.flags |= UNIT_SUMMONED;
    again.reinforcement_point = 60;
    battle_remove_destroyed_unit(60);
    EXPECT_FALSE(again.flags & UNIT_SUMMONED);
}

TEST(Losses, APlayerUnitIsForgottenByTheAi) {
    Losses w;
    w.f.unit(7, 1, 5, 10);
    battle_remove_destroyed_unit(7);
    // Comparing the whole list also proves that the hook ran exactly once.
    EXPECT_EQ(Losses::forgotten, std::vector<int>{7});
}

// The cell's shape picks a range of flag entries and one draw picks within it. Shape 1 uses
// entries 0 to 9, shape 2 entries 10 and 11, shape 13 entries 32 and 33. The class bit for the
// first side picks the table. An existing flag may be replaced, but another object blocks the new
// one.
TEST(Losses, FlagsByCellObjectShapeAndSide) {
    struct Case {
        const char* why;
        uint8_t class_bits, shape;
        uint16_t object;
        bool draws;          // one draw below the bound
        uint32_t bound;      // 10 flat, 2 a slope
        uint32_t base;       // first flag entry of the shape
        bool first_side_set; // map_flag_objects (100 + n) or map_flag_objects_l (200 + n)
    } cases[] = {
        {"flat, second side", CLASS_TARGET_0, 1, 0, true, 10, 0, false},
        {"flat, first side", CLASS_TARGET_0 | CLASS_FLAG_FIRST_SIDE, 1, 0, true, 10, 0, true},
        {"shape 2", CLASS_TARGET_0, 2, 0, true, 2, 10, false},
        {"shape 13", CLASS_FLAG_FIRST_SIDE, 13, 0, true, 2, 32, true},
        {"an earlier flag of the other set", CLASS_TARGET_0, 1, 105, true, 10, 0, false},
        {"another object stays", CLASS_TARGET_0, 1, 0x9003, false, 0, 0, false},
        {"a flyer leaves none", CLASS_FLYING, 1, 0, false, 0, 0, false},
        {"a shape outside the table", CLASS_TARGET_0, 14, 0, false, 0, 0, false},
        {"no shape", CLASS_TARGET_0, 0, 0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        Losses w;
        BattleUnit& u = w.f.unit(5, 1, 5, 10);
        u.class_bits = c.class_bits;
        w.f.at(5, 10).shape = c.shape;
        w.f.at(5, 10).object = c.object;
        // Has to be taken before the call, because it copies the generator state that the call is
        // about to use.
        RngReplay r(rng_get_state());
        combat_plant_flag(5);
        if (!c.draws) {
            EXPECT_EQ(w.f.at(5, 10).object, c.object) << c.why;
            EXPECT_EQ(rng_get_state(), r.state) << c.why << ": no draw";
            continue;
        }
        uint32_t entry = c.base + r.below(c.bound);
        // For shape 13 on the first side this gives 100 + 32 + a draw of 0 or 1, so object 132 or
        // 133.
        EXPECT_EQ(w.f.at(5, 10).object, (c.first_side_set ? 100u : 200u) + entry) << c.why;
        // Equal states after one replayed draw mean that the call drew exactly once.
        EXPECT_EQ(rng_get_state(), r.state) << c.why << ": one draw";
    }
}

TEST(Losses, TwoOfficersLostShowOneNoticeOfTwoLines) {
    Losses w;
    std::strcpy(rank_records[2].short_name, "Cpt.");
    std::strcpy(rank_records[4].short_name, "Maj.");
    std::strcpy(other_texts[OTHER_TEXT_OFFICER_LOST], "has fallen.");
    // Two army units are in play, 3 and 4. The third officer belongs to unit 4, which shows that
    // only officers of the destroyed unit are lost.
    w.f.army(3, 1, 0);
    w.f.army(4, 1, 1);
    Commander& a = w.f.officer(0, 64, 3);
    a.rank = 2;
    std::strcpy(a.name, "Ansel");
    Commander& b = w.f.officer(1, 128, 3);
    b.rank = 4;
    std::strcpy(b.name, "Brand");
    w.f.officer(2, 65, 4); // rides another unit
    BattleUnit& u = w.f.army_unit(0, 3, 5, 10);
    w.f.army_unit(1, 4, 6, 10);
    // The link from the battle unit to army unit 3 is what leads the removal to the officers, so
    // without it the rest of the test has no meaning.
    ASSERT_EQ(+u.army_index, 3);

    battle_remove_destroyed_unit(0);
    EXPECT_EQ(battle_stats.officers_lost, 2u);
    // Each line is the rank's short name, the officer's name and the shared text, ended by a
    // carriage return and line feed. The lines follow the order of the commander table.
    EXPECT_EQ(w.v.count("notice Cpt. Ansel has fallen.\r\nMaj. Brand has fallen.\r\n"), 1)
        << w.v.calls.size();
    EXPECT_EQ(+army_units[3].flags, 0) << "the army loses the unit";
    EXPECT_EQ(+army_units[4].flags, ARMY_ACTIVE);
    EXPECT_EQ(+commanders[0].flags, 0);
    EXPECT_EQ(+commanders[1].flags, 0);
    EXPECT_EQ(+commanders[2].flags, COMMANDER_EXISTS);
}

TEST(Losses, AnArmyUnitWithoutOfficersShowsNoNotice) {
    Losses w;
    w.f.army(3, 1, 0);
    w.f.army_unit(0, 3, 5, 10);
    battle_remove_destroyed_unit(0);
    EXPECT_EQ(battle_stats.officers_lost, 0u);
    EXPECT_EQ(w.v.count_prefix("notice"), 0);
    EXPECT_EQ(+army_units[3].flags, 0);
}

// The result is the low bound plus one draw. For 10 that is 7 plus 0 to 5, so 7 to 12; for 1 it is
// 0 or 1, so a small amount can vanish. An amount of 0 returns 0 and leaves the generator alone.
TEST(Losses, VariedAmountsAndTheirDraws) {
    struct Case {
        int a, low, high; // high inclusive
        uint32_t bound;   // of the one draw; 0 none
    } cases[] = {{10, 7, 12, 6}, {4, 3, 4, 2}, {1, 0, 1, 2}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        BattleFixture f;
        for (int i = 0; i < 200; ++i) {
            RngReplay r(rng_get_state());
            int v = battle_vary_amount(c.a);
            EXPECT_GE(v, c.low) << c.a;
            EXPECT_LE(v, c.high) << c.a;
            if (c.bound == 0) {
                EXPECT_EQ(rng_get_state(), r.state) << "no draw for 0";
            } else {
                EXPECT_EQ(v, c.low + static_cast<int>(r.below(c.bound))) << c.a;
            }
        }
    }
}

TEST(Losses, ATransformedUnitTakesTheNewTypesValuesAndIsRedrawn) {
    Losses w;
    // The values differ from one another, so a field filled from the wrong member of the type
    // fails its check.
    UnitType& plane = w.f.type(12);
    plane.class_bits = CLASS_FLYING;
    plane.ap_attack = 6;
    plane.ap_step = 1;
    plane.attack[0] = 21;
    plane.attack[3] = 2;
    plane.defence = 13;
    plane.type_byte_68 = 9;
    plane.sight = 8;
    plane.weapon_range = 5;
    BattleUnit& u = w.f.unit(60, 1, 5, 10);
    std::strcpy(u.name, "Kept");
    u.strength = 7;

    battle_transform_unit(60, 12, 2, 4);
    EXPECT_EQ(+u.type, 12);
    EXPECT_EQ(u.class_bits, CLASS_FLYING);
    EXPECT_EQ(u.ap_attack, 6);
    EXPECT_EQ(u.ap_step, 1);
    EXPECT_EQ(u.attack[0], 21);
    EXPECT_EQ(u.attack[3], 2);
    EXPECT_EQ(u.defence, 13);
    EXPECT_EQ(u.type_byte_68, 9);
    EXPECT_EQ(u.weapon_range, 5);
    EXPECT_STREQ(u.name, "Kept");
    EXPECT_EQ(u.strength, 7);
    EXPECT_TRUE(u.flags & UNIT_DRAWN);
    // The order matters: the old picture is erased and the background restored before the new
    // picture is loaded, and drawing and presenting come last. The 2 and 4 are the last two
    // arguments of the call, handed on to both queue steps.
    const std::vector<std::string> want = {"erase",           "restore",    "load 60 0",
                                           "save slots",      "save units", "queue slots 2 4",
                                           "queue units 2 4", "draw",       "present 0"};
    EXPECT_EQ(w.v.calls, want);
}

TEST(Losses, ATypeOutsideTheTableChangesNothing) {
    tvtest::GameDir game;
    // The game directory is started first because the test reads the error log from it at the end.
    game.start();
    Losses w;
    BattleUnit& u = w.f.unit(60, 1, 5, 10);
    BattleUnit before = u;
    // UNIT_TYPE_COUNT is the first number past the table, so it must be refused before anything is
    // copied or drawn.
    battle_transform_unit(60, UNIT_TYPE_COUNT, 0, 0);
    EXPECT_EQ(0, std::memcmp(&before, &u, BATTLE_UNIT_SAVED_BYTES));
    EXPECT_TRUE(w.v.calls.empty());
    EXPECT_NE(game.error_log().find("type 90"), std::string::npos) << game.error_log();
}

TEST(Losses, RepeatedPicturesStepAlongTheBuffer) {
    BattleFixture f;
    view_geometry.view_pitch = 920;
    // One row of two pixels at the picture's origin.
    const uint8_t sprite[] = {0, 0, 0, 0, 2, 0, 1, 0, 2, 5, 6, 0xFF};
    // Clears the rows that the copies fall in, so the zero found after the third copy is not left
    // over from earlier drawing.
    std::memset(work_buffer, 0, 200 * 920);
    battle_draw_repeated(reinterpret_cast<const ByteRunFrame*>(sprite), 100, 3, 80);
    for (int i = 0; i < 3; ++i) {
        // Copies start 48 rows down and 80 bytes in, then step by 80. With an offset of 100 they
        // land at 44340, 44420 and 44500, and 44580 must stay empty.
        uint32_t at = 100 + 48 * 920 + 80 + 80 * i;
        EXPECT_EQ(work_buffer[at], 5) << i;
        EXPECT_EQ(work_buffer[at + 1], 6) << i;
    }
    EXPECT_EQ(work_buffer[100 + 48 * 920 + 80 + 240], 0) << "three copies";
    // A copy that would end past the buffer is left out.
    battle_draw_repeated(reinterpret_cast<const ByteRunFrame*>(sprite), WORK_BUFFER_SIZE - 48 * 920 - 81, 1,
                         0);
    // By the same sum the first pixel would fall on the buffer's last byte and the second one past
    // it. The whole copy is dropped, so even the pixel that fits is not written.
    EXPECT_EQ(work_buffer[WORK_BUFFER_SIZE - 1], 0);
}
