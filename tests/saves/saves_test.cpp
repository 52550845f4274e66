/*
 * Drives the save code through campaign and battle states, slots and the work directory, checking
 * the bytes on disk and the state read back. Files are unpacked by a decoder of the test's own, so
 * the offsets do not rest on the game's codec. Damage tests alter a good state and expect the
 * globals to stay unchanged. Interruption tests count the DOS calls of a complete operation,
 * repeat it with a fault at one call after another and then run the start-up recovery. Game state
 * lives in globals, so SaveWorld resets part of it and tests overwrite fields before reading them
 * back.
 */
#include "gamedata/saves/saves.h"
#include "gamedata/saves/state_layout.h"

#include "gamedata/scripts/scripts.h"
#include "host/dos_faults.h"
#include "platform/lzw.h"
#include "tests/support/script_fixture.h"
#include "battle/state/view_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using tvtest::ScriptWorld;

namespace {

// An LZW block reader written from the format's description, independent of the
// game's codec: A, W0, the value list, then MSB-first codes; A resets, twice ends.
std::vector<uint8_t> independent_unpack(const std::string& file) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(file.data());
    size_t size = file.size();
    std::vector<uint8_t> out;
    if (size < 3) return out;
    // A is stored low byte first and does three jobs: it is the number of literal values, the code
    // that resets the table, and the number just below the first table entry.
    uint32_t a = s[0] | s[1] << 8;
    int w0 = s[2];
    std::vector<uint8_t> literal(256);
    size_t pos = 3;
    // With A at 256 or more no value list is stored and a literal code stands for itself. Below
    // 256 the list that follows the header maps codes 0 to A - 1 to their bytes.
    for (uint32_t i = 0; i < 256; ++i) literal[i] = static_cast<uint8_t>(i);
    if (a < 256)
        for (uint32_t i = 0; i < a; ++i) literal[i] = s[pos++];
    uint64_t bitpos = pos * 8;
    // Collects a code bit by bit from the top bit of each byte, so a code may span bytes. Bits
    // past the end of the file read as 0.
    auto code = [&](int width) {
        uint32_t c = 0;
        for (int i = 0; i < width; ++i, ++bitpos) {
            size_t byte = bitpos / 8;
            int bit = byte < size ? (s[byte] >> (7 - bitpos % 8)) & 1 : 0;
            c = c << 1 | static_cast<uint32_t>(bit);
        }
        return c;
    };
    // An entry is a stretch of the output already produced, not a copy of its bytes. The table has
    // 4096 places, so the data has to reset before they are used up.
    struct Entry {
        size_t start, length;
    };
    std::vector<Entry> dict(4096);
    uint32_t next = a + 1;
    int width = w0;
    for (;;) {
        uint32_t c = code(width);
        // The code after a reset is read at the starting width again. If it is A once more the
        // block ends there, and the check bytes that follow in the file are not looked at. Old
        // entries need no clearing, since numbering restarts at A + 1 and overwrites them.
        if (c == a) {
            next = a + 1;
            width = w0;
            c = code(width);
            if (c == a) return out;
        }
        size_t length = c < a ? 1 : dict[c].length;
        size_t start = c < a ? 0 : dict[c].start;
        // Recorded before the current string is written: the entry starts where that string will
        // start and is one byte longer, the extra byte being the first of the next string. The
        // code that follows may already name this entry.
        dict[next++] = {out.size(), length + 1};
        // The width grows as soon as the next free number no longer fits. At 9 bits that is when
        // next reaches 512, so entry 511 is the last one made at that width.
        if (next == (1u << width)) ++width;
        // The copy must go byte by byte, because an entry can reach into the bytes being written.
        // With A = 256, the codes 65 and 257 give "A", then entry 257 with start 0 and length 2:
        // its second byte is the one just written, and the output is "AAA".
        if (c < a)
            out.push_back(literal[c]);
        else
            for (size_t i = 0; i < length; ++i) out.push_back(out[start + i]);
    }
}

// Copies the value out because fields of the packed states can stand at odd offsets, such as the
// turn at 18485. The caller must keep offset plus size inside the vector; the value is read in the
// byte order of the machine.
template <typename T> T at(const std::vector<uint8_t>& v, size_t offset) {
    T x;
    std::memcpy(&x, v.data() + offset, sizeof x);
    return x;
}

