/*
 * Tests attacks on a map cell instead of a unit: walls, bridges, objects that cannot be attacked,
 * and the pictures an attack starts. WallShot and Bridge place a target and an attacker in slot 0,
 * and run_cell then steps combat_attack_cell until the sequence ends. Results are read from the
 * cell's object_strength, from cell_object_after_attack and from the recorded sounds. Two draws of
 * 0 to 9 decide a shot, so a test fixes them through draws before running it.
 */
#include "battle/attack.h"
#include "battle/state/map_file.h"
#include "gamedata/loaders.h"
#include "tests/battle/attack_fixture.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// WALL is the high part of a cell's object word, and the picture number is added in the low part.
// BRIDGE_TILE is a ground tile instead, since a bridge is recognised by the cell's tile.
enum : uint16_t { WALL = 0xA000, INTACT = 5, BROKEN = 6, BRIDGE_TILE = 7, OBJECT = 9 };

// A unit in slot 0 at (4, 10) firing at the cell (5, 10): a wall piece of kind 0
// (pictures 5 intact, 6 broken), with the given defence and durability.
struct WallShot : AttackWorld {
    BattleUnit& a;
    int cell = BattleFixture::cell(5, 10);
    WallShot(int attack, int defence, int durability, int strength) : a((f.type(1), f.unit(0, 1, 4, 10))) {
        a.attack[TARGET_CLASS_OBJECT] = static_cast<uint8_t>(attack);
        // The last value, 3, is the sound record, which comes back as the first number of the
        // recorded "table 3" calls.
        wall_kinds[0] = WallKind{"Stone", static_cast<uint8_t>(defence), static_cast<int16_t>(durability), 3};
        map_wall_piece_count = 1;
        map_wall_pieces[0] = WallPiece{"MRA0", INTACT, BROKEN};
        f.object(5, 10, WALL | INTACT);
        f.at(5, 10).object_strength = static_cast<uint8_t>(strength);
        // Starts as the cell's present object. An attack writes its outcome here and leaves the
        // cell's own object alone, so a wall that stays whole must end with this same value.
        cell_object_after_attack = WALL | INTACT;
    }
};

// Draws of the resolution: the attack's and the defence's, 0-9 each.
uint32_t draws(uint32_t attack_draw, uint32_t defence_draw) {
    return find_state({{10, attack_draw, attack_draw}, {10, defence_draw, defence_draw}});
}

} // namespace

// Attack and defence are both 8, so the draws alone decide. 5 against 4 gives 13 to 12, a hit for
// 1 that leaves 29; a tie misses. Both draws are made and the 4 points are paid whether or not the
// shot hits.
TEST(AttackCell, TheAttackMustBeatTheDefenceWithBothDraws) {
    struct Case {
        uint32_t attack_draw, defence_draw;
        bool hits;
    } cases[] = {{5, 4, true}, {4, 4, false}, {0, 9, false}, {9, 0, true}, {0, 0, false}};
    for (const Case& c : cases) {
        WallShot w(8, 8, 40, 30);
        const uint32_t start = draws(c.attack_draw, c.defence_draw);
        rng_set_state(start);
        w.run_cell(0, w.cell);
        EXPECT_EQ(w.s.count("weapon 0 " + std::to_string(w.cell) + " -1 " + (c.hits ? "2" : "3")), 1)
            << c.attack_draw << " against " << c.defence_draw;
        // The unsigned difference is evaluated only for a hit, where the attack's draw is the
        // larger, so it cannot wrap.
        EXPECT_EQ(w.f.at(5, 10).object_strength, c.hits ? 30 - int(c.attack_draw - c.defence_draw) : 30);
        EXPECT_EQ(rng_get_state(), state_after(start, {10, 10}));
        EXPECT_EQ(w.a.ap, 12 - 4);
    }
}

