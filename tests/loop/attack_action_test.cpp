/*
 * Fires attacks at units and at map cells in a small test world and checks what they leave in the
 * battle's global state. A test places its pieces, starts an attack with action_start_attack, then
 * steps it with pass() or carries it to its end with run(); attack_phase is 0 again when nothing
 * is under way. Units, cells, points and the random state are globals, so a test with several
 * cases builds a new world for each one before it sets anything.
 */
#include "battle/combat.h"
#include "battle/sight.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "tests/loop/action_world.h"

namespace {

// The upper bits of a cell's object give its class and the low bits its picture, so WALL | INTACT
// is 0xA005 and becomes 0xA006 once the piece is broken.
constexpr uint16_t WALL = 0xA000, INTACT = 5, BROKEN = 6, SPECIAL_INTACT = 9, SPECIAL_DESTROYED = 10;
constexpr uint16_t SPECIAL = OBJECT_SPECIAL, BRIDGE_TILE = 7, BRIDGE_TILE_DESTROYED = 8;

// Player unit 0 at (4, 10) of type 1, other-side unit 60 at (5, 10) of type 2.
struct Duel : ActionWorld {
    BattleUnit* a = nullptr;
    BattleUnit* t = nullptr;
    Duel() {
        f.type(1).ap_max = 20;
        f.type(2);
        a = &unit(0, 1, 4, 10);
        t = &unit(60, 2, 5, 10);
        // A fixed random state makes the draws of an attack the same on every run.
        rng_set_state(77);
    }
};

} // namespace

// Slots 0 and 3 are the player's, 60 and 61 the other side's, so the rule is tried for both. The
// drop must come before any points are paid or any random number is drawn; a stray draw would
// shift all later results.
TEST(AttackAction, ATargetOnTheAttackersOwnSideIsDroppedAtOnce) {
    struct Case {
        int attacker, target;
    } cases[] = {{0, 3}, {60, 61}};
    for (const Case& c : cases) {
        Duel w;
        w.unit(3, 1, 8, 10);
        w.unit(61, 2, 9, 10);
        const uint8_t ap = battle_units[c.attacker].ap;
        const uint32_t rng = rng_get_state();
        action_start_attack(c.attacker, ATTACK_KIND_UNIT, c.target);
        w.pass();
        EXPECT_EQ(attack_phase, 0u) << c.attacker << " at " << c.target;
        EXPECT_EQ(battle_units[c.attacker].ap, ap);
        EXPECT_EQ(rng_get_state(), rng) << "no draw";
        EXPECT_EQ(busy, 0);
    }
}

TEST(AttackAction, AnAttackIsPacedByItsPhase) {
    Duel w;
    action_start_attack(0, ATTACK_KIND_UNIT, 60);
    std::vector<std::pair<uint32_t, int32_t>> seen; // phase before a step, countdown after
    // The bound keeps an attack that does not finish from hanging the test; the assertion after
    // the loop then reports it.
    for (int n = 0; n < 300 && attack_phase != 0; ++n) {
        const uint32_t before = attack_phase;
        w.pass();
        seen.emplace_back(before, slow_countdowns[1]);
    }
    ASSERT_EQ(attack_phase, 0u);
    // The phase is the one read before the step, because the step itself may move on to the next.
    // Phases up to 3 leave a countdown of 3, phase 8 leaves 8, and the others leave 1.
    for (auto [phase, pace] : seen) EXPECT_EQ(pace, phase <= 3 ? 3 : phase == 8 ? 8 : 1) << "phase " << phase;
    EXPECT_EQ(w.a->seen_by_enemy, 3) << "a player unit that fires is known for 3 turns";
    EXPECT_EQ(go_to_frame_end, 1);
    EXPECT_EQ(busy, 0);
}