// Base for the tests below: it clears globals that an earlier test may have filled, supplies the
// data for level 2 and notes which unit slots ask for a picture.
struct SaveWorld : ScriptWorld {
    std::vector<int> pictures;
    SaveWorld() {
        std::memset(mission_objectives, 0, sizeof mission_objectives);
        std::memset(battle_events, 0, sizeof battle_events);
        mission_objective_count = 0;
        battle_event_count = 0;
        research_count = 0;
        upgrade_count = 0;
        difficulty = 1;
        // The hook is set from a lambda without captures, so the object is reached through a
        // static pointer. It refers to the world made last, which is why a test keeps one world
        // alive at a time.
        static SaveWorld* self;
        self = this;
        battle_view.unitgfx_load = [](int32_t slot, int32_t) -> int32_t {
            self->pictures.push_back(slot);
            return 0;
        };
        // A state's level must be one the data holds.
        campaign_level.level = 2;
        common["LEVEL_02.DEF"] = "LevelInit {\n}\n";
        start();
    }
    // Also runs when an ASSERT leaves a test early, so that faults still armed do not reach the
    // next test.
    ~SaveWorld() { dos_faults_disarm(); }
    std::string file(const std::string& rel) const { return dir.read(rel); }
    std::vector<std::string> files(const std::string& rel) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.file(rel)))
            names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order; sorting lets the tests compare with a
        // written-out list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(CampaignState, BlocksStandAtTheirOffsets) {
    SaveWorld w;
    // The fields get values that differ from one another, so a block written at the wrong place
    // cannot pass by showing a neighbour's number.
    research_count = 123;
    research_items[0].price = 0x1111;
    upgrade_count = 7;
    upgrades[0].price = 0x2222;
    unit_type_availability[0] = 0x3333;
    std::strcpy(army_units[0].name, "First");
    std::strcpy(commanders[0].name, "Officer");
    campaign_level.level = 2;
    campaign_level.turn = 0x4444;
    level_events[0].countdown = 0x55555;
    player_state.money = 0x66666;
    campaign_statistics[0] = 0x77777;
    officer_offers[0].price = 0x0888;
    officer_name_index = 0x999;
    offer_cooldown = 0xAAA;
    difficulty = 2;
    ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
    std::vector<uint8_t> v = independent_unpack(w.file("SAVE/WORKDIR/BIG_MAP.SAV"));
    // The last block, the difficulty, starts at 21161 and has 4 bytes, which makes 21165.
    ASSERT_EQ(v.size(), 21165u);
    EXPECT_EQ(at<int32_t>(v, 0), 123);
    // 4 is where the research block starts, after its count, and 13 is the place of the price
    // inside a record. The upgrade price below is found the same way, as 9408 + 46.
    EXPECT_EQ(at<uint16_t>(v, 4 + 13), 0x1111);
    EXPECT_EQ(at<int32_t>(v, 9404), 7);
    EXPECT_EQ(at<uint16_t>(v, 9408 + 46), 0x2222);
    EXPECT_EQ(at<uint16_t>(v, 14520), 0x3333);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&v[14700])), "First");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&v[17868])), "Officer");
    EXPECT_EQ(v[18484], 2);
    EXPECT_EQ(at<uint16_t>(v, 18485), 0x4444);
    EXPECT_EQ(at<int32_t>(v, 20395), 0x55555);
    EXPECT_EQ(at<int32_t>(v, 20715 + 14), 0x66666);
    EXPECT_EQ(at<int32_t>(v, 20737), 0x77777);
    EXPECT_EQ(at<uint16_t>(v, 20793 + 4), 0x0888);
    EXPECT_EQ(at<int32_t>(v, 21153), 0x999);
    EXPECT_EQ(at<int32_t>(v, 21157), 0xAAA);
    EXPECT_EQ(at<int32_t>(v, 21161), 2);

    // Changed in memory before the read, so that the values checked afterwards can only have come
    // from the file.
    research_count = 0;
    std::memset(army_units, 0, sizeof army_units);
    difficulty = 0;
    ASSERT_EQ(save_read_campaign("BIG_MAP.SAV"), 1);
    EXPECT_EQ(research_count, 123);
    EXPECT_STREQ(army_units[0].name, "First");
    EXPECT_EQ(difficulty, 2);
    EXPECT_EQ(save_read_campaign("NOPE.SAV"), 0);
}

// A battle with 3 events, 2 objectives and units in slots 0 and 60.
void fill_battle(ScriptWorld& w) {
    w.map(20, 20);
    // A slot id is the slot's index plus 1. Slot 60 therefore has id 61, and cell 55 names its
    // ground unit by that id while the unit names the cell, so the two records agree.
    battle_units[0].slot_id = 1;
    battle_units[0].type = 3;
    battle_units[0].army_index = 0;
    battle_units[0].commanders[0] = battle_units[0].commanders[1] = battle_units[0].commanders[2] =
        COMMANDER_NONE;
    // The two flags and the row count are set so that the read-back test can show them cleared.
    battle_units[0].bg_saved = 1;
    battle_units[0].status_saved = 1;
    battle_units[0].height_line_rows = 9;
    battle_units[60].slot_id = 61;
    battle_units[60].type = 4;
    battle_units[60].cell = 55;
    battle_units[60].army_index = ARMY_INDEX_NONE;
    battle_units[60].commanders[0] = battle_units[60].commanders[1] = battle_units[60].commanders[2] =
        COMMANDER_NONE;
    battle_units[60].background_save[0] = 0x5A; // view memory: not saved
    map_cells[55].ground_unit = 61;
    battle_event_count = 3;
    // The first fields are 10, 11 and 12, which lets the layout test tell the second event from
    // its neighbours.
    for (int i = 0; i < 3; ++i)
        battle_events[i] = {10 + i, 50, BATTLE_EVENT_SEE_PLACE, static_cast<int16_t>(i)};
    mission_objective_count = 2;
    mission_objectives[0] = {OBJECTIVE_DESTROY_ALL_UNITS, 0, 0, "All"};
    mission_objectives[1] = {OBJECTIVE_DESTROY_UNIT, 60, 1, "The tank"};
    battle_turn = 6;
    battle_saves_left = 2;
    ai_enemy_group_count = 3;
    campaign_level.level = 2;
    battle_stats.officers_lost = 0x1234;
    battle_tutorial_active = 1;
    battle_tutorial_step = 4;
    battle_tutorial_pending = 1;
    std::strcpy(battle_tutorial_file, "TUT01.DEF");
}

