// What a map and a mission keep between visits: the .MAP and .MIS files, built and
// read here by the layout they have, and the restoring of the saved enemies.
#include "map_fixture.h"

#include "tests/support/battle_fixture.h"
#include "gamedata/state_names.h"
#include "host/dos_faults.h"
#include "platform/lzw.h"

#include <gtest/gtest.h>

using maptest::MapFile;
using maptest::MapWorld;
using maptest::put16;
using maptest::put32;

namespace {

// The map has 1800 cells. Its height is even, so no last row is dropped and the cells of the file
// and of the loaded map agree in number.
enum { W = 30, H = 60, TYPE_A = 15 };

// One unit record of a mission state. In the file it takes one byte of type, four of experience,
// one of strength and the name with its zero, so 7 bytes plus the length of the name.
struct Saved {
    int type;
    int32_t experience;
    int strength;
    std::string name;
};

// A mission state by its layout: turn, units, a word per cell, events.
std::string mission_state(uint16_t turn, const std::vector<Saved>& units, int cells,
                          const std::vector<BattleEvent>& events = {}, int see_place_cell = -1) {
    std::string s;
    put16(s, turn);
    put16(s, uint32_t(units.size()));
    for (const Saved& u : units) {
        s += char(u.type);
        put32(s, uint32_t(u.experience));
        s += char(u.strength);
        s += u.name + '\0';
    }
    // One word per cell, in which CELL_SEE_PLACE is the only flag the tests expect. The default of
    // -1 matches no cell and leaves all words 0.
    for (int i = 0; i < cells; ++i) put16(s, i == see_place_cell ? CELL_SEE_PLACE : 0);
    put16(s, uint32_t(events.size()));
    for (const BattleEvent& e : events) s.append(reinterpret_cast<const char*>(&e), sizeof e);
    return s;
}

void write_state(const char* name, const std::string& plain) {
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(save_write_file(name, plain.data(), uint32_t(plain.size())), 0) << name;
}

// Unpacks a work directory file as the game wrote it.
std::string read_state(MapWorld& w, const char* name) {
    std::string packed = w.game.dir.read(std::string("SAVE/WORKDIR/") + name);
    std::string plain(600000, '\0');
    int32_t n = lzw_unpack(packed.data(), uint32_t(packed.size()), plain.data(), uint32_t(plain.size()));
    // When unpacking fails the result is an empty string, so the size and content checks of the
    // caller fail and no leftover buffer is compared.
    plain.resize(n > 0 ? size_t(n) : 0);
    return plain;
}

void plain_type(int n, const char* name, int strength_max = 10, int class_bits = CLASS_TARGET_0) {
    UnitType& t = unit_types[n];
    // The type is cleared first, so no value from an earlier test or table stays behind; whatever
    // is not set below is zero.
    t = UnitType{};
    std::snprintf(t.name, sizeof t.name, "%s", name);
    t.strength_max = uint8_t(strength_max);
    t.class_bits = uint8_t(class_bits);
}

// A 30 x 60 flat map, loaded, with mission units placed in slots 50 on as the set-up places them.
struct StateWorld : MapWorld {
    StateWorld() {
        file.size(W, H);
        file.entry = {uint16_t(file.cell(15, 30))};
        // The cast gives the list a single element type, which the loop needs, as an enum value
        // and plain ints cannot be mixed there.
        for (int t : {int(TYPE_A), 36, 37, 38, 40, 47, 48, 52})
            plain_type(t, ("Type " + std::to_string(t)).c_str());
        start(); // the work directory is there for the states a test writes before the load
    }
    int unit(int slot, int type, const char* name, int col, int row) {
        BattleUnit& u = battle_units[slot];
        u.type = uint16_t(type);
        std::snprintf(u.name, sizeof u.name, "%s", name);
        battle_init_unit_slot(slot, file.cell(col, row));
        u.strength = u.strength_max;
        // A slot id is the slot's index plus one, so that 0 can mean an empty slot. The cell
        // carries the same id, and the two have to agree: slot 50 has id 51 on its cell.
        u.slot_id = uint8_t(slot + 1);
        map_cells[file.cell(col, row)].ground_unit = u.slot_id;
        return slot;
    }
    // Loads the map, applies the saved state of mission "M1" and places the units.
    void restore_with(const std::vector<std::tuple<int, const char*>>& mission_units) {
        // The order is fixed: the saved state is applied to a loaded map, and the restore comes
        // last because it compares the saved units with those the mission has just placed.
        ASSERT_EQ(load(), MAP_LOAD_OK);
        map_apply_mission_state("M1");
        int slot = BATTLE_SIDE_SPLIT;
        // The units stand in row 20, two columns apart: slot 50 in column 5, slot 52 in column 9.
        for (const auto& [type, name] : mission_units)
            unit(slot, type, name, 5 + 2 * (slot - 50), 20), ++slot;
        map_restore_mission_units();
    }
};

TEST(MapState, AMapStateKeepsObjectsChangedTilesExploredCellsAndStrengthsButNotTheMarkers) {
    StateWorld w;
    MapFile& f = w.file;
    f.tiles = {"CGA1G", "MTAAB"};
    f.objects = {"OAK", "SOF0_02"};
    f.object_at(4, 10, 0x5002);
    f.object_at(5, 10, 0x9001);
    f.object_at(6, 10, 0x9001);
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    const uint16_t start = uint16_t(map_flag_objects[MAP_FLAG_START]),
                   target = uint16_t(map_flag_objects[MAP_FLAG_TARGET]);
    MapCell& special = map_cells[f.cell(4, 10)];
    // The cell is brought by hand into the state a destroyed object leaves: the variant's number
    // under the special class, with no strength.
    special.object = uint16_t(OBJECT_SPECIAL | map_special_objects[0].destroyed_object);
    special.object_strength = 0;
    const uint16_t destroyed = special.object;
    map_cells[f.cell(5, 10)].object = start; // the markers are the mission's to put
    map_cells[f.cell(6, 10)].object = target;
    MapCell& wreck = map_cells[f.cell(7, 11)];
    wreck.tile = map_bridge_tiles[0].destroyed_tile;
    // The flag decides whether the tile is saved. Without it the record would hold 0 and the next
    // visit would show the intact bridge.
    wreck.cell_flags |= CELL_TILE_CHANGED;
    map_cells[f.cell(8, 12)].marks |= CELL_EXPLORED;
    ASSERT_EQ(map_write_map_state("TESTMAP.DTA"), 0);
    std::string saved = read_state(w, "TESTMAP.MAP");
    // Each cell takes six bytes: the object word at 0, the tile from 2, the explored mark at 4 and
    // the strength at 5.
    ASSERT_EQ(saved.size(), size_t(W * H * 6));
    EXPECT_EQ(uint8_t(saved[6 * f.cell(8, 12) + 4]), 1) << "explored as 0 or 1";
    EXPECT_EQ(uint16_t(uint8_t(saved[6 * f.cell(7, 11) + 2])), +map_bridge_tiles[0].destroyed_tile);
    EXPECT_EQ(uint8_t(saved[6 * f.cell(7, 12) + 2]), 0) << "an unchanged tile is saved as 0";

    // The second load of the same map finds the state written above and applies it over the cells
    // from the map file.
    ASSERT_EQ(map_load("TESTMAP.DTA", ""), MAP_LOAD_OK);
    EXPECT_EQ(map_state_applied, 1);
    EXPECT_EQ(+map_cells[f.cell(4, 10)].object, destroyed);
    EXPECT_EQ(+map_cells[f.cell(4, 10)].object_strength, 0);
    EXPECT_EQ(+map_cells[f.cell(5, 10)].object, 0x9001) << "the start marker is not restored";
    EXPECT_EQ(+map_cells[f.cell(6, 10)].object, 0x9001) << "nor the target marker";
    EXPECT_EQ(+map_cells[f.cell(7, 11)].tile, +map_bridge_tiles[0].destroyed_tile);
    EXPECT_TRUE(map_cells[f.cell(7, 11)].cell_flags & CELL_TILE_CHANGED);
    // A cell explored on an earlier visit comes back with its own mark and not as explored in this
    // one.
    EXPECT_EQ(map_cells[f.cell(8, 12)].marks & (CELL_EXPLORED | CELL_EXPLORED_BEFORE), CELL_EXPLORED_BEFORE);
    EXPECT_FALSE(map_cells[f.cell(8, 12)].cell_flags & CELL_LOAD_EXPLORED);
}

// The right length is 1800 * 6 = 10800 bytes. The cases are one byte short, one whole record too
// long and empty, so a length that is a multiple of six is not enough to be accepted.
TEST(MapState, AMapStateThatDoesNotFitIsAFirstVisit) {
    struct Case {
        const char* what;
        size_t length;
    } cases[] = {{"truncated", size_t(W * H * 6 - 1)}, {"over-long", size_t(W * H * 6 + 6)}, {"empty", 0}};
    for (const Case& k : cases) {
        StateWorld w;
        w.file.objects = {"OAK"};
        w.file.object_at(4, 10, 0x9001);
        w.write(w.file.bytes());
        // The records are all zero and hold no object, so the 0x9001 found afterwards shows that
        // nothing of the state was applied.
        write_state("TESTMAP.MAP", std::string(k.length, char(0)));
        ASSERT_EQ(map_load("TESTMAP.DTA", ""), MAP_LOAD_OK) << k.what;
        EXPECT_EQ(map_state_applied, 0) << k.what;
        EXPECT_EQ(+map_cells[w.file.cell(4, 10)].object, 0x9001) << k.what;
        EXPECT_NE(w.game.error_log().find("first visit"), std::string::npos) << k.what;
    }
}

TEST(MapState, ASavedObjectBeyondThePicturesKeepsTheMapsOwn) {
    StateWorld w;
    w.file.objects = {"OAK"};
    w.file.object_at(4, 10, 0x9001);
    w.write(w.file.bytes());
    std::string state(size_t(W * H * 6), '\0');
    int c = w.file.cell(4, 10);
    // The low byte comes first, giving the word 0x97FF. The map has 71 pictures, one of its own
    // and 70 for markers and flags, so the number is far out of range although the class is a
    // normal one.
    state[size_t(6 * c)] = char(0xFF), state[size_t(6 * c + 1)] = char(0x97); // picture 0x7FF
    state[size_t(6 * c + 5)] = char(33);
    write_state("TESTMAP.MAP", state);
    ASSERT_EQ(map_load("TESTMAP.DTA", ""), MAP_LOAD_OK);
    EXPECT_EQ(+map_cells[c].object, 0x9001);
    EXPECT_EQ(+map_cells[c].object_strength, 33) << "the rest of the record applies";
}

// The state is from turn 5 and lists A and B, both damaged; C, D and E are absent and so count as
// destroyed. With no turn gone nothing changes, after one turn one unit returns, and after three
// all three are back and both damaged ones repaired.
TEST(MapState, ElapsedTurnsBringBackDestroyedUnitsAndRepairDamagedOnes) {
    struct Case {
        uint16_t turn_now;
        int returned, repaired;
    } cases[] = {{5, 0, 0}, {6, 1, 0}, {8, 3, 2}};
    for (const Case& k : cases) {
        StateWorld w;
        campaign_level.turn = k.turn_now;
        write_state("M1.MIS", mission_state(5, {{TYPE_A, 40, 3, "A"}, {TYPE_A, 50, 4, "B"}}, W * H));
        // Taken before the load, so that the comparison at the end covers every draw made in
        // between.
        uint32_t seed = rng_get_state();
        w.restore_with({{TYPE_A, "A"}, {TYPE_A, "B"}, {TYPE_A, "C"}, {TYPE_A, "D"}, {TYPE_A, "E"}});
        ASSERT_EQ(mission_state_restored, 1);
        EXPECT_EQ(mission_elapsed_turns, k.turn_now - 5);
        int back = 0;
        for (int s = 52; s <= 54; ++s) back += battle_units[s].slot_id ? 1 : 0;
        EXPECT_EQ(back, k.returned) << k.turn_now;
        EXPECT_EQ(battle_units[52].slot_id != 0, k.returned >= 1) << "the first listed units come back";
        // Full strength is 10, the default of plain_type, while the state saved 3 and 4.
        int full = (battle_units[50].strength == 10) + (battle_units[51].strength == 10);
        EXPECT_EQ(full, k.repaired) << k.turn_now;
        EXPECT_TRUE(battle_units[50].flags & UNIT_RESTORED);
        EXPECT_EQ(+battle_units[50].experience, 40);
        // The draws: returns with bounds k-1 .. 0, then repairs likewise.
        RngReplay rng(seed);
        // The bound falls by one with each draw: three returns draw with 2, 1 and 0. The last draw
        // has only one outcome but is still made, and leaving it out would put the generator in a
        // different state.
        for (int i = 0; i < k.returned; ++i) rng.below(uint32_t(k.returned - i - 1));
        for (int i = 0; i < k.repaired; ++i) rng.below(uint32_t(k.repaired - i - 1));
        EXPECT_EQ(rng_get_state(), rng.state) << k.turn_now;
    }
}

TEST(MapState, NamesMatchIgnoringCase) {
    StateWorld w;
    write_state("M1.MIS", mission_state(0, {{TYPE_A, 77, 6, "ford pickets"}}, W * H));
    // The mission's spelling differs from the saved one only in its capitals. Strength 6 and
    // experience 77 can only come from the saved record, since the unit is placed with strength
    // 10.
    w.restore_with({{TYPE_A, "Ford Pickets"}});
    EXPECT_EQ(+battle_units[50].slot_id, 51);
    EXPECT_EQ(+battle_units[50].strength, 6);
    EXPECT_EQ(+battle_units[50].experience, 77);
}

// The names differ, so nothing matches directly. A mission unit of type 37 or 40 gives its slot
// and cell to the saved unit of type 38; type 36 lies just outside the range and does not.
TEST(MapState, Types37To40StandForEachOther) {
    struct Case {
        int mission_type;
        bool substituted;
    } cases[] = {{40, true}, {37, true}, {36, false}};
    for (const Case& k : cases) {
        StateWorld w;
        write_state("M1.MIS", mission_state(0, {{38, 5, 7, "Relief"}}, W * H));
        w.restore_with({{k.mission_type, "Gone"}});
        const BattleUnit& u = battle_units[50];
        // Type, name and column are joined into one condition: the saved unit must have taken over
        // the slot and stand where the old one stood.
        EXPECT_EQ(u.slot_id != 0 && u.type == 38 && std::string(u.name) == "Relief" && u.col == 5,
                  k.substituted)
            << k.mission_type;
        if (k.substituted) {
            EXPECT_EQ(+map_cells[w.file.cell(5, 20)].ground_unit, 51) << "on the old unit's cell";
        }
    }
}

TEST(MapState, ElevenNewUnitsAroundAnEntryWithRoomForSevenLeaveFourOut) {
    StateWorld w;
    MapFile& f = w.file;
    f.objects = {"HUT"};
    // Every cell is filled with the hut, so that the only places left are those cleared below.
    for (int c = 0; c < W * H; ++c) f.words[size_t(c)] = 0x2001;
    // The entry cell and six cells of its first ring are free.
    int free_cells[] = {f.cell(15, 30), f.cell(14, 30), f.cell(16, 30), f.cell(15, 28),
                        f.cell(15, 32), f.cell(15, 29), f.cell(15, 31)};
    for (int c : free_cells) f.words[size_t(c)] = 0;
    std::vector<Saved> saved;
    // The mission places no units itself, so none of these names finds a match and all eleven are
    // new. They take slots 50 to 60 and need a cell near the entry.
    for (int i = 0; i < 11; ++i) saved.push_back({TYPE_A, 0, 10, "Unit " + std::to_string(i)});
    write_state("M1.MIS", mission_state(0, saved, W * H));
    w.restore_with({});
    int on = 0, out = 0;
    // The conditional picks which of the two counters is raised. A unit that found no cell has its
    // slot id set to 0.
    for (int s = 50; s < 61; ++s) (battle_units[s].slot_id ? on : out) += 1;
    EXPECT_EQ(on, 7);
    EXPECT_EQ(out, 4);
    for (int c : free_cells) EXPECT_NE(+map_cells[c].ground_unit, 0) << c;
}

TEST(MapState, NewUnitsWithoutAnEntryCellLeaveTheBattle) {
    StateWorld w;
    // With no entry cell there is nowhere to start the search, so the new unit is taken out and
    // its slot freed.
    w.file.entry.clear();
    write_state("M1.MIS", mission_state(0, {{TYPE_A, 0, 10, "X"}}, W * H));
    w.restore_with({});
    EXPECT_EQ(+battle_units[50].slot_id, 0);
}

TEST(MapState, TheFirstPlacedLeaderTypeOfAGroupPatrols) {
    StateWorld w;
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    int slots[] = {50, 51, 52, 53};
    int types[] = {TYPE_A, 52, 47, 48};
    for (int i = 0; i < 4; ++i) {
        battle_units[50 + i].type = uint16_t(types[i]);
        // The cell -1 leaves the unit off the map until the group is placed.
        battle_init_unit_slot(50 + i, -1);
        battle_units[50 + i].slot_id = uint8_t(51 + i);
    }
    // The type decides the order of placing and not the position in the list: slot 51 with type 52
    // comes before slot 50, and only one unit of the group gets the patrol.
    map_place_unit_near(w.file.cell(15, 30), slots, 4);
    EXPECT_EQ(+battle_units[51].behaviour, BEHAVIOUR_PATROL) << "type 52 is placed first";
    for (int s : {50, 52, 53}) EXPECT_EQ(+battle_units[s].behaviour, 0) << s;
}

// Each edge is tested on both sides. Columns 3 to 26 and rows 9 to 45 are allowed on this map of
// 30 by 60, so the margins differ from side to side.
TEST(MapState, UnitsArePutOnlyInsideThePlayableArea) {
    StateWorld w;
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    battle_units[50].type = TYPE_A;
    battle_init_unit_slot(50, -1);
    struct Case {
        int col, row, want;
    } cases[] = {{2, 20, 0}, {3, 20, 1}, {W - 4, 20, 1},  {W - 3, 20, 0},
                 {10, 8, 0}, {10, 9, 1}, {10, H - 15, 1}, {10, H - 14, 0}};
    for (const Case& k : cases)
        EXPECT_EQ(map_can_place_unit(w.file.cell(k.col, k.row), 50), k.want) << k.col << "," << k.row;
}

TEST(MapState, TheMissionStateLeavesOutSummonedUnitsAndKeepsSeePlaceAndEvents) {
    StateWorld w;
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    campaign_level.turn = 9;
    w.unit(50, TYPE_A, "Kept", 4, 20);
    w.unit(51, TYPE_A, "Summoned", 6, 20);
    battle_units[51].flags |= UNIT_SUMMONED;
    battle_units[50].strength = 4;
    // The reserve is added on saving: 4 and 2 are written as strength 6. The negative experience
    // checks that the sign survives.
    battle_units[50].strength_reserve = 2;
    battle_units[50].experience = -3;
    // The second flag is there to be left out, as the cell's word may hold only CELL_SEE_PLACE.
    map_cells[123].cell_flags |= CELL_SEE_PLACE | CELL_START_SQUARE;
    battle_events[0] = BattleEvent{123, 100, BATTLE_EVENT_SEE_PLACE, 1};
    battle_event_count = 1;
    ASSERT_EQ(map_write_mission_state("M1.DEF"), 0);
    // The whole file is compared with one built from the layout, so any extra or misplaced byte
    // fails. The name M1.DEF loses its ending and is saved as M1.MIS.
    EXPECT_EQ(read_state(w, "M1.MIS"),
              mission_state(9, {{TYPE_A, -3, 6, "Kept"}}, W * H, {battle_events[0]}, 123));
}

TEST(MapState, TheCampaignsMissionStateReadsTheSameOnAMapOfOddHeight) {
    StateWorld w;
    w.file.size(W, 61);
    w.file.entry = {uint16_t(w.file.cell(15, 30))};
    // The map file must exist before the mission is prepared, because the number of cell words is
    // taken from its header.
    w.write(w.file.bytes());
    Territory& t = campaign_level.territories[3];
    std::snprintf(t.map, sizeof t.map, "TESTMAP");
    std::snprintf(t.mission, sizeof t.mission, "M1");
    campaign_level.attack_flags[2] = 1;
    campaign_level.attack_flags[3] = 3;
    campaign_level.turn = 4;
    uint16_t types[] = {TYPE_A, TYPE_A, 47};
    map_prepare_new_mission(3, types, 3);
    std::string plain = read_state(w, "M1.MIS");
    // Each unit takes 6 bytes and a name such as "Type 15" with its zero, 8 bytes. With 61 rows
    // the size is 4 + 42 + 3660 + 2 = 3708. Leaving out the dropped row would make it 60 bytes
    // shorter, and the later read would not fit.
    EXPECT_EQ(plain.size(), size_t(4 + 3 * (6 + 8) + 2 * W * 61 + 2)) << "the header's height, all cells";
    campaign_level.turn = 4;
    w.restore_with({});
    ASSERT_EQ(mission_state_restored, 1);
    int on = 0;
    // The campaign gives new units the name of their type, so the name is checked against the type
    // found in the same slot.
    for (int s = 50; s < 53; ++s)
        on += battle_units[s].slot_id &&
              std::string(battle_units[s].name) == unit_types[battle_units[s].type].name;
    EXPECT_EQ(on, 3);
}

TEST(MapState, AMissionStateThatDoesNotMatchItsCountsIsAFirstVisit) {
    // The valid state the first cases are cut from. Byte 2 is the low byte of the unit count and
    // the last two bytes are the event count, so those cases change a count while the data stays
    // as it was.
    std::string good = mission_state(0, {{TYPE_A, 1, 2, "A"}}, W * H);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 1)},
        {"over-long", good + char(0)},
        {"one unit more counted", std::string(1, good[0]) + good[1] + char(2) + good.substr(3)},
        {"an event counted that is not there", good.substr(0, good.size() - 2) + char(1) + char(0)},
        {"a name without its zero in 30 bytes",
         mission_state(0, {{TYPE_A, 1, 2, std::string(30, 'n')}}, W * H)},
        {"51 units", mission_state(0, std::vector<Saved>(51, {TYPE_A, 0, 1, "U"}), W * H)},
        {"41 events",
         mission_state(0, {}, W * H,
                       std::vector<BattleEvent>(41, BattleEvent{0, 1, BATTLE_EVENT_MISSION_START, 1}))},
        {"an event on a cell outside the map",
         mission_state(0, {}, W * H, {BattleEvent{W * H, 1, BATTLE_EVENT_SEE_PLACE, 1}})},
        {"a unit type past the table", mission_state(0, {{UNIT_TYPE_COUNT, 1, 2, "A"}}, W * H)},
    };
    for (const Case& k : cases) {
        StateWorld w;
        w.write(w.file.bytes());
        write_state("M1.MIS", k.bytes);
        // A bad mission state does not disturb the load of the map; it is read only by the call
        // after it.
        ASSERT_EQ(map_load("TESTMAP.DTA", ""), MAP_LOAD_OK);
        map_apply_mission_state("M1");
        EXPECT_EQ(mission_state_restored, 0) << k.what;
        // The unit count must be 0 as well, so a state that is refused halfway leaves no units
        // behind for the restore.
        EXPECT_EQ(saved_mission_unit_count, 0) << k.what;
    }
}