TEST(AttackAction, ADiverFallsByTheTableLeavesTheMapThenItsAttackIsResolved) {
    ActionWorld w;
    UnitType& d = w.f.type(1);
    d.ability = ABILITY_SURE_SHOT;
    d.class_bits = CLASS_FLYING | CLASS_TARGET_0;
    d.attack[0] = 30;
    w.f.type(2);
    w.f.army(3, 1, 8);
    BattleUnit& u = w.f.army_unit(0, 3, 5, 10);
    // A flyer belongs in the cell's air layer. The layers hold the slot plus one, with 0 for
    // nobody, so slot 0 is entered as 1.
    map_cells[u.cell].ground_unit = 0;
    map_cells[u.cell].air_unit = 1;
    u.class_bits = d.class_bits;
    // Ties officer 2 to the diver, so that the loss of the unit has a rider to take along.
    u.commanders[0] = 2;
    w.f.officer(2, 64, 3);
    BattleUnit& t = w.unit(60, 2, 6, 10); // east: the attack turns the diver first
    u.facing = 13;
    BattleUnit& summoner = w.unit(5, 2, 8, 12);
    summoner.flags |= UNIT_SUMMONER;
    summoner.ai_state = 5;
    u.flags |= UNIT_SUMMONED;
    // A summoned unit names its summoner by slot: 5 is the unit at (8, 12), whose flag and AI
    // state have to be cleared when the diver is gone.
    u.reinforcement_point = 5;
    action_start_attack(0, ATTACK_KIND_UNIT, 60);
    w.pass(); // the attack's first step starts the dive instead
    EXPECT_EQ(attack_phase, 0u);
    EXPECT_EQ(dive_state, 1);
    // Rows fallen after each pass. The fall gains speed: steps of 1 and 2 rows at first, then 4
    // from the seventh pass and 8 from the thirteenth. The unit keeps this as an offset, rows
    // times the pitch.
    const int rows[22] = {1,  2,  4,  6,  8,  10, 14, 18, 22, 26,  30,
                          34, 42, 50, 58, 66, 74, 82, 90, 98, 106, 114};
    for (int i = 0; i < 22; ++i) {
        w.pass();
        EXPECT_EQ(u.drawn_offset, rows[i] * ActionWorld::PITCH) << "frame " << i;
        EXPECT_TRUE(u.flags & UNIT_AIRBORNE);
    }
    EXPECT_EQ(u.facing, 12) << "made even";
    EXPECT_EQ(u.slot_id, 1);
    // The 23rd pass: the diver leaves the map, and its attack starts in the same pass.
    w.pass();
    EXPECT_EQ(dive_state, 0);
    EXPECT_EQ(u.slot_id, 0);
    // The drawn bit may outlast the removal, so it is masked out; every other flag has to be
    // clear.
    EXPECT_EQ(u.flags & ~UNIT_DRAWN, 0u);
    EXPECT_EQ(map_cells[w.cell(5, 10)].air_unit, 0);
    EXPECT_EQ(army_units[3].flags, 0) << "the army loses the unit";
    EXPECT_EQ(commanders[2].flags, 0) << "its officer is lost with it, riding no freed record";
    EXPECT_EQ(battle_stats.officers_lost, 1u);
    EXPECT_FALSE(summoner.flags & UNIT_SUMMONER) << "its summoner may summon again";
    EXPECT_EQ(summoner.ai_state, 0);
    EXPECT_NE(attack_phase, 0u);
    // Here 0 is a slot number and not "none", which is -1. The diver's record is already freed
    // while its attack still reads it, so the slot stays held until the attack ends.
    EXPECT_EQ(battle_slot_held, 0);
    EXPECT_FALSE(battle_slot_is_free(0)) << "no search takes the slot the attack reads";
    w.run();
    EXPECT_LT(t.strength, t.strength_max) << "the sure shot hit";
    EXPECT_EQ(battle_slot_held, -1);
    EXPECT_TRUE(battle_slot_is_free(0));
}

namespace {

// Unit 0 at (2, 10) fires at the cell (4, 10).
struct CellShot : ActionWorld {
    BattleUnit* a = nullptr;
    int target = cell(4, 10);
    CellShot() {
        f.type(1).attack[3] = 200; // every shot beats the defence
        a = &unit(0, 1, 2, 10);
    }
};

} // namespace