TEST(BattleState, LayoutAndReadBack) {
    SaveWorld w;
    fill_battle(w);
    ASSERT_EQ(save_write_battle("MAP.CNT", 60, 3, 8), 0);
    std::vector<uint8_t> v = independent_unpack(w.file("SAVE/WORKDIR/MAP.CNT"));
    // The fixed part is 452707 bytes; 3 events of 10 bytes and 2 objectives of 89 bytes add 30 and
    // 178.
    ASSERT_EQ(v.size(), 452707u + 30 + 178);
    // Units start at 3964 with 120 bytes each and the type stands at 37, so unit 60's type is at
    // 3964 + 7200 + 37 = 11201. Cells are found likewise with 28 bytes each.
    EXPECT_EQ(at<uint16_t>(v, 3964 + 60 * 120 + 37), 4); // unit 60's type
    EXPECT_EQ(v[15964 + 55 * 28 + 8], 61);               // the cell's ground unit
    EXPECT_EQ(at<uint16_t>(v, 447164), 3);
    EXPECT_EQ(at<int32_t>(v, 447166 + 10), 11);
    EXPECT_EQ(at<uint16_t>(v, 447196), 2);
    EXPECT_EQ(at<int32_t>(v, 447198 + 89 + 4), 60);
    // From here the offsets depend on the counts. After the 178 bytes of objectives come three
    // 4-byte numbers, then 900 and 200 bytes of other blocks, and then the selected unit with the
    // view position.
    size_t turn = 447198 + 178;
    EXPECT_EQ(at<uint32_t>(v, turn), 6u);
    EXPECT_EQ(at<uint32_t>(v, turn + 4), 2u);
    EXPECT_EQ(at<uint32_t>(v, turn + 8), 3u);
    size_t writer = turn + 12 + 900 + 200;
    EXPECT_EQ(at<int32_t>(v, writer), 60);
    EXPECT_EQ(at<int32_t>(v, writer + 8), 8);
    EXPECT_EQ(v[writer + 12], 2); // the level record
    EXPECT_EQ(at<uint32_t>(v, writer + 12 + 1911 + 24), 0x1234u);
    // Counted from the end, because the tutorial block closes the state: three 4-byte numbers,
    // then the file name, 28 bytes together.
    size_t tutorial = v.size() - 28;
    EXPECT_EQ(at<uint32_t>(v, tutorial + 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&v[tutorial + 12])), "TUT01.DEF");

    std::memset(battle_units, 0, sizeof battle_units);
    std::memset(map_cells, 0, sizeof map_cells);
    battle_event_count = 0;
    mission_objective_count = 0;
    // Set again after the wipe, so the zeros expected below must come from the reader and not from
    // the memset.
    battle_units[0].bg_saved = 1;
    battle_units[0].status_saved = 1;
    // -5 differs from the stored 60, 3 and 8, so an output that was not filled in would show.
    int32_t sel = -5, col = -5, row = -5;
    ASSERT_EQ(save_read_battle("MAP.CNT", &sel, &col, &row), 1);
    EXPECT_EQ(sel, 60);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 8);
    // The unary plus passes a copy as an int. gtest takes its arguments by reference, which a
    // packed field does not allow, and a byte would be printed as a character.
    EXPECT_EQ(+battle_units[60].type, 4);
    EXPECT_EQ(+battle_units[60].background_save[0], 0);
    EXPECT_EQ(+map_cells[55].ground_unit, 61);
    EXPECT_EQ(battle_event_count, 3);
    EXPECT_EQ(mission_objective_count, 2);
    EXPECT_STREQ(mission_objectives[1].text, "The tank");
    // Written as 1 and read back as 0: the pending mark does not outlast a save, whereas the
    // tutorial step does.
    EXPECT_EQ(battle_tutorial_pending, 0u);
    EXPECT_EQ(battle_tutorial_step, 4u);
    for (const BattleUnit& u : battle_units) {
        EXPECT_EQ(+u.bg_saved, 0);
        EXPECT_EQ(+u.status_saved, 0);
        EXPECT_EQ(+u.height_line_rows, 0);
    }
    // Pictures are asked for once per occupied slot, in slot order, and not for the empty slots
    // between 0 and 60.
    EXPECT_EQ(w.pictures, (std::vector<int>{0, 60}));
    EXPECT_EQ(save_read_battle("NOPE.CNT", &sel, &col, &row), 0);
}

TEST(StateLayouts, BlocksStandWhereTheFormatsPutThem) {
    // A battle state of 3 events and 2 objectives, as the writer lays it out above.
    const BattleLayout b = battle_state_layout(3, 2);
    const uint32_t turn = 447198 + 178, writer = turn + 12 + 900 + 200;
    const struct {
        BattleBlockId block;
        uint32_t at;
    } battle[] = {
        {BB_AVAILABILITY, 0},
        {BB_ARMY, 180},
        {BB_COMMANDERS, 3348},
        {BB_UNITS, 3964},
        {BB_CELLS, 15964},
        {BB_EVENT_COUNT, 447164},
        {BB_EVENTS, 447166},
        {BB_OBJECTIVE_COUNT, 447196},
        {BB_OBJECTIVES, 447198},
        {BB_TURN, turn},
        {BB_AI_GROUP_COUNT, turn + 8},
        {BB_SELECTED_UNIT, writer},
        {BB_VIEW_ROW, writer + 8},
        {BB_LEVEL, writer + 12},
        {BB_STATISTICS, writer + 12 + 1911},
        {BB_TUTORIAL_ACTIVE, 452707 + 208 - 28},
    };
    for (const auto& c : battle) EXPECT_EQ(b.at[c.block], c.at) << battle_state_blocks[c.block].name;
    // The entry past the last block holds the total size. Events and objectives are the two blocks
    // of varying length, so with neither the total is BATTLE_STATE_FIXED_SIZE.
    EXPECT_EQ(b.at[BATTLE_BLOCK_COUNT], 452707u + 30 + 178);
    EXPECT_EQ(b.records[BB_EVENTS], 3u);
    EXPECT_EQ(b.records[BB_OBJECTIVES], 2u);
    EXPECT_EQ(battle_state_layout(0, 0).at[BATTLE_BLOCK_COUNT], BATTLE_STATE_FIXED_SIZE);

    const CampaignLayout c = campaign_state_layout();
    const struct {
        CampaignBlockId block;
        uint32_t at;
    } campaign[] = {
        {CB_RESEARCH_COUNT, 0},   {CB_RESEARCH, 4},           {CB_UPGRADE_COUNT, 9404}, {CB_UPGRADES, 9408},
        {CB_AVAILABILITY, 14520}, {CB_ARMY, 14700},           {CB_COMMANDERS, 17868},   {CB_LEVEL, 18484},
        {CB_LEVEL_EVENTS, 20395}, {CB_PLAYER, 20715},         {CB_STATISTICS, 20737},   {CB_OFFERS, 20793},
        {CB_NAME_INDEX, 21153},   {CB_OFFER_COOLDOWN, 21157}, {CB_DIFFICULTY, 21161},
    };
    for (const auto& k : campaign) EXPECT_EQ(c.at[k.block], k.at) << campaign_state_blocks[k.block].name;
    EXPECT_EQ(c.at[CAMPAIGN_BLOCK_COUNT], CAMPAIGN_STATE_SIZE);
}

TEST(BattleState, PacksPastTheScratchAreaAndReadsBack) {
    SaveWorld w;
    // A fixed seed gives the same noise in each run. Noise hardly packs, so the file stays above
    // 394000 bytes, and the top byte is taken because the low bits of such a generator repeat
    // quickly.
    uint32_t x = 1;
    uint8_t* cells = reinterpret_cast<uint8_t*>(map_cells);
    for (size_t i = 0; i < sizeof map_cells; ++i) {
        x = x * 1103515245u + 12345u;
        cells[i] = static_cast<uint8_t>(x >> 24);
    }
    ASSERT_EQ(save_write_battle("MISSION.SAV", -1, 0, 0), 0);
    EXPECT_GT(w.file("SAVE/WORKDIR/MISSION.SAV").size(), 394000u);
    static uint8_t back[SAVE_UNPACKED_CAPACITY];
    // Read with save_read_file, which unpacks without judging the content; random cells would name
    // units that do not exist. The counts are 0, so the size is that of the fixed part.
    ASSERT_EQ(save_read_file("MISSION.SAV", back, sizeof back),
              static_cast<int32_t>(BATTLE_STATE_FIXED_SIZE));
    EXPECT_EQ(std::memcmp(back + 15964, map_cells, sizeof map_cells), 0);
}

