// The battle map loader on small in-test archives: the steps, the numbering of
// tiles and objects, the tables it fills and the results 0-5.
#include "map_fixture.h"

#include "battle/map_demolish.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

using maptest::MapFile;
using maptest::MapWorld;

namespace {

// Versions 17 and 19 stand on either side of 18, so the loader has to test for equality; a check
// for a minimum or a maximum would let one of them through.
TEST(MapLoad, AVersionOtherThan18GivesResult3BeforeAnyCellIsWritten) {
    for (int version : {17, 19}) {
        MapWorld w;
        w.file.version = version;
        // Every cell gets a marker value before the load. Finding it in the whole array
        // afterwards, and not just in the cells this small map would use, shows that the version
        // is judged before the cells are touched.
        for (MapCell& c : map_cells) c.tile = 0x0ABC;
        EXPECT_EQ(w.load(), MAP_LOAD_BAD_VERSION) << version;
        for (int i = 0; i < MAP_CELL_CAPACITY; ++i)
            ASSERT_EQ(map_cells[i].tile, 0x0ABC) << version << " cell " << i;
    }
}

// Each row leaves out one entry. SOF1_02, MRB9 and MTACB are not named by the map: the loader
// derives them from SOF0_02, MRB1 and MTAAB. START, CIEL and FLM_0001 are needed whatever the map
// names. The absence of any of these ends the load just as that of a named picture does.
TEST(MapLoad, EachMissingFileGivesItsResult) {
    struct Case {
        const char* missing; // entry left out of the archives
        int want;
    } cases[] = {
        {"TESTMAP.DTA", MAP_LOAD_NO_FILE},       {"CGA1G.DTA", MAP_LOAD_NO_PICTURE},
        {"OAK.DTA", MAP_LOAD_NO_PICTURE},        {"START.DTA", MAP_LOAD_NO_PICTURE},
        {"CIEL.DTA", MAP_LOAD_NO_PICTURE},       {"FLM_0001.DTA", MAP_LOAD_NO_PICTURE},
        {"SOF1_02.DTA", MAP_LOAD_NO_PICTURE},    {"MRB9.DTA", MAP_LOAD_NO_PICTURE},
        {"MTACB.DTA", MAP_LOAD_NO_PICTURE},      {"RIPPLE.ANM", MAP_LOAD_NO_ANIMATION},
        {"SMOKE.PNM", MAP_LOAD_NO_SLOT_PICTURE},
    };
    for (const Case& k : cases) {
        MapWorld w;
        w.file.tiles = {"CGA1G", "MTAAB"};
        w.file.objects = {"OAK", "SOF0_02", "MRB1"};
        w.file.anims = {"RIPPLE"};
        w.file.slots = {"SMOKE"};
        // The map file is left out by storing it under another name, while the load below still
        // asks for TESTMAP.DTA.
        if (std::string(k.missing) == "TESTMAP.DTA") w.map_name = "OTHER.DTA";
        w.missing_pictures = {k.missing};
        w.write(w.file.bytes());
        EXPECT_EQ(map_load("TESTMAP.DTA", ""), k.want) << k.missing;
    }
}

TEST(MapLoad, CountsBehindAnEmptyNameListAreAbsent) {
    // A list of no names has no placement count behind it; the parts after it read right.
    struct Case {
        const char* what;
        bool anims, slots, env, ambience;
    } cases[] = {{"no cell animations", false, true, true, true},
                 {"no free animations", true, false, true, true},
                 {"no environment samples", true, true, false, true},
                 {"no ambience samples", true, true, true, false}};
    for (const Case& k : cases) {
        MapWorld w;
        MapFile& f = w.file;
        if (k.anims) f.anims = {"RIPPLE"}, f.anim_placements = {{0, 1, 2, 3, 4, 0}};
        if (k.slots) f.slots = {"SMOKE"}, f.slot_placements = {{0, 1, 0, 2, 3, 0, 0, 0}};
        if (k.env) f.env = {"8RIVER"}, f.env_sources = {{45, 0}};
        if (k.ambience) f.ambience = {"8CROW"}, f.ambience_sources = {{46, 0}};
        // The reinforcement cells act as a sentinel behind the four optional parts. If the loader
        // read a count that is not in the file, its position would shift and these two values
        // would come out wrong.
        f.reinforcement = {99, 100};
        ASSERT_EQ(w.load(), MAP_LOAD_OK) << k.what;
        EXPECT_EQ(cell_anim_count, k.anims ? 1 : 0) << k.what;
        // Slot 0 belongs to the selection arrow, so the count is 1 with no placement and 2 with
        // one.
        EXPECT_EQ(anim_slot_count, k.slots ? 2 : 1) << k.what;
        EXPECT_EQ(env_sound_source_count, k.env ? 1 : 0) << k.what;
        EXPECT_EQ(ambience_source_count, k.ambience ? 1 : 0) << k.what;
        ASSERT_EQ(map_reinforcement_cell_count, 2) << k.what;
        EXPECT_EQ(map_reinforcement_cells[1], 100) << k.what;
    }
}

TEST(MapLoad, TileNamesGiveShapeAndCostClass) {
    // The third letter gives the shape, counted from A = 1: B is 2, C is 3 and M is 13. The prefix
    // does not matter for it, so MTAAB has shape 1 from its first A.
    struct Case {
        const char* name;
        int shape, cost;
    } cases[] = {
        {"CGB2", 2, 2},  // "CG": the fourth letter is the cost class
        {"XXC1", 3, 1},  // any other tile: cost class 1
        {"CGM0", 13, 0}, // the last shape
        {"MTAAB", 1, 1}, // a bridge tile is a tile like any other
    };
    for (const Case& k : cases) {
        MapWorld w;
        w.file.tiles = {k.name};
        ASSERT_EQ(w.load(), MAP_LOAD_OK) << k.name;
        // With a single tile name, 0 is the only tile number a cell may hold, so any cell can be
        // asked; 17 is column 1 of row 2 on a map 8 wide. The unary plus hands gtest a plain
        // integer value and not a reference to the member.
        EXPECT_EQ(+map_cells[17].shape, k.shape) << k.name;
        EXPECT_EQ(+map_cells[17].cost_class, k.cost) << k.name;
    }
}

TEST(MapLoad, CellsTakeTileAndHeightAndAnOddHeightLosesItsLastRow) {
    MapWorld w;
    w.file.tiles = {"CGA1G", "CGB1G"};
    w.file.size(10, 101);
    // Row 100 is the last of the 101 rows in the file. Its cell is 100 * 10 + 4 = 1004, just past
    // the 1000 cells of the shortened map, yet the array still holds what was read there.
    w.file.tile_at(4, 100, 1, 3);
    w.file.tile_at(2, 7, 1, 4);
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    EXPECT_EQ(map_width, 10);
    EXPECT_EQ(map_height, 100);
    EXPECT_EQ(map_file_height, 101);
    EXPECT_EQ(+map_cells[7 * 10 + 2].tile, 1);
    EXPECT_EQ(+map_cells[7 * 10 + 2].height, HEIGHT_BASE + 4);
    EXPECT_EQ(+map_cells[100 * 10 + 4].height, HEIGHT_BASE + 3) << "the last row is read, then dropped";
}

TEST(MapLoad, ObjectNumbersFollowTheFileThenTheMarkersFlagsAndLoadedVariants) {
    MapWorld w;
    // Numbers start at 1, so the three names take 1 to 3. START and CIEL follow as 4 and 5, the
    // first set of 34 flags as 6 to 39 and the second as 40 to 73. Variants that had to be loaded
    // come last, here 74 and 75.
    w.file.objects = {"OAK", "SOF0_02", "MRB1"}; // an object, a special object, an intact wall piece
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    EXPECT_EQ(map_flag_objects[MAP_FLAG_START], 4u) << "START is N + 1";
    EXPECT_EQ(map_flag_objects[MAP_FLAG_TARGET], 5u) << "CIEL is N + 2";
    EXPECT_EQ(map_flag_objects[0], 6u);
    EXPECT_EQ(map_flag_objects[33], 39u);
    EXPECT_EQ(map_flag_objects_l[0], 40u);
    EXPECT_EQ(map_flag_objects_l[33], 73u);
    ASSERT_EQ(map_special_object_count, 1);
    EXPECT_EQ(+map_special_objects[0].intact_object, 2);
    EXPECT_EQ(+map_special_objects[0].destroyed_object, 74);
    EXPECT_EQ(+map_special_objects[0].kind, 2);
    ASSERT_EQ(map_wall_piece_count, 1);
    EXPECT_EQ(+map_wall_pieces[0].intact_object, 3);
    EXPECT_EQ(+map_wall_pieces[0].broken_object, 75) << "the broken piece the file did not name comes last";
    EXPECT_EQ(object_frame_count, 75);
}

TEST(MapLoad, AWallPieceNamedBrokenInTheFileKeepsItsNumber) {
    MapWorld w;
    // The broken piece stands before the intact one, so the pairing cannot depend on their order
    // in the file. It keeps number 1, and the total is 2 names, 2 markers and 68 flag pictures, or
    // 72.
    w.file.objects = {"MRA9", "MRA1"};
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    ASSERT_EQ(map_wall_piece_count, 1);
    EXPECT_STREQ(map_wall_pieces[0].name, "MRA1");
    EXPECT_EQ(+map_wall_pieces[0].broken_object, 1);
    EXPECT_EQ(+map_wall_pieces[0].intact_object, 2);
    EXPECT_EQ(object_frame_count, 2 + 2 + 68) << "no broken picture is added";
}

TEST(MapLoad, ObjectWordsSetStrengthsAndFlags) {
    MapWorld w;
    MapFile& f = w.file;
    f.tiles = {"CGA1G", "MTAAC"};
    f.objects = {"SOF0_03", "OAK", "MRA1", "MRA9", "MRB0"};
    // The top four bits of a word are its class and the rest the object number. Class 0x5000 is
    // turned into 0x8000 for both cells, but only the one whose picture is a special object gets a
    // strength and becomes attackable.
    f.object_at(1, 10, 0x5001); // the special object
    f.object_at(2, 10, 0x5002); // class 0x5000 on a picture that is no special object
    f.tile_at(3, 10, 1);
    // The strength comes from the tile below and not from the word: the last letter of MTAAC,
    // counted from A = 0, picks bridge kind 2. The same word on CGA1G finds no kind and keeps
    // strength 0.
    f.object_at(3, 10, 0x7000); // a bridge on a bridge tile of kind C
    f.object_at(4, 10, 0x7000); // a bridge class on a plain tile
    f.object_at(5, 10, 0xA003); // intact wall of kind 1
    f.object_at(6, 10, 0xA004); // broken wall of kind 1
    f.object_at(5, 12, 0xB005); // intact wall of kind 0
    // A broken wall starts at half its durability less a random 0 to 19, cut to a byte. The replay
    // starts from the seed 777 and predicts that draw, so the expected value holds only while the
    // load makes no other draw before it.
    RngReplay rng(777);
    int broken = (wall_kinds[1].durability / 2 - int(rng.below(20))) & 0xFF;
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    struct Want {
        int col, row;
        uint16_t object;
        int strength, flags;
    } wants[] = {
        {1, 10, 0x8001, special_object_kinds[3].durability, CELL_ATTACKABLE},
        {2, 10, 0x8002, 0, 0},
        {3, 10, 0x7000, bridge_kinds[2].durability, 0},
        {4, 10, 0x7000, 0, 0},
        {5, 10, 0xA003, wall_kinds[1].durability & 0xFF, CELL_WALL_KIND_1},
        {6, 10, 0xA004, broken, CELL_WALL_KIND_1},
        {5, 12, 0xB005, wall_kinds[0].durability & 0xFF, 0},
    };
    for (const Want& x : wants) {
        const MapCell& c = map_cells[f.cell(x.col, x.row)];
        EXPECT_EQ(+c.object, +x.object) << x.col << "," << x.row;
        EXPECT_EQ(+c.object_strength, x.strength) << x.col << "," << x.row;
        // Only the two flags under test are compared; the load may set other bits in these cells
        // without failing the test.
        EXPECT_EQ(c.cell_flags & (CELL_ATTACKABLE | CELL_WALL_KIND_1), x.flags) << x.col << "," << x.row;
    }
}

TEST(MapLoad, BridgeTilesGetTheirDestroyedVariants) {
    MapWorld w;
    // The three names are tiles 0 to 2, so the destroyed variants become 3 and 4. MTAAB turns into
    // MTACB, which is also in the list as tile 2, but no number is shared.
    w.file.tiles = {"CGA1G", "MTAAB", "MTACB"};
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    ASSERT_EQ(map_bridge_tile_count, 2);
    EXPECT_EQ(+map_bridge_tiles[0].intact_tile, 1);
    EXPECT_EQ(+map_bridge_tiles[0].destroyed_tile, 3) << "the variants follow the file's tiles";
    EXPECT_EQ(+map_bridge_tiles[1].intact_tile, 2);
    EXPECT_EQ(+map_bridge_tiles[1].destroyed_tile, 4);
    EXPECT_EQ(tile_frame_count, 5);
    // Pictures lie one behind the other in memory, so a second copy starts exactly one picture
    // length after the first. A shared picture would give equal pointers.
    EXPECT_EQ(tile_frames[4], tile_frames[3] + maptest::plain_frame().size())
        << "\"MTACB\" is its own variant: its picture is loaded again";
}

TEST(MapLoad, AnimationsAndSlotsFromTheirPlacements) {
    MapWorld w;
    MapFile& f = w.file;
    f.anims = {"RIPPLE", "FLAMES"};
    // The values are nearly all different, so that swapped fields show up. In order they are first
    // frame, frame count, delay, column, row and the number of the animation, here 1 for FLAMES.
    f.anim_placements = {{1, 4, 2, 3, 7, 1}};
    f.slots = {"SMOKE"};
    f.slot_placements = {{2, 5, 3, 6, 11, 0, -40, 12}};
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    ASSERT_EQ(cell_anim_count, 1);
    const CellAnimation& a = cell_anims[0];
    EXPECT_EQ(+a.frame, 1);
    EXPECT_EQ(+a.frame_count, 4);
    EXPECT_EQ(+a.delay, 2);
    EXPECT_EQ(+a.countdown, 0);
    EXPECT_EQ(a.col, 3);
    EXPECT_EQ(a.row, 7);
    EXPECT_EQ(a.frames, map_anim_files[1] + 1) << "the frame offsets behind the frame count";
    EXPECT_EQ(+anim_slots[0].frame_count, 3) << "SIPKA.PNM's first byte";
    // The arrow holds picture 0, which moves the file's own pictures up by one: picture number 0
    // in the placement becomes map_slot_pictures[1].
    EXPECT_EQ(anim_slots[0].picture, map_slot_pictures[0]);
    const AnimationSlot& s = anim_slots[1];
    EXPECT_EQ(+s.frame, 2);
    EXPECT_EQ(+s.frame_count, 5);
    EXPECT_EQ(s.cell, 11 * 8 + 6);
    // The offset is in bytes of a view with 920 bytes to a row: 40 rows up and 12 to the right
    // give -36788.
    EXPECT_EQ(s.offset, -40 * 920 + 12);
    EXPECT_EQ(s.picture, map_slot_pictures[1]);
    // The slot behind the last one in use has to be marked free.
    EXPECT_EQ(+anim_slots[2].frame, SLOT_FREE);
    EXPECT_EQ(anim_slot_count, 2);
}

TEST(MapLoad, AMissingSelectionArrowIsLoggedAndNeverShown) {
    MapWorld w;
    // Unlike the other pictures, the arrow is optional. The load still succeeds, and slot 0 stays
    // reserved with no frames and a null picture.
    w.with_arrow = false;
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    EXPECT_EQ(+anim_slots[0].frame_count, 0);
    EXPECT_EQ(anim_slots[0].picture, nullptr);
    EXPECT_NE(w.game.error_log().find("SIPKA.PNM"), std::string::npos) << w.game.error_log();
}

TEST(MapLoad, StartSquaresAreExploredSeenAndRevealed) {
    MapWorld w;
    // The map is large enough for the start square to lie well away from the edges, so the
    // distances checked below are not cut short by them.
    w.file.size(30, 60);
    w.file.start = {uint16_t(w.file.cell(15, 30))};
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    const MapCell& s = map_cells[w.file.cell(15, 30)];
    EXPECT_TRUE(s.marks & CELL_EXPLORED);
    EXPECT_EQ(+s.seen_player, 1);
    EXPECT_TRUE(s.cell_flags & CELL_START_SQUARE);
    EXPECT_TRUE(map_cells[w.file.cell(17, 30)].marks & CELL_EXPLORED) << "two steps east";
    EXPECT_FALSE(map_cells[w.file.cell(20, 30)].marks & CELL_EXPLORED) << "five steps east, beyond range 3";
}

TEST(MapLoad, MapReadSizeReadsTheHeaderOnly) {
    MapWorld w;
    // These 13 bytes end just before the archive name. A full load would refuse such a file, so
    // reading the size must not depend on anything behind them.
    std::string header = w.file.bytes().substr(0, 13);
    w.write(header);
    int32_t width = -1, height = -1;
    map_read_size("TESTMAP.DTA", &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 20);
    width = height = -1;
    map_read_size("NONE.DTA", &width, &height);
    EXPECT_EQ(width, -1) << "a missing file leaves the outputs";
    EXPECT_EQ(height, -1);
}

// ---- demolition -----------------------------------------------------------------------------

// Bridge cells along SE from (col, row), `length` long, on tile 1 ("MTAAB").
struct BridgeMap : MapWorld {
    // Cell numbers of the deck in order from its first cell, ready for use before the load.
    std::vector<int> deck;
    BridgeMap(int col, int row, int length, int width = 12, int height = 30) {
        // The size has to be set first, because a cell number is row * width + column and would be
        // wrong under another width.
        file.size(width, height);
        file.tiles = {"CGA1W", "MTAAB"};
        for (int i = 0; i < length; ++i) {
            file.tile_at(col, row, 1);
            file.object_at(col, row, 0x7000);
            deck.push_back(file.cell(col, row));
            // Odd rows are shifted by half a cell, so a step SE adds a column only from an even
            // row: (4, 10) leads to (5, 11) and then (5, 12). The column must be changed before
            // the row, whose old parity decides it.
            col += (row & 1) == 0 ? 1 : 0; // the SE neighbour
            ++row;
        }
    }
};

TEST(MapDemolish, TheBlockChangesExactlyNineCellsAndSparesAClassBit3UnitOnItsMiddle) {
    for (int bits : {int(CLASS_PASS_B), 0}) {
        BridgeMap m(4, 10, 3);
        ASSERT_EQ(m.load(), MAP_LOAD_OK);
        std::vector<MapCell> before(map_cells, map_cells + map_width * map_height);
        int middle = m.deck[1];
        BattleUnit& u = battle_units[0];
        u.slot_id = 1;
        u.class_bits = uint8_t(bits);
        u.cell = uint16_t(middle);
        map_cells[middle].ground_unit = 1;
        // The unit is put on the map after the snapshot was taken, so its number goes into the
        // snapshot too; otherwise the test's own change would be mixed with those of the
        // demolition.
        before[size_t(middle)].ground_unit = 1;
        // The call names the last deck cell, yet the whole deck must fall, with the unit standing
        // one cell away from the target.
        battle_demolish_around_cell(m.deck[2]);
        int changed = 0;
        for (int i = 0; i < map_width * map_height; ++i)
            if (std::memcmp(&before[size_t(i)], &map_cells[i], sizeof(MapCell)) != 0) ++changed;
        // Whole cells are compared byte by byte, so a change to any field counts. Losing the unit
        // adds no tenth cell, because the middle cell changes in both cases.
        EXPECT_EQ(changed, 9) << bits;
        for (int c : m.deck) {
            EXPECT_EQ(+map_cells[c].object, 0x6000) << c;
            EXPECT_EQ(+map_cells[c].tile, +map_bridge_tiles[0].destroyed_tile) << c;
            EXPECT_EQ(+map_cells[c].object_strength, 0) << c;
            EXPECT_TRUE(map_cells[c].cell_flags & CELL_TILE_CHANGED) << c;
        }
        EXPECT_EQ(+u.slot_id, bits ? 1 : 0) << "a unit without class bit 3 is destroyed";
        EXPECT_EQ(+map_cells[middle].ground_unit, bits ? 1 : 0);
    }
}

TEST(MapDemolish, ABridgeAtTheMapsEdgeStopsThere) {
    // The deck starts in the first column of row 0: the block reaches past the edge.
    BridgeMap m(0, 0, 3, 6, 12);
    ASSERT_EQ(m.load(), MAP_LOAD_OK);
    battle_demolish_around_cell(m.deck[0]);
    for (int c : m.deck) EXPECT_EQ(+map_cells[c].object, 0x6000) << c;
    int changed = 0;
    for (int i = 0; i < map_width * map_height; ++i)
        changed += (map_cells[i].cell_flags & CELL_TILE_CHANGED) ? 1 : 0;
    // The block is cut by the edge, so the count must be below nine, while the three deck cells
    // themselves set the lower bound.
    EXPECT_LT(changed, 9) << "only the cells inside the map";
    EXPECT_GE(changed, 3);
    // The map has 6 * 12 = 72 cells. A neighbour computed without a bounds check could mark one
    // behind them, where the count above does not look.
    for (int i = map_width * map_height; i < MAP_CELL_CAPACITY; ++i)
        ASSERT_FALSE(map_cells[i].cell_flags & CELL_TILE_CHANGED) << "cell " << i << " is past the map";
}

} // namespace