// With defence 0 and both draws 0, the attack value is exactly the strength lost. The percentage
// is a whole-number division, and 50 itself already breaks the wall. A wall brought to 0 leaves no
// object and plays sound kind 2 instead of 1. Durability 0 must skip the percentage, which would
// divide by zero.
TEST(AttackCell, AWallBelowHalfItsDurabilityBreaks) {
    struct Case {
        const char* why;
        int durability, strength, hit;
        int want_strength;
        uint16_t want_after;
        int want_sound_kind;
    } cases[] = {
        {"18 x 100 / 40 = 45: broken", 40, 30, 12, 18, WALL | BROKEN, 1},
        {"21 x 100 / 40 = 52: whole", 40, 30, 9, 21, WALL | INTACT, 1},
        {"20 x 100 / 40 = 50: broken", 40, 30, 10, 20, WALL | BROKEN, 1},
        {"an exact hit destroys it", 40, 12, 12, 0, 0, 2},
        {"no durability: no half to break at", 0, 30, 12, 18, WALL | INTACT, 1},
    };
    for (const Case& c : cases) {
        WallShot w(c.hit, 0, c.durability, c.strength);
        rng_set_state(draws(0, 0));
        w.run_cell(0, w.cell);
        EXPECT_EQ(w.f.at(5, 10).object_strength, c.want_strength) << c.why;
        EXPECT_EQ(cell_object_after_attack, c.want_after) << c.why;
        EXPECT_EQ(w.s.count("table 3 " + std::to_string(w.cell) + " " + std::to_string(c.want_sound_kind)), 1)
            << c.why;
        EXPECT_EQ(w.f.at(5, 10).object, WALL | INTACT) << c.why << ": the loop changes the cell afterwards";
    }
}

// Sound kind 1 is the shot being fired, as opposed to 2 for a hit and 3 for a miss. It depends on
// the attack value for class 1, although the wall is hit with the value for objects.
TEST(AttackCell, AFiringSoundOnlyWithAnAttackAgainstClassOne) {
    for (uint8_t class1 : {uint8_t(0), uint8_t(7)}) {
        WallShot w(12, 0, 40, 30);
        w.a.attack[TARGET_CLASS_1] = class1;
        rng_set_state(draws(0, 0));
        w.run_cell(0, w.cell);
        EXPECT_EQ(w.s.count("weapon 0 " + std::to_string(w.cell) + " -1 1"), class1 ? 1 : 0) << int{class1};
    }
}

TEST(AttackCell, AnythingButAPieceTheMapListsEndsAtOnce) {
    struct Case {
        const char* why;
        uint16_t object;
    } cases[] = {
        {"passable by class bit 1", 0x9001},
        {"a demolished bridge", 0x6000},
        {"a wall picture no wall piece has", WALL | 12},
        {"a bridge on a tile no bridge has", 0x7001},
        {"a special object the map does not list", 0x8000 | OBJECT},
        {"nothing", 0},
    };
    for (const Case& c : cases) {
        WallShot w(12, 0, 40, 30);
        w.f.object(5, 10, c.object);
        const uint32_t state = rng_get_state();
        // Set by hand because a single call is tested: it has to return ATTACK_NONE straight from
        // the set-up, before it pays, draws a number or touches the view.
        attack_phase = ATTACK_SET_UP;
        EXPECT_EQ(combat_attack_cell(0, w.cell, 0, 0), uint32_t{ATTACK_NONE}) << c.why;
        EXPECT_EQ(w.a.ap, 12) << c.why << ": nothing is paid";
        EXPECT_EQ(rng_get_state(), state) << c.why;
        EXPECT_TRUE(w.v.calls.empty()) << c.why;
    }
}

namespace {

// Five bridge cells from (3, 14) up to the north-east, of bridge kind A.
struct Bridge : AttackWorld {
    BattleUnit& a;
    // Odd rows lie half a cell to the left, so a step to the north-east adds a column only when it
    // leaves an even row: (3, 14), (4, 13), (4, 12), (5, 11), (5, 10).
    const int cells[5] = {BattleFixture::cell(3, 14), BattleFixture::cell(4, 13), BattleFixture::cell(4, 12),
                          BattleFixture::cell(5, 11), BattleFixture::cell(5, 10)};
    Bridge(int attack, int strength) : a((f.type(1), f.unit(0, 1, 1, 12))) {
        a.attack[TARGET_CLASS_OBJECT] = static_cast<uint8_t>(attack);
        bridge_kinds[0] = BridgeKind{"Timber", 0, 50, 4};
        map_bridge_tile_count = 1;
        map_bridge_tiles[0] = BridgeTile{"MTAAA", BRIDGE_TILE, BRIDGE_TILE + 1};
        for (int c : cells) {
            map_cells[c].object = OBJECT_BRIDGE;
            map_cells[c].tile = BRIDGE_TILE;
            map_cells[c].object_strength = static_cast<uint8_t>(strength);
        }
        cell_object_after_attack = OBJECT_BRIDGE;
    }
};

} // namespace

// Whichever cell is hit, the loss of 10 must reach all five, taking each from 50 to 40. The search
// has to run both ways along the bridge, and it must not touch (4, 14) beside it.
TEST(AttackCell, ABridgeSharesItsHitPointsOverAllItsCells) {
    for (int hit : {2, 3, 4}) {
        Bridge b(10, 50);
        rng_set_state(draws(0, 0));
        b.run_cell(0, b.cells[hit]);
        for (int c : b.cells) EXPECT_EQ(+map_cells[c].object_strength, 40) << "hit on cell " << hit;
        EXPECT_EQ(b.f.at(4, 14).object_strength, 0) << "no bridge cell";
    }
}