TEST(SaveFiles, DamagedStateFilesAreRefusedAndChangeNothing) {
    SaveWorld w;
    difficulty = 2;
    ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
    const std::string good = w.file("SAVE/WORKDIR/BIG_MAP.SAV");
    static uint8_t state[SAVE_UNPACKED_CAPACITY];
    ASSERT_EQ(save_read_file("BIG_MAP.SAV", state, sizeof state), 21165);
    // One byte more than a state, the extra one being 0. The long and the short state are written
    // by the save code itself, so their packing and check are in order and only the length is
    // wrong.
    static uint8_t longer[21166];
    std::memcpy(longer, state, 21165);
    ASSERT_EQ(save_write_file("LONG.SAV", longer, sizeof longer), 0);
    const std::string over_long = w.file("SAVE/WORKDIR/LONG.SAV");
    ASSERT_EQ(save_write_file("SHORT.SAV", state, 21164), 0);
    const std::string short_state = w.file("SAVE/WORKDIR/SHORT.SAV");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"truncated file", good.substr(0, good.size() / 2)},
        {"truncated without its check", good.substr(0, good.size() - 12)},
        {"over-long state", over_long},
        {"short state", short_state},
        {"empty file", ""},
    };
    // Bits 40, 800 and 4000 lie in bytes 5, 100 and 500 and are left out if the file is shorter.
    // The last two are counted from the end: one falls 13 bytes before it, in the packed block,
    // the other in the last byte but one, inside the 8-byte check.
    for (size_t bit : {size_t{40}, size_t{800}, size_t{4000}, good.size() * 8 - 100, good.size() * 8 - 9})
        if (bit / 8 < good.size()) {
            std::string flipped = good;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
            cases.push_back({"bit flip", flipped});
        }
    for (const Case& c : cases) {
        w.dir.write("SAVE/WORKDIR/BIG_MAP.SAV", c.bytes);
        // The good file holds difficulty 2. With 1 and a pattern of 0x11 bytes in memory, a
        // refused read that had already copied a block would show.
        difficulty = 1;
        std::memset(army_units, 0x11, sizeof army_units);
        EXPECT_EQ(save_read_campaign("BIG_MAP.SAV"), 0) << c.what;
        EXPECT_EQ(difficulty, 1) << c.what;
        EXPECT_EQ(+army_units[5].flags, 0x1111) << c.what;
    }
}

TEST(SaveFiles, NamesReadFromAStateEndInsideTheirFields) {
    SaveWorld w;
    fill_battle(w);
    // The last territory is used because a name that ran on there would leave the whole territory
    // table.
    Territory& last = campaign_level.territories[TERRITORY_COUNT - 1];
    std::memset(last.map, 'A', sizeof last.map); // no zero byte: read as a string it runs on
    std::memset(campaign_level.music, 'B', sizeof campaign_level.music);
    std::memset(army_units[3].name, 'C', sizeof army_units[3].name);
    std::memset(commanders[2].name, 'D', sizeof commanders[2].name);
    std::memset(mission_objectives[1].text, 'E', sizeof mission_objectives[1].text);
    std::memset(battle_units[60].name, 'F', sizeof battle_units[60].name);
    ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
    ASSERT_EQ(save_write_battle("MAP.CNT", 0, 0, 0), 0);
    // The search is limited to the field, so a zero byte that happens to follow it does not count.
    auto ended = [](const char* s, size_t n) { return std::memchr(s, 0, n) != nullptr; };
    ASSERT_EQ(save_read_campaign("BIG_MAP.SAV"), 1);
    EXPECT_TRUE(ended(last.map, sizeof last.map));
    EXPECT_TRUE(ended(campaign_level.music, sizeof campaign_level.music));
    EXPECT_TRUE(ended(army_units[3].name, sizeof army_units[3].name));
    EXPECT_TRUE(ended(commanders[2].name, sizeof commanders[2].name));
    // The level record is part of both states. The campaign read has just ended this name, so it
    // is filled again before the battle reader has to do the same; the battle file was written
    // while the names still had no end.
    std::memset(last.map, 'A', sizeof last.map);
    int32_t sel, col, row;
    ASSERT_EQ(save_read_battle("MAP.CNT", &sel, &col, &row), 1);
    EXPECT_TRUE(ended(last.map, sizeof last.map));
    EXPECT_TRUE(ended(mission_objectives[1].text, sizeof mission_objectives[1].text));
    EXPECT_TRUE(ended(battle_units[60].name, sizeof battle_units[60].name));
    EXPECT_TRUE(ended(army_units[3].name, sizeof army_units[3].name));
}

