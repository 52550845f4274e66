/*
 * Pins the byte layout of the battle, campaign and AI records, then the start values that the
 * reset and creation functions write. A layout test fills a record with telling values, copies its
 * raw bytes with bytes_of and compares them with an image that image_of builds from offsets,
 * widths and values. The later tests work on the global tables through a BattleFixture: they dirty
 * the fields first, call the function and read the fields back. The comparison of raw bytes relies
 * on a little-endian machine.
 */
#include "tests/support/battle_fixture.h"
#include "battle/units.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One field of a byte table: offset, width in bytes, value (little-endian).
struct Field {
    size_t offset;
    size_t width;
    // A negative field is given as its two's complement at the field's own width: a 16-bit -300 is
    // 65536 - 300 = 65236, or 0xFED4.
    uint64_t value;
};

// Bytes that no entry names stay 0, so a comparison also catches a value that strays into a gap.
// Values are laid down low byte first: {37, 2, 0x0102} puts 0x02 at byte 37 and 0x01 at byte 38.
// Offsets are not checked, so each entry must end within size.
std::vector<uint8_t> image_of(size_t size, std::initializer_list<Field> fields) {
    std::vector<uint8_t> bytes(size, 0);
    for (const Field& f : fields)
        for (size_t i = 0; i < f.width; ++i) bytes[f.offset + i] = static_cast<uint8_t>(f.value >> (8 * i));
    return bytes;
}

// Copies the first size bytes of the record, the whole of it by default. A smaller size leaves out
// members after the saved part; a size above sizeof(T) would read past the record.
template <typename T> std::vector<uint8_t> bytes_of(const T& record, size_t size = sizeof(T)) {
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), &record, size);
    return bytes;
}

void expect_same(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    // A failed ASSERT leaves this helper, not the calling test, which goes on to its next check.
    // It is needed before the loop, which indexes both vectors by the length of got.
    ASSERT_EQ(got.size(), want.size());
    // EXPECT lets the loop run on, so one run lists every differing offset and a shifted field can
    // be recognised by its run of bytes.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "byte " << i;
}

} // namespace