TEST(AttackAction, AnAttackedCellBecomesWhatItsClassGives) {
    struct Case {
        const char* why;
        uint16_t object;
        int strength; // the piece's strength before the shot
        uint16_t want_object;
        bool want_attackable;
    } cases[] = {
        {"a destroyed wall piece leaves the cell empty", WALL | INTACT, 10, 0, false},
        {"a wall piece under half its durability shows its broken picture", WALL | INTACT, 240, WALL | BROKEN,
         false},
        {"a destroyed special object gets its destroyed picture", SPECIAL | SPECIAL_INTACT, 10,
         SPECIAL | SPECIAL_DESTROYED, false},
        {"a special object that holds keeps its picture and stays a target", SPECIAL | SPECIAL_INTACT, 250,
         SPECIAL | SPECIAL_INTACT, true},
    };
    for (const Case& c : cases) {
        CellShot w;
        // Half of 400 is 200, so the piece that starts at 240 must lose more than 40 and still
        // stand to show its broken picture.
        wall_kinds[0] = WallKind{"Stone", 0, 400, 0};
        map_wall_piece_count = 1;
        map_wall_pieces[0] = WallPiece{"MRA0", INTACT, BROKEN};
        special_object_kinds[0] = SpecialObjectKind{"Depot", 0, 250, 0};
        special_object_count = 1;
        map_special_object_count = 1;
        map_special_objects[0] = MapSpecialObject{"DEPOT", SPECIAL_INTACT, SPECIAL_DESTROYED, 0};
        bridge_kinds[0] = BridgeKind{"Wood", 0, 250, 0};
        map_bridge_tile_count = 1;
        map_bridge_tiles[0] = BridgeTile{"MOSTA", BRIDGE_TILE, BRIDGE_TILE_DESTROYED};
        MapCell& m = map_cells[w.target];
        m.tile = BRIDGE_TILE;
        m.object = c.object;
        // The cell keeps its strength in one byte, so the table's values must not exceed 255.
        m.object_strength = static_cast<uint8_t>(c.strength);
        m.cell_flags |= CELL_ATTACKABLE;
        // The panel shows the target before the shot, so that a cleared subject can only come from
        // the attack.
        panel_subject = PanelSubject{SUBJECT_CELL, w.target};
        action_start_attack(0, ATTACK_KIND_CELL, w.target);
        w.run();
        EXPECT_EQ(m.object, c.want_object) << c.why;
        if ((c.object & OBJECT_CLASS_MASK) == SPECIAL) {
            EXPECT_EQ((m.cell_flags & CELL_ATTACKABLE) != 0, c.want_attackable) << c.why;
        }
        if ((c.object & OBJECT_CLASS_MASK) == OBJECT_BRIDGE) {
            EXPECT_EQ(m.tile, c.want_object == OBJECT_PASS_B ? BRIDGE_TILE_DESTROYED : BRIDGE_TILE) << c.why;
            continue;
        }
        // An emptied cell and a destroyed picture both count as gone; a broken wall or an object
        // that holds stays in the panel.
        const bool gone = c.want_object == 0 || c.want_object == (SPECIAL | SPECIAL_DESTROYED);
        EXPECT_EQ(panel_subject.value, gone ? 0 : w.target) << c.why << ": the bar shows nothing there";
        EXPECT_EQ(w.a->ap, 12 - 4) << c.why;
    }
}

TEST(AttackAction, ASpecialObjectNoLongerAttackableIsDroppedAtTheFirstStep) {
    CellShot w;
    // CELL_ATTACKABLE is left unset on this cell, which is why the first step gives up, before it
    // takes any of the 12 points.
    map_cells[w.target].object = SPECIAL | SPECIAL_INTACT;
    action_start_attack(0, ATTACK_KIND_CELL, w.target);
    w.pass();
    EXPECT_EQ(attack_phase, 0u);
    EXPECT_EQ(w.a->ap, 12);
    EXPECT_EQ(go_to_frame_end, 0) << "the pass goes on to its end";
}

TEST(AttackAction, AFallenWallOpensTheViewOfTheUnitsNearIt) {
    CellShot w;
    wall_kinds[0] = WallKind{"Stone", 0, 400, 0};
    map_wall_piece_count = 1;
    map_wall_pieces[0] = WallPiece{"MRA0", INTACT, BROKEN};
    // The wall fills column 4 between the unit in column 2 and the checked cell in column 6, long
    // enough to block the view round its ends. Strength 1 lets a single shot open it.
    for (int row = 4; row <= 16; ++row) {
        w.f.object(4, row, WALL | INTACT);
        w.f.at(4, row).object_strength = 1;
    }
    // This scan with the wall standing gives the later comparison its meaning: the cell behind is
    // unseen because of the wall, not because nobody has looked yet.
    los_scan_window(0, w.a->sight, 1, SCAN_SIGHT);
    const int behind = w.cell(6, 10);
    const uint8_t before = map_cells[behind].seen_player;
    action_start_attack(0, ATTACK_KIND_CELL, w.target);
    w.run();
    EXPECT_EQ(map_cells[w.target].object, 0);
    EXPECT_EQ(before, 0) << "the wall hid the cell behind it";
    EXPECT_GT(map_cells[behind].seen_player, 0) << "seen at once";
}