TEST(SaveFiles, BattleStatesWithBadCountsOrIndexesAreRefused) {
    SaveWorld w;
    fill_battle(w);
    ASSERT_EQ(save_write_battle("MAP.CNT", 0, 0, 0), 0);
    static uint8_t state[SAVE_UNPACKED_CAPACITY];
    int32_t n = save_read_file("MAP.CNT", state, sizeof state);
    ASSERT_EQ(n, static_cast<int32_t>(452707 + 30 + 178));
    // The unaltered state must pass the checks first, otherwise the refusals below would prove
    // nothing.
    for (int k = 0; k < BATTLE_CHECK_COUNT; ++k)
        EXPECT_TRUE(save_check_battle_part(state, n, static_cast<BattleStateCheck>(k))) << "check " << k;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        BattleStateCheck refused_by;
    };
    std::vector<Case> cases;
    {
        // 41 events, each a copy of a valid one: refused for the count alone.
        std::vector<uint8_t> b(state, state + 447166);
        uint16_t count = 41;
        std::memcpy(&b[447164], &count, 2);
        // Repeats the three valid events in turn, then adds what followed them in the original.
        // Length and count agree, at 41 * 10 bytes, so the count above 40 is the only fault.
        for (int e = 0; e < 41; ++e)
            b.insert(b.end(), state + 447166 + 10 * (e % 3), state + 447166 + 10 * (e % 3 + 1));
        b.insert(b.end(), state + 447166 + 30, state + n);
        cases.push_back({"event count past 40", b, BATTLE_CHECK_LENGTH});
    }
    {
        std::vector<uint8_t> b(state, state + n);
        uint16_t count = 11;
        std::memcpy(&b[447196], &count, 2);
        // 2 objectives are there and 9 more of 89 zero bytes bring the state to the length that a
        // count of 11 asks for. A mismatch in length therefore cannot be the reason for the
        // refusal.
        b.resize(b.size() + 9 * 89, 0);
        cases.push_back({"objective count past 10", b, BATTLE_CHECK_LENGTH});
    }
    {
        std::vector<uint8_t> b(state, state + n);
        b[3964 + 60 * 120 + 37] = 200; // unit 60's type
        cases.push_back({"unit type outside the table", b, BATTLE_CHECK_UNITS});
    }
    {
        std::vector<uint8_t> b(state, state + n);
        // The id at cell 7 would belong to slot 149, but there are 100 unit slots.
        b[15964 + 7 * 28 + 8] = 150; // a cell's ground unit
        cases.push_back({"cell occupant outside the table", b, BATTLE_CHECK_CELLS});
    }
    {
        std::vector<uint8_t> b(state, state + n);
        int32_t selected = 100;
        // The sum is where the selected unit stands, behind the objectives, the three numbers and
        // the 1100 bytes after them. Slots run from 0 to 99, so 100 is the first value outside.
        std::memcpy(&b[447198 + 178 + 12 + 1100], &selected, 4);
        cases.push_back({"selected unit outside the table", b, BATTLE_CHECK_SELECTION});
    }
    {
        std::vector<uint8_t> b(state, state + n);
        int32_t kind = -1; // objective 0 names unit slot 0: only its kind is wrong
        std::memcpy(&b[447198], &kind, 4);
        cases.push_back({"objective of a negative kind", b, BATTLE_CHECK_OBJECTIVES});
    }
    {
        std::vector<uint8_t> b(state, state + n - 1);
        cases.push_back({"one byte short", b, BATTLE_CHECK_LENGTH});
    }
    {
        std::vector<uint8_t> b(state, state + n);
        b.push_back(0);
        cases.push_back({"one byte long", b, BATTLE_CHECK_LENGTH});
    }
    for (const Case& c : cases) {
        // Each check on its own: the one for the fault refuses, the others pass (all
        // refuse with the length, which they read the blocks by).
        const uint32_t length = static_cast<uint32_t>(c.bytes.size());
        for (int k = 0; k < BATTLE_CHECK_COUNT; ++k) {
            bool refuses = c.refused_by == BATTLE_CHECK_LENGTH || k == c.refused_by;
            EXPECT_EQ(save_check_battle_part(c.bytes.data(), length, static_cast<BattleStateCheck>(k)),
                      !refuses)
                << c.what << ", check " << k;
        }
        EXPECT_FALSE(save_check_battle_state(c.bytes.data(), length)) << c.what;
        // save_write_file packs whatever bytes it is given, so the damaged state reaches the
        // reader with a correct check and has to be caught by its content.
        ASSERT_EQ(save_write_file("BAD.CNT", c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), 0);
        std::memset(battle_units, 0, sizeof battle_units);
        // Markers for an untouched state: the files hold another event count, and id 61 in slot
        // 60. A damaged battle gives -1, unlike the 0 of a missing file.
        battle_event_count = 7;
        int32_t sel = -9, col = -9, row = -9;
        EXPECT_EQ(save_read_battle("BAD.CNT", &sel, &col, &row), -1) << c.what;
        EXPECT_EQ(battle_event_count, 7) << c.what;
        EXPECT_EQ(+battle_units[60].slot_id, 0) << c.what;
        EXPECT_EQ(sel, -9) << c.what;
    }
}

TEST(SaveFiles, FixedLayoutFilesReadOnlyWhole) {
    SaveWorld w;
    const uint8_t ret[3] = {2, 5, 0};
    ASSERT_EQ(save_write_file("RET_DATA.CNT", ret, 3), 0);
    uint8_t back[3] = {9, 9, 9};
    EXPECT_EQ(save_read_exact("RET_DATA.CNT", back, 3), 1);
    EXPECT_EQ(back[1], 5);
    // One byte more than the file holds: an exact read must refuse it and leave the buffer as it
    // was, not fill in the three bytes it has.
    uint8_t wide[4] = {9, 9, 9, 9};
    EXPECT_EQ(save_read_exact("RET_DATA.CNT", wide, 4), 0);
    EXPECT_EQ(wide[0], 9);
    // A buffer too small for the content and a missing file give different codes, so a caller can
    // tell damage from absence.
    EXPECT_EQ(save_read_file("RET_DATA.CNT", wide, 2), SAVE_REFUSED);
    EXPECT_EQ(save_read_file("NONE.CNT", wide, 4), SAVE_MISSING);
    save_delete_file("RET_DATA.CNT");
    save_delete_file("RET_DATA.CNT"); // missing: no error
    EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR/RET_DATA.CNT"));
}

TEST(SaveFiles, AFailedWriteKeepsTheOldFileAndSaysSo) {
    SaveWorld w;
    const uint8_t a[5] = {1, 2, 3, 4, 5}, b[5] = {6, 7, 8, 9, 10};
    ASSERT_EQ(save_write_file("X.CNT", a, 5), 0);
    const std::string old = w.file("SAVE/WORKDIR/X.CNT");
    DosFaults f;
    for (f.fail_call = 0; f.fail_call < 5; ++f.fail_call) {
        dos_faults_arm(f); // open, write, write, close, rename: each may fail
        EXPECT_EQ(save_write_file("X.CNT", b, 5), -1) << f.fail_call;
        EXPECT_EQ(w.file("SAVE/WORKDIR/X.CNT"), old) << f.fail_call;
        // The listing shows that the temporary file of the failed write was removed as well.
        EXPECT_EQ(w.files("SAVE/WORKDIR"), std::vector<std::string>{"X.CNT"}) << f.fail_call;
    }
    // Writes cut short: the packed block or its 8-byte check, at any byte.
    const uint32_t file_size = static_cast<uint32_t>(old.size());
    // 0 and 3 cut the packed block, size - 8 leaves the block without its check, and size - 1
    // lacks the last byte of the check. A short write has to count as a failure even though the
    // call itself went through.
    for (int64_t limit : {int64_t{0}, int64_t{3}, int64_t{file_size} - 8, int64_t{file_size} - 1}) {
        DosFaults cut;
        cut.write_limit = limit;
        dos_faults_arm(cut);
        EXPECT_EQ(save_write_file("X.CNT", b, 5), -1) << limit;
        dos_faults_disarm();
        EXPECT_EQ(w.file("SAVE/WORKDIR/X.CNT"), old) << limit;
        EXPECT_EQ(w.files("SAVE/WORKDIR"), std::vector<std::string>{"X.CNT"}) << limit;
    }
    EXPECT_EQ(save_write_file("X.CNT", b, 5), 0);
    EXPECT_NE(w.file("SAVE/WORKDIR/X.CNT"), old);
}