TEST(Records, BattleUnitSavedBytesLieAtTheirOffsets) {
    static BattleUnit u;
    // Clears the whole object, including bytes the test does not set. The image expects 0 there,
    // for instance at bytes 81 and 82.
    std::memset(&u, 0, sizeof u);
    std::strcpy(u.name, "Ab");
    u.slot_id = 7;
    u.army_index = 0x8000;
    u.flags = 0x1A2B3C4D;
    u.type = 0x0102;
    u.reinforcement_point = 3;
    u.facing = 14;
    u.turret_facing = 6;
    u.sight = 9;
    u.attack[0] = 11, u.attack[1] = 12, u.attack[2] = 13, u.attack[3] = 14;
    u.defence = 15;
    u.entrenchment = 16;
    u.entrench_countdown = 17;
    u.weapon_range = 18;
    u.type_byte_68 = 19;
    u.morale = 100;
    // Stored as the single byte 0xFF at offset 53.
    u.group = -1;
    u.ap_max = 21, u.ap = 22, u.ap_attack = 23, u.ap_step = 24;
    u.experience = -2;
    u.rank = 11;
    u.class_bits = 0xA5;
    u.ability = 0x0F0E;
    u.idle_turns = 0x1234;
    u.picture_state[0] = 0x31, u.picture_state[1] = 0x32;
    u.figures = 33, u.strength_max = 34, u.strength = 35, u.strength_reserve = 36;
    u.damage = -300;
    u.ap_penalty = 37, u.ai_group = 38, u.behaviour = 39, u.ai_state = 40;
    // Setting the first and the last of the four unused bytes fixes both ends of the gap at 80 to
    // 83, so the fields behind it cannot move unnoticed.
    u.unused_80[0] = 0xDE, u.unused_80[3] = 0xAD;
    u.command_level = 3;
    u.commanders[0] = 1, u.commanders[1] = 255, u.commanders[2] = 13;
    u.command_mark = 0x35;
    u.seen_by_enemy = 2;
    u.drawn_address = 0x11223344;
    u.drawn_rows = 0x5566;
    // As a 32-bit value -1280 is 0xFFFFFB00, since 1280 is 0x500.
    u.drawn_offset = -1280;
    u.picture_address = 0x01020304;
    u.cell_address = 0x0A0B0C0D;
    // The highest cell number of a map table of 15400 cells, which needs both bytes of the field.
    u.cell = 15399;
    u.col = 0x77;
    u.row = 0x88;
    u.height_line_rows = 0x99;
    u.height_line_address = 0xCAFEBABE;
    u.bg_saved = 1;
    u.status_saved = 1;
    u.status_address = 0x87654321;

    // The saved part ends with the four bytes at 122, hence 126. The size is passed by hand
    // because the comparison covers this part alone and not sizeof(BattleUnit).
    expect_same(
        bytes_of(u, 126),
        image_of(126, {{0, 1, 'A'},          {1, 1, 'b'},          {30, 1, 7},           {31, 2, 0x8000},
                       {33, 4, 0x1A2B3C4D},  {37, 2, 0x0102},      {39, 1, 3},           {40, 1, 14},
                       {41, 1, 6},           {42, 1, 9},           {43, 1, 11},          {44, 1, 12},
                       {45, 1, 13},          {46, 1, 14},          {47, 1, 15},          {48, 1, 16},
                       {49, 1, 17},          {50, 1, 18},          {51, 1, 19},          {52, 1, 100},
                       {53, 1, 0xFF},        {54, 1, 21},          {55, 1, 22},          {56, 1, 23},
                       {57, 1, 24},          {58, 4, 0xFFFFFFFE},  {62, 1, 11},          {63, 1, 0xA5},
                       {64, 2, 0x0F0E},      {66, 2, 0x1234},      {68, 1, 0x31},        {69, 1, 0x32},
                       {70, 1, 33},          {71, 1, 34},          {72, 1, 35},          {73, 1, 36},
                       {74, 2, 0xFED4},      {76, 1, 37},          {77, 1, 38},          {78, 1, 39},
                       {79, 1, 40},          {80, 1, 0xDE},        {83, 1, 0xAD},        {84, 1, 3},
                       {85, 1, 1},           {86, 1, 255},         {87, 1, 13},          {88, 1, 0x35},
                       {89, 1, 2},           {90, 4, 0x11223344},  {94, 2, 0x5566},      {96, 4, 0xFFFFFB00},
                       {100, 4, 0x01020304}, {104, 4, 0x0A0B0C0D}, {108, 2, 15399},      {110, 2, 0x77},
                       {112, 2, 0x88},       {114, 2, 0x99},       {116, 4, 0xCAFEBABE}, {120, 1, 1},
                       {121, 1, 1},          {122, 4, 0x87654321}}));
    // The flag bits: byte 33 holds bits 0-7, byte 36 bits 24-31.
    u.flags = UNIT_VISIBLE | UNIT_SPOTTED | UNIT_IN_ENEMY_SIGHT | UNIT_NO_STATUS_BOX;
    std::vector<uint8_t> all = bytes_of(u, 126);
    // Together the four flags make 0x08200480. Stored low byte first that is 80 04 20 08, one set
    // bit in each of the bytes 33 to 36.
    expect_same(std::vector<uint8_t>(all.begin() + 33, all.begin() + 37), {0x80, 0x04, 0x20, 0x08});
}