TEST(MapState, AFailedWriteIsLogged) {
    StateWorld w;
    ASSERT_EQ(w.load(), MAP_LOAD_OK);
    DosFaults first_write_fails;
    first_write_fails.fail_write = 0;
    dos_faults_arm(first_write_fails);
    EXPECT_EQ(map_write_map_state("TESTMAP"), -1);
    // The fault is armed again so that the first write of the second call fails too.
    dos_faults_arm(first_write_fails);
    EXPECT_EQ(map_write_mission_state("M1"), -1);
    // Disarmed before the log is read, so no later file access meets the fault.
    dos_faults_disarm();
    EXPECT_NE(w.game.error_log().find("TESTMAP.MAP could not be written"), std::string::npos)
        << w.game.error_log();
    EXPECT_NE(w.game.error_log().find("M1.MIS could not be written"), std::string::npos);
}

// A stem may have up to eight characters: ABCDEFGH passes and ABCDEFGHI is refused, not shortened.
// Separators, a drive colon and an empty name are refused as well, so the result cannot lead out
// of the save directory.
TEST(StateFileNames, StemsUpToTheFirstDotAndOnlyPlainOnes) {
    struct Case {
        const char* name;
        const char* want; // empty: refused
    } cases[] = {{"ASHFORD.DTA", "ASHFORD.MAP"},
                 {"M02_01", "M02_01.MAP"},
                 {"ABCDEFGH.X", "ABCDEFGH.MAP"},
                 {"ABCDEFGHI", ""},
                 {"..\\EVIL", ""},
                 {"A/B", ""},
                 {"C:X", ""},
                 {"", ""}};
    for (const Case& k : cases) {
        char out[STATE_FILE_NAME_SIZE];
        EXPECT_EQ(save_state_file_name(k.name, ".MAP", out), k.want[0] != 0) << k.name;
        // A refused name must still leave an empty string in the buffer, which is not initialised
        // here.
        EXPECT_STREQ(out, k.want) << k.name;
    }
}

} // namespace