TEST(SaveSlots, StoreRestoreAndClear) {
    SaveWorld w;
    w.dir.write("SAVE/SAVE0003/OLD.MAP", "old");
    // The length is given because the constructor would otherwise stop at the zero byte, which is
    // part of the file.
    w.dir.write("SAVE/SAVE0003/NAME.SAV", std::string("Old\0", 4));
    difficulty = 2;
    ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
    const uint8_t m[3] = {1, 2, 3};
    ASSERT_EQ(save_write_file("A1.MAP", m, 3), 0);
    ASSERT_EQ(save_store_slot(3, "Ten chars!"), 0);
    // OLD.MAP is gone: a store replaces the slot's files and does not add to them.
    EXPECT_EQ(w.files("SAVE/SAVE0003"), (std::vector<std::string>{"A1.MAP", "BIG_MAP.SAV", "NAME.SAV"}));
    EXPECT_EQ(w.file("SAVE/SAVE0003/NAME.SAV"), std::string("Ten chars!\0", 11));
    EXPECT_EQ(w.file("SAVE/SAVE0003/A1.MAP"), w.file("SAVE/WORKDIR/A1.MAP"));
    char title[SAVE_TITLE_MAX + 1];
    EXPECT_TRUE(save_read_slot_title(3, title));
    EXPECT_STREQ(title, "Ten chars!");
    EXPECT_FALSE(save_read_slot_title(4, title));

    // A read-only file in the work directory is cleared too.
    w.dir.write("SAVE/WORKDIR/LOCKED.MIS", "x");
    ::chmod(w.dir.file("SAVE/WORKDIR/LOCKED.MIS").c_str(), 0444);
    save_clear_workdir();
    EXPECT_TRUE(w.files("SAVE/WORKDIR").empty());

    ASSERT_EQ(save_restore_slot(3), 0);
    EXPECT_EQ(w.files("SAVE/WORKDIR"), (std::vector<std::string>{"A1.MAP", "BIG_MAP.SAV", "NAME.SAV"}));
    difficulty = 0;
    EXPECT_EQ(save_read_campaign("BIG_MAP.SAV"), 1);
    EXPECT_EQ(difficulty, 2);

    // Storing again over the restored files takes the new title, not the copied NAME.SAV.
    ASSERT_EQ(save_store_slot(3, "Again"), 0);
    EXPECT_EQ(w.file("SAVE/SAVE0003/NAME.SAV"), std::string("Again\0", 6));
    save_clear_slot(3);
    EXPECT_TRUE(w.files("SAVE/SAVE0003").empty());
    // 9 is not a slot number, and the store says so with -1.
    EXPECT_EQ(save_store_slot(9, "x"), -1);
}

TEST(SaveSlots, InterruptedStoreLeavesTheOldSaveOrTheNew) {
    SaveWorld w;
    // The old save: difficulty 1, one map file.
    difficulty = 1;
    const uint8_t m[3] = {1, 2, 3};
    ASSERT_EQ(save_write_file("OLD.MAP", m, 3), 0);
    ASSERT_EQ(save_campaign_to_slot(5, "Old"), 0);
    // The new one: difficulty 2, another map file.
    save_clear_workdir();
    difficulty = 2;
    ASSERT_EQ(save_write_file("NEW.MAP", m, 3), 0);
    dos_faults_arm(DosFaults{}); // counts the calls of a whole store
    ASSERT_EQ(save_campaign_to_slot(5, "New"), 0);
    // Read before the faults are armed again for the loop. The calls are numbered from 0, so
    // failing 0 to steps - 1 stops the store at each of them once.
    const int32_t steps = dos_faults_calls();
    ASSERT_GT(steps, 10);
    const std::vector<std::string> old_files = {"BIG_MAP.SAV", "NAME.SAV", "OLD.MAP"};
    const std::vector<std::string> new_files = {"BIG_MAP.SAV", "NAME.SAV", "NEW.MAP"};
    for (bool crash : {true, false}) {
        for (int32_t at = 0; at < steps; ++at) {
            // Slot 5 holds the old save again; the work directory the new game.
            dos_faults_disarm();
            save_clear_workdir();
            difficulty = 1;
            ASSERT_EQ(save_write_file("OLD.MAP", m, 3), 0);
            ASSERT_EQ(save_campaign_to_slot(5, "Old"), 0);
            save_clear_workdir();
            difficulty = 2;
            ASSERT_EQ(save_write_file("NEW.MAP", m, 3), 0);

            DosFaults f;
            f.fail_call = at;
            f.crash = crash;
            dos_faults_arm(f);
            int result = save_campaign_to_slot(5, "New");
            dos_faults_disarm();
            // Recovery runs before anything is checked: after a crash the slot may be lying in its
            // .NEW or .OLD folder.
            save_recover_slots(); // the next start
            char title[SAVE_TITLE_MAX + 1];
            ASSERT_TRUE(save_read_slot_title(5, title)) << at << crash;
            std::string t = title;
            ASSERT_TRUE(t == "Old" || t == "New") << at << crash << t;
            // Without a crash the return value has to be true to the outcome: 0 exactly when the
            // new save is in place. After a crash no caller is left to see it, so either save will
            // do.
            if (!crash) {
                EXPECT_EQ(t, result == 0 ? "New" : "Old") << at;
            }
            // The file list has to match the title, so a mix of both saves fails here; the
            // difficulty read below does the same for the campaign's content.
            EXPECT_EQ(w.files("SAVE/SAVE0005"), t == "New" ? new_files : old_files) << at << crash;
            save_clear_workdir();
            ASSERT_EQ(save_restore_slot(5), 0) << at << crash;
            difficulty = 0;
            EXPECT_EQ(save_read_campaign("BIG_MAP.SAV"), 1) << at << crash;
            EXPECT_EQ(difficulty, t == "New" ? 2 : 1) << at << crash;
            EXPECT_FALSE(w.dir.exists("SAVE/SAVE0005.NEW")) << at << crash;
            EXPECT_FALSE(w.dir.exists("SAVE/SAVE0005.OLD")) << at << crash;
        }
    }
}