// Here the whole record is compared, so the test also fails if sizeof(MapCell) is no longer 28.
TEST(Records, MapCellBytesLieAtTheirOffsets) {
    MapCell c{};
    c.tile = 4095;
    c.object = 0x7003;
    c.view_offset = 0x00123456;
    c.ground_unit = 51;
    c.shape = 13;
    c.height = 141;
    c.object_strength = 200;
    c.seen_player = 2;
    c.seen_player_units = 3;
    c.seen_enemy = 4;
    c.marks = 0x81;
    // A signed byte: -1 appears as 0xFF at offset 16.
    c.seen_player_pending = -1;
    c.cost_class = 3;
    c.air_unit = 100;
    c.cell_flags = 0x44;
    c.target_flags = 1;
    // The first and last bytes of the mask are set, which places it at 21 to 27 and makes it the
    // end of the record.
    c.threat_mask[0] = 0x01, c.threat_mask[6] = 0x03;
    expect_same(bytes_of(c), image_of(28, {{0, 2, 4095},
                                           {2, 2, 0x7003},
                                           {4, 4, 0x00123456},
                                           {8, 1, 51},
                                           {9, 1, 13},
                                           {10, 1, 141},
                                           {11, 1, 200},
                                           {12, 1, 2},
                                           {13, 1, 3},
                                           {14, 1, 4},
                                           {15, 1, 0x81},
                                           {16, 1, 0xFF},
                                           {17, 1, 3},
                                           {18, 1, 100},
                                           {19, 1, 0x44},
                                           {20, 1, 1},
                                           {21, 1, 0x01},
                                           {27, 1, 0x03}}));
    // Bytes 19 and 20 form one word for the saved mission state.
    uint16_t word;
    // The word starts at an odd offset, so it is copied out instead of being read through a
    // pointer. Byte 19 is the low half and byte 20 the high half: 0x44 and 0x01 give 0x0144.
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&c) + 19, 2);
    EXPECT_EQ(word, 0x0144);
}

// Each record is copied at its full size, so the sizes 66, 44, 22 and 36 are fixed along with the
// offsets.
TEST(Records, CampaignRecordBytesLieAtTheirOffsets) {
    ArmyUnit a{};
    std::strcpy(a.name, "X");
    a.type = 40;
    a.experience = 1100;
    a.rank = 9;
    // The three flags combine to 0x209, which fixes their bit values as well as the place of the
    // word.
    a.flags = ARMY_NEW | ARMY_IN_WORKSHOP | ARMY_ACTIVE;
    a.job_option = 2;
    a.strength = 7, a.strength_max = 10;
    a.after_battle = 1;
    a.position = -1;
    a.upgrades[0] = 1, a.upgrades[1] = 2, a.upgrades[2] = 36;
    // A value in the reserved word shows that it lies between the fitted upgrades, ending at byte
    // 53, and the pending ones, starting at 56.
    a.reserved_54 = 0x5454;
    a.pending_upgrades[0] = 3, a.pending_upgrades[1] = 4, a.pending_upgrades[2] = 5;
    a.pending_type = 41;
    a.job_price = 500;
    expect_same(bytes_of(a), image_of(66, {{0, 1, 'X'},
                                           {30, 2, 40},
                                           {32, 4, 1100},
                                           {36, 2, 9},
                                           {38, 2, 0x209},
                                           {40, 2, 2},
                                           {42, 1, 7},
                                           {43, 1, 10},
                                           {44, 2, 1},
                                           {46, 2, 0xFFFF},
                                           {48, 2, 1},
                                           {50, 2, 2},
                                           {52, 2, 36},
                                           {54, 2, 0x5454},
                                           {56, 2, 3},
                                           {58, 2, 4},
                                           {60, 2, 5},
                                           {62, 2, 41},
                                           {64, 2, 500}}));

    Commander c{};
    std::strcpy(c.name, "Y");
    c.flags = COMMANDER_EXISTS | COMMANDER_ACTIVE;
    c.busy_turns = -1;
    c.rank = 6;
    c.experience = 12;
    c.battle_kills = 3;
    // 257 does not fit in one byte, so the slot number is shown to keep its full 16 bits.
    c.command_slot = 257;
    c.unit = 47;
    expect_same(bytes_of(c), image_of(44, {{0, 1, 'Y'},
                                           {30, 2, 5},
                                           {32, 2, 0xFFFF},
                                           {34, 2, 6},
                                           {36, 2, 12},
                                           {38, 2, 3},
                                           {40, 2, 257},
                                           {42, 2, 47}}));

    PlayerState p{};
    p.flags = PLAYER_MISSION_STARTED;
    p.rank = 8;
    // Prestige can be negative and takes four bytes, so -5 is stored as 0xFFFFFFFB.
    p.prestige = -5;
    p.research_chosen = -1;
    p.research_progress = 300;
    p.research_allocation = 20;
    // Too large for 16 bits, so a narrowed money field would lose part of it.
    p.money = 100000;
    p.research_points = 10;
    expect_same(bytes_of(p), image_of(22, {{0, 2, 1},
                                           {2, 2, 8},
                                           {4, 4, 0xFFFFFFFB},
                                           {8, 2, 0xFFFF},
                                           {10, 2, 300},
                                           {12, 2, 20},
                                           {14, 4, 100000},
                                           {18, 4, 10}}));

    OfficerOffer o{};
    o.turns_left = 3;
    o.rank = 1;
    o.price = 15;
    std::strcpy(o.name, "Z");
    expect_same(bytes_of(o), image_of(36, {{0, 2, 3}, {2, 2, 1}, {4, 2, 15}, {6, 1, 'Z'}}));
}