TEST(AttackCell, ADestroyedBridgeShowsItsEndOnThreeDiscoveredCells) {
    tvtest::GameDir game;
    game.common["MOST_END.PNM"] = picture_animation(4);
    game.start();
    Bridge b(10, 10);
    // Clears the explored mark that the fixture gives to the cells, so this cell has to be passed
    // over and the next one along takes its place.
    map_cells[b.cells[1]].marks = 0; // not discovered
    rng_set_state(draws(0, 0));
    attack_phase = ATTACK_SET_UP;
    // Stepped without advancing the animations, so the slots can be inspected as soon as the
    // finish begins. The test for ATTACK_NONE keeps the loop from running on if the attack ends
    // early.
    while (attack_phase != ATTACK_FINISH && attack_phase != ATTACK_NONE)
        attack_phase = combat_attack_cell(0, b.cells[2], 0, 0);
    EXPECT_EQ(cell_object_after_attack, 0);
    EXPECT_EQ(map_cells[b.cells[2]].object_strength, 0);
    std::vector<int> shown;
    for (const AnimationSlot& s : anim_slots)
        if (s.frame != SLOT_FREE) shown.push_back(s.cell);
    EXPECT_EQ(shown, (std::vector<int>{b.cells[0], b.cells[2], b.cells[3]})) << "the lowest discovered three";
    // The finish waits for the last of them: four frames.
    int waits = 0;
    while (attack_phase == ATTACK_FINISH) {
        AttackWorld::advance_slots();
        attack_phase = combat_attack_cell(0, b.cells[2], 0, 0);
        ++waits;
    }
    EXPECT_EQ(waits, 4);
}

// Starting from (1, 3), the search meets the left column at one end and the top row at the other.
// It must stop there, because one more step would leave the map.
TEST(AttackCell, ABridgeAtTheMapsEdgeStopsThere) {
    AttackWorld w;
    BattleUnit& a = (w.f.type(1), w.f.unit(0, 1, 4, 3));
    a.attack[TARGET_CLASS_OBJECT] = 10;
    bridge_kinds[0] = BridgeKind{"Timber", 0, 50, 4};
    map_bridge_tile_count = 1;
    map_bridge_tiles[0] = BridgeTile{"MTAAA", BRIDGE_TILE, BRIDGE_TILE + 1};
    // From the left column up to the top row.
    const int cells[] = {BattleFixture::cell(0, 5), BattleFixture::cell(0, 4), BattleFixture::cell(1, 3),
                         BattleFixture::cell(1, 2), BattleFixture::cell(2, 1), BattleFixture::cell(2, 0)};
    for (int c : cells) {
        map_cells[c].object = OBJECT_BRIDGE;
        map_cells[c].tile = BRIDGE_TILE;
        map_cells[c].object_strength = 50;
    }
    rng_set_state(draws(0, 0));
    w.run_cell(0, cells[2]);
    for (int c : cells) EXPECT_EQ(+map_cells[c].object_strength, 40) << c;
}

TEST(AttackPictures, ABrokenPictureIsLoggedAndNotStarted) {
    tvtest::GameDir game;
    std::string cut = picture_animation(3);
    // Three frames take 1 + 3 x 4 + 3 x 11 = 46 bytes. Cutting 4 leaves the count and the offsets
    // whole, so the damage shows only when the extent of the last frame is checked.
    cut.resize(cut.size() - 4); // the last frame runs past the entry
    game.common["IM_CUT.PNM"] = cut;
    game.common["IM_OK.PNM"] = picture_animation(3);
    game.start();
    AttackWorld w;
    const int cell = BattleFixture::cell(5, 10);
    EXPECT_EQ(attack_start_picture("IM_CUT", cell, 0), -1);
    EXPECT_NE(game.error_log().find("IM_CUT.PNM"), std::string::npos) << game.error_log();
    EXPECT_EQ(attack_start_picture("IM_NONE", cell, 0), -1) << "missing";
    EXPECT_EQ(attack_start_picture("", cell, 0), -1) << "no name";
    // Getting slot 0 also shows that none of the three refused pictures used up a slot.
    EXPECT_EQ(attack_start_picture("IM_OK", cell, 0), 0);
    EXPECT_EQ(anim_slots[0].frame_count, 3);
}