TEST(SaveSlots, AStartUpFolderInTheMiddleOfASwapLosesNothing) {
    SaveWorld w;
    // The program stopped after the old slot was moved aside; start-up made an empty slot folder.
    w.dir.write("SAVE/SAVE0002.OLD/NAME.SAV", std::string("Old\0", 4));
    w.dir.write("SAVE/SAVE0002.NEW/NAME.SAV", std::string("New\0", 4));
    w.dir.write("SAVE/SAVE0002.NEW/BIG_MAP.SAV", "x");
    // Makes an empty SAVE0002, as a real start does before the recovery. The recovery must not
    // take that folder for a slot and drop the two copies beside it.
    save_create_directories();
    save_recover_slots();
    char title[SAVE_TITLE_MAX + 1];
    ASSERT_TRUE(save_read_slot_title(2, title));
    // Both copies have a title, so both are whole, and the newer one is chosen.
    EXPECT_STREQ(title, "New");
    EXPECT_FALSE(w.dir.exists("SAVE/SAVE0002.OLD"));
    // A half-built slot beside a whole one is dropped.
    w.dir.write("SAVE/SAVE0002.NEW/BIG_MAP.SAV", "half");
    save_recover_slots();
    EXPECT_FALSE(w.dir.exists("SAVE/SAVE0002.NEW"));
    ASSERT_TRUE(save_read_slot_title(2, title));
    EXPECT_STREQ(title, "New");
}

// Every plain file of a folder with its bytes.
std::map<std::string, std::string> folder(const SaveWorld& w, const std::string& rel) {
    std::map<std::string, std::string> out;
    // A folder that does not exist counts as empty; the directory iterator would throw.
    if (!w.dir.exists(rel)) return out;
    for (const auto& e : std::filesystem::directory_iterator(w.dir.file(rel)))
        if (e.is_regular_file())
            out[e.path().filename().string()] = w.file(rel + "/" + e.path().filename().string());
    return out;
}

// Slot 3 holds a campaign of difficulty 2 with a map file; the work directory another
// campaign of difficulty 1 with files of its own.
void slot_and_other_workdir(SaveWorld& w) {
    const uint8_t m[3] = {1, 2, 3};
    // The slot is stored before the other campaign is set up. BIG_MAP.SAV and NAME.SAV then exist
    // on both sides with different bytes, and A1.MAP and OLD.MIS on one side each, so a mixture of
    // the two can be told from either.
    difficulty = 2;
    ASSERT_EQ(save_write_file("A1.MAP", m, 3), 0);
    ASSERT_EQ(save_campaign_to_slot(3, "Three"), 0);
    save_clear_workdir();
    difficulty = 1;
    ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
    w.dir.write("SAVE/WORKDIR/OLD.MIS", "old mission");
    w.dir.write("SAVE/WORKDIR/NAME.SAV", std::string("Before\0", 7));
}

TEST(SaveSlots, TitlesAreCutAtEightyBytesAndLoseALeadingColourSwitch) {
    struct Case {
        const char* why;
        bool present;
        std::string file;
        std::string want;
    };
    const Case cases[] = {
        {"a title and its zero byte", true, std::string("Ford\0", 5), "Ford"},
        {"100 bytes show their first 80", true, std::string(100, 'a'), std::string(80, 'a')},
        {"a leading byte 1 is dropped", true, std::string("\x01Keep\0", 6), "Keep"},
        {"the cut comes first, then the marker", true, "\x01" + std::string(99, 'b'), std::string(79, 'b')},
        {"only the first byte 1", true, std::string("\x01\x01x\0", 4), "\x01x"},
        {"an empty file opens with an empty title", true, "", ""},
        {"no NAME.SAV", false, "", ""},
    };
    for (const Case& c : cases) {
        SaveWorld w;
        if (c.present) w.dir.write("SAVE/SAVE0004/NAME.SAV", c.file);
        char title[SAVE_TITLE_MAX + 1];
        // Filled with letters so that a missing zero byte is seen. Even without NAME.SAV, when the
        // answer is false, the title has to come back as an empty string.
        std::memset(title, 'z', sizeof title);
        EXPECT_EQ(save_read_slot_title(4, title), c.present) << c.why;
        EXPECT_EQ(std::string(title), c.want) << c.why;
    }
}

TEST(SaveSlots, ARestoreMakesTheWorkDirectoryTheSlotsFilesAlone) {
    SaveWorld w;
    slot_and_other_workdir(w);
    EXPECT_TRUE(save_slot_holds_campaign(3));
    EXPECT_FALSE(save_slot_holds_campaign(4));
    ASSERT_EQ(save_restore_slot(3), 0);
    EXPECT_EQ(folder(w, "SAVE/WORKDIR"), folder(w, "SAVE/SAVE0003"))
        << "nothing of the old work directory stays";
    EXPECT_EQ(w.files("SAVE/WORKDIR"), (std::vector<std::string>{"A1.MAP", "BIG_MAP.SAV", "NAME.SAV"}));
    difficulty = 0;
    EXPECT_EQ(save_read_campaign("BIG_MAP.SAV"), 1);
    EXPECT_EQ(difficulty, 2);
    // The copy is built in WORKDIR.NEW and the previous files wait in WORKDIR.OLD; a finished load
    // leaves neither behind.
    EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR.NEW"));
    EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR.OLD"));
    EXPECT_EQ(save_restore_slot(-1), -1);
    EXPECT_EQ(save_restore_slot(9), -1);
}