TEST(Records, AiRecordBytesLieAtTheirOffsets) {
    AiGroup g{};
    g.speed = 4;
    g.strongest = 0xFF;
    g.leader = 51;
    g.reference = 52;
    g.strength = 300;
    g.member_count = 5;
    g.spotted_count = 2;
    g.state_flags = 0x08;
    g.flags = 0x01;
    // The image expects 11 at byte 12, so renumbering this order would fail the test: the number
    // itself is part of the record.
    g.order = AI_ORDER_MOVE_ATTACK;
    g.target = 1234;
    g.target2 = 7;
    expect_same(bytes_of(g), image_of(18, {{0, 1, 4},
                                           {1, 1, 0xFF},
                                           {2, 1, 51},
                                           {3, 1, 52},
                                           {4, 2, 300},
                                           {6, 2, 5},
                                           {8, 2, 2},
                                           {10, 1, 8},
                                           {11, 1, 1},
                                           {12, 2, 11},
                                           {14, 2, 1234},
                                           {16, 2, 7}}));
    AiSeenUnit s{};
    s.cell = 15000;
    s.turns_left = 10;
    expect_same(bytes_of(s), image_of(4, {{0, 2, 15000}, {2, 2, 10}}));
}

// Fields are dirtied before each reset; without that, a check for 0 could pass on tables that were
// empty anyway.
TEST(Records, NewCampaignAndBattleStartValues) {
    BattleFixture f;
    // This is input to the reset and not something it should clear: a new campaign starts at rank
    // 2, and its prestige is taken from the 250 that this rank needs.
    rank_records[2].prestige_needed = 250;
    army_units[5].flags = ARMY_ACTIVE;
    army_units[5].position = 3;
    commanders[1].flags = COMMANDER_EXISTS;
    officer_offers[0].turns_left = 4;
    offer_cooldown = 3;
    officer_name_index = 8;
    unit_type_availability[7] = 3;
    campaign_statistics[13] = 9;
    campaign_reset_records();
    for (const ArmyUnit& a : army_units) {
        // The unary plus makes a plain value of the field. EXPECT_EQ takes its arguments by
        // reference, which does not work for packed fields, and a byte would be printed as a
        // character.
        EXPECT_EQ(+a.flags, 0);
        EXPECT_EQ(+a.type, 0);
        EXPECT_EQ(+a.position, -1);
    }
    for (const Commander& c : commanders) {
        EXPECT_EQ(+c.flags, 0);
        // Links to a command slot or a unit are reset to -1 and not to 0, because 0 is a usable
        // index.
        EXPECT_EQ(+c.command_slot, -1);
        EXPECT_EQ(+c.unit, -1);
    }
    EXPECT_EQ(+officer_offers[0].turns_left, 0);
    EXPECT_EQ(offer_cooldown, 0);
    EXPECT_EQ(officer_name_index, 0);
    EXPECT_EQ(unit_type_availability[7], 0);
    EXPECT_EQ(campaign_statistics[13], 0);
    // The new player has rank 2, prestige 250, no research chosen (-1), money 100 and 10 research
    // points. The unlisted fields, flags, research progress and allocation, must be 0.
    expect_same(bytes_of(player_state),
                image_of(22, {{2, 2, 2}, {4, 4, 250}, {8, 2, 0xFFFF}, {14, 4, 100}, {18, 4, 10}}));

    // Both the counts and the entries must be cleared, so that no old order or sighting is left
    // behind when a count grows again.
    ai_enemy_group_count = 3;
    ai_player_group_count = 2;
    ai_enemy_groups[1].order = AI_ORDER_WAIT_CONTACT;
    ai_seen_units[4] = {77, 10};
    ai_clear_records();
    EXPECT_EQ(ai_enemy_group_count, 0u);
    EXPECT_EQ(ai_player_group_count, 0u);
    EXPECT_EQ(+ai_enemy_groups[1].order, 0);
    EXPECT_EQ(+ai_seen_units[4].turns_left, 0);
}