TEST(SaveSlots, ARestoreCutOffAtAnyStepLeavesTheOldWorkDirectoryOrTheSlotsCopy) {
    SaveWorld w;
    slot_and_other_workdir(w);
    const auto before = folder(w, "SAVE/WORKDIR");
    const auto slot = folder(w, "SAVE/SAVE0003");
    dos_faults_arm(DosFaults{}); // counts the calls of a whole load
    ASSERT_EQ(save_restore_slot(3), 0);
    const int32_t steps = dos_faults_calls();
    ASSERT_GT(steps, 10);
    int failed = 0; // cut-offs that made the load fail (the tidying after the swap does not)
    for (bool crash : {false, true}) {
        // The calls are numbered from 0, so the round with at == steps meets no fault and serves
        // as a complete load for comparison.
        for (int32_t at = 0; at <= steps; ++at) {
            dos_faults_disarm();
            save_clear_workdir();
            for (const auto& [name, bytes] : before) w.dir.write("SAVE/WORKDIR/" + name, bytes);
            ASSERT_EQ(folder(w, "SAVE/WORKDIR"), before);

            DosFaults f;
            f.fail_call = at;
            f.crash = crash;
            dos_faults_arm(f);
            int result = save_restore_slot(3);
            // Without a crash the work directory must be right as soon as the call returns. After
            // a crash it may be halfway through the swap and is judged only after the recovery
            // below.
            if (!crash) {
                EXPECT_EQ(folder(w, "SAVE/WORKDIR"), result == 0 ? slot : before) << "step " << at;
                failed += result == -1;
            }
            dos_faults_disarm();
            // The order is that of a start: the empty folders are made first, so the recovery also
            // meets an empty work directory where the swap was cut off.
            save_create_directories(); // the next start
            save_recover_slots();
            auto now = folder(w, "SAVE/WORKDIR");
            EXPECT_TRUE(now == before || now == slot) << "step " << at << (crash ? " crash" : "");
            // A load that reported success must not be undone by the recovery.
            if (result == 0) {
                EXPECT_EQ(now, slot) << "step " << at;
            }
            EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR.NEW")) << "step " << at;
            EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR.OLD")) << "step " << at;
            EXPECT_EQ(folder(w, "SAVE/SAVE0003"), slot) << "the slot is only read; step " << at;
        }
    }
    // Guards the test itself: if the faults did not reach the load, the comparisons above would
    // pass without showing anything.
    EXPECT_GT(failed, 10);
}

TEST(SaveSlots, ASlotWithoutAWholeCampaignIsNotLoaded) {
    struct Case {
        const char* why;
        const char* big_map; // nullptr: no BIG_MAP.SAV
        bool set_aside;      // renamed BIG_MAP.BAD
    };
    const Case cases[] = {
        {"only NAME.SAV", nullptr, false},
        {"bytes that do not unpack", "\xff\xff\xff\xff garbage", true},
        {"a state outside its ranges", "difficulty 7", true},
    };
    for (const Case& c : cases) {
        SaveWorld w;
        slot_and_other_workdir(w);
        std::filesystem::remove(w.dir.file("SAVE/SAVE0003/BIG_MAP.SAV"));
        // Here the text is a marker, not the file's content. A real state with difficulty 7 is
        // written, so it unpacks correctly and fails only on the range of its value.
        if (c.big_map && std::string(c.big_map) == "difficulty 7") {
            difficulty = 7;
            ASSERT_EQ(save_write_campaign("LATER.SAV"), 0);
            std::filesystem::copy_file(w.dir.file("SAVE/WORKDIR/LATER.SAV"),
                                       w.dir.file("SAVE/SAVE0003/BIG_MAP.SAV"));
            // Taken away before the work directory is recorded in before, so that the comparison
            // covers the other campaign's files alone.
            std::filesystem::remove(w.dir.file("SAVE/WORKDIR/LATER.SAV"));
        } else if (c.big_map) {
            w.dir.write("SAVE/SAVE0003/BIG_MAP.SAV", c.big_map);
        }
        const auto before = folder(w, "SAVE/WORKDIR");
        const std::string refused = c.big_map ? w.file("SAVE/SAVE0003/BIG_MAP.SAV") : "";
        EXPECT_EQ(save_restore_slot(3), -1) << c.why;
        EXPECT_EQ(folder(w, "SAVE/WORKDIR"), before) << c.why;
        EXPECT_FALSE(save_slot_holds_campaign(3)) << c.why;
        // The refused file is renamed with its bytes unchanged. Where there was no BIG_MAP.SAV, no
        // BIG_MAP.BAD may appear either.
        EXPECT_EQ(w.dir.exists("SAVE/SAVE0003/BIG_MAP.BAD"), c.set_aside) << c.why;
        if (c.set_aside) {
            EXPECT_EQ(w.file("SAVE/SAVE0003/BIG_MAP.BAD"), refused) << c.why;
        }
        EXPECT_NE(w.error_log().find("slot 3"), std::string::npos) << c.why << w.error_log();
    }
}

TEST(SaveSlots, AStartUpFolderInTheMiddleOfALoadLosesNothing) {
    struct Case {
        const char* why;
        bool fresh, old, workdir_files;
        const char* want; // what the work directory holds after the recovery
    };
    // The order of choice is a work directory with files in it, then the .NEW copy, then the .OLD
    // one. In the second case .NEW exists but the work directory still has its files, so it stays
    // and the copy is dropped.
    const Case cases[] = {
        {"between the renames, a start-up folder made", true, true, false, "fresh"},
        {"the copy was not finished", true, false, true, "workdir"},
        {"the old one was not yet removed", false, true, true, "workdir"},
        {"the swap put back, no copy", false, true, false, "old"},
    };
    for (const Case& c : cases) {
        SaveWorld w;
        save_clear_workdir();
        if (c.fresh) w.dir.write("SAVE/WORKDIR.NEW/NAME.SAV", "fresh");
        if (c.old) w.dir.write("SAVE/WORKDIR.OLD/BIG_MAP.SAV", "old");
        if (c.workdir_files) w.dir.write("SAVE/WORKDIR/BIG_MAP.SAV", "workdir");
        save_create_directories();
        save_recover_slots();
        auto now = folder(w, "SAVE/WORKDIR");
        // Exactly one file: the chosen folder was taken as a whole and nothing of the others was
        // mixed in.
        ASSERT_EQ(now.size(), 1u) << c.why;
        EXPECT_EQ(now.begin()->second, c.want) << c.why;
        EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR.NEW")) << c.why;
        EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR.OLD")) << c.why;
    }
}

} // namespace