// Values the type supplies must reach the slot, fixed start values must be set, and the remaining
// fields must keep what they held.
TEST(Records, SlotFilledFromItsType) {
    BattleFixture f;
    UnitType& t = f.type(9);
    t.class_bits = CLASS_TURRET | CLASS_TARGET_1;
    t.ability = 7;
    t.type_byte_68 = 0x44;
    // Changing one attack value and leaving its neighbour alone shows that the values are taken
    // index by index: attack[2] becomes 3 while attack[3] is 5.
    t.attack[2] = 3;
    // The first and last slot of each side: 0 to 49 are the player's, 50 to 99 the other side's.
    for (int slot : {0, 49, 50, 99}) {
        SCOPED_TRACE(slot);
        BattleUnit& u = battle_units[slot];
        // With 0xCC in every saved byte, a field the call writes can be told from one it leaves
        // alone. The type is set after the fill and before the call, since the call looks up the
        // unit type through it.
        std::memset(&u, 0xCC, BATTLE_UNIT_SAVED_BYTES);
        u.type = 9;
        battle_init_unit_slot(slot, BattleFixture::cell(3, 11));
        // Flags are replaced, not merged with the old bits, and differ by side: slot 49 gets 0x80
        // and slot 50 gets 0.
        EXPECT_EQ(+u.flags, slot < 50 ? 0x80u : 0u);
        EXPECT_EQ(+u.army_index, ARMY_INDEX_NONE);
        EXPECT_EQ(+u.group, -1);
        EXPECT_EQ(+u.morale, 100);
        EXPECT_EQ(+u.ap, 12);
        EXPECT_EQ(+u.ap_max, 12);
        EXPECT_EQ(+u.ap_attack, 4);
        EXPECT_EQ(+u.ap_step, 2);
        EXPECT_EQ(+u.class_bits, CLASS_TURRET | CLASS_TARGET_1);
        EXPECT_EQ(+u.ability, 7);
        EXPECT_EQ(+u.type_byte_68, 0x44);
        EXPECT_EQ(+u.attack[2], 3);
        EXPECT_EQ(+u.attack[3], 5);
        EXPECT_EQ(+u.entrench_countdown, 2);
        // 255 marks an empty commander place; 0 would not do, as it is a commander's index.
        EXPECT_EQ(+u.commanders[0], 255);
        EXPECT_EQ(+u.commanders[2], 255);
        EXPECT_EQ(+u.command_level, 0);
        EXPECT_EQ(+u.damage, 0);
        EXPECT_EQ(+u.drawn_offset, 0);
        EXPECT_EQ(+u.row, 11);
        EXPECT_EQ(+u.col, 3);
        EXPECT_EQ(+u.cell, BattleFixture::cell(3, 11));
        // Left alone: name, slot id, facings, experience, rank, strength, behaviour, unused bytes.
        EXPECT_EQ(static_cast<uint8_t>(u.name[0]), 0xCC);
        EXPECT_EQ(+u.slot_id, 0xCC);
        EXPECT_EQ(+u.facing, 0xCC);
        EXPECT_EQ(+u.experience, static_cast<int32_t>(0xCCCCCCCC));
        EXPECT_EQ(+u.rank, 0xCC);
        EXPECT_EQ(+u.strength, 0xCC);
        EXPECT_EQ(+u.behaviour, 0xCC);
        EXPECT_EQ(+u.unused_80[1], 0xCC);
    }

    // Cell -1 keeps the previous position, and the view address of the cell is taken.
    f.at(4, 12).view_offset = 0x4000;
    // Slot 0 now stands at (4, 12), which gives the call with -1 below a known position to keep.
    battle_init_unit_slot(0, BattleFixture::cell(4, 12));
    EXPECT_EQ(+battle_units[0].cell_address, 0x4000u);
    battle_init_unit_slot(0, -1);
    EXPECT_EQ(+battle_units[0].cell, BattleFixture::cell(4, 12));
    EXPECT_EQ(+battle_units[0].col, 4);
    EXPECT_EQ(+battle_units[0].row, 12);
    EXPECT_EQ(+battle_units[0].cell_address, 0x4000u);
}

TEST(Records, UnitFromArmyRecord) {
    // The calls below look up army record 7, its unit type 12 and its command assignment, so all
    // three are set up first.
    BattleFixture f;
    f.type(12);
    ArmyUnit& a = f.army(7, 12, 4);
    a.experience = 214;
    a.rank = 0x0102; // only the low byte counts, and the derived rank replaces it
    a.strength = 6;
    command_assignments[0] = {3, 1, 1, {0, 255, 255}};
    // The first number is the army index to match. The entry for army 7 comes second, so taking
    // the first entry without a search would give level 1 instead of 3.
    command_assignments[1] = {7, 3, 0x15, {2, 5, 9}};
    command_assignment_count = 2;
    // Row 2 belongs to the rank that experience 214 leads to, so its 1 is part of the attack of 11
    // expected below.
    level_bonuses[2].attack = 1;

    battle_create_unit_from_army(60, 7, 0);
    BattleUnit& u = battle_units[60];
    // The id is 0 although the unit sits in slot 60, so the two must not be taken for the same
    // number.
    EXPECT_EQ(+u.slot_id, 0);
    EXPECT_EQ(+u.army_index, 7);
    EXPECT_STREQ(u.name, "Army 7");
    EXPECT_EQ(+u.strength, 6);
    EXPECT_EQ(+u.rank, 2);          // derived from experience 214 during the call
    EXPECT_EQ(+u.attack[0], 11);    // with its rank's bonus
    EXPECT_EQ(+u.command_level, 0); // no assignment asked for
    EXPECT_EQ(+u.command_mark, 0);
    EXPECT_EQ(+u.commanders[0], 255);

    // The same slot is filled again, now with the last argument 1, which brings in level, mark and
    // commanders from the matching assignment.
    battle_create_unit_from_army(60, 7, 1);
    EXPECT_EQ(+u.command_level, 3);
    EXPECT_EQ(+u.command_mark, 0x15);
    EXPECT_EQ(+u.commanders[0], 2);
    EXPECT_EQ(+u.commanders[1], 5);
    EXPECT_EQ(+u.commanders[2], 9);

    // A count beyond the table (a damaged save) is not followed past it.
    command_assignment_count = 1000;
    // Army 8 has no assignment, so the search finds no match to stop at and has to run to its
    // limit. Army 7 would end it at the second entry and prove nothing about the count.
    battle_create_unit_from_army(61, 8, 1);
    EXPECT_EQ(+battle_units[61].command_level, 0);
}
