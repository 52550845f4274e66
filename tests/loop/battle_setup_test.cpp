// The battle's set-up and tear-down: the screen mode and the view's geometry for
// each war-map resolution, the log lines of a map that cannot be loaded, the night
// palette, and what the tear-down keeps and deletes in SAVE\WORKDIR by the result.
#include "battle/loop/battle_run.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "gamedata/config.h"
#include "gamedata/saves/saves.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/screen.h"
#include "tests/support/game_binary.h"
#include "tests/support/require.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A game directory with the bundled unit library and a random mission on the map
// NOWHERE, which no archive holds.
struct SetUpWorld : tvtest::ScriptWorld {
    MissionRecord mission{};
    SetUpWorld() {
        std::filesystem::create_directories(dir.file("DATA"));
        std::filesystem::copy_file(tvtest::BUNDLED_CD + "/DATA/UNITS.FSU", dir.file("DATA/UNITS.FSU"),
                                   std::filesystem::copy_options::overwrite_existing);
        start();
        screen_detect_vesa();
        // The missing map lets battle_run get through the screen mode and the view geometry and
        // then stop at the load, so the tests need no map data.
        std::snprintf(campaign_level.territories[1].map, sizeof campaign_level.territories[1].map, "NOWHERE");
        std::snprintf(mission.name, sizeof mission.name, "R0201");
        // These globals outlive a single test. A pending resolution change left over from another
        // one would turn a first entry into a re-entry.
        resolution_change_pending = 0;
        tutorial_mode = 0;
    }
    // No units are chosen; the set-up fails at the map before the empty list could matter.
    int32_t run() { return battle_run(&mission, nullptr, 0); }
};

TEST(BattleSetUp, EachResolutionGivesItsViewGeometry) {
    REQUIRE_BUNDLED_DATA();
    struct Case {
        int32_t mode;
        // At 640 wide the view has 11 columns and 30 rows: the pitch is 11 x 80 + 40 = 920, the
        // origin 48 x 920 + 40 = 44200 and the long scroll 31 x 24 x 920 = 684480. 800 wide gives
        // 13 columns and 34 rows, 1024 gives 16 and 42. The border pieces are two fewer than the
        // columns.
        uint32_t width, pitch, origin, text_origin, right_column, scroll, scroll_short, border_pieces;
    };
    // pitch (cols x 80 + 40); origin 48p + 40; text origin 96p + 120; right column
    // 49p - 80; L ((rows + 1) x 24) p; S ((rows - 1) x 24) p.
    const Case cases[] = {
        {0x101, 640, 920, 44200, 88440, 45000, 684480, 640320, 9},
        {0x103, 800, 1080, 51880, 103800, 52840, 907200, 855360, 11},
        {0x105, 1024, 1320, 63400, 126840, 64600, 1362240, 1298880, 14},
    };
    for (const Case& c : cases) {
        SetUpWorld w;
        war_map_resolution = c.mode;
        // The failure is expected and does no harm to the checks below, because the geometry is
        // computed before the map is looked for.
        EXPECT_EQ(w.run(), BATTLE_NOT_SET_UP) << c.mode;
        const ViewGeometry& g = view_geometry;
        EXPECT_EQ(uint32_t(screen_width), c.width) << c.mode;
        EXPECT_EQ(g.view_pitch, c.pitch) << c.mode;
        EXPECT_EQ(g.view_first_slot, c.origin) << c.mode;
        EXPECT_EQ(g.view_visible_origin, c.text_origin) << c.mode;
        EXPECT_EQ(g.view_right_column_address, c.right_column) << c.mode;
        EXPECT_EQ(g.view_scroll_length, c.scroll) << c.mode;
        EXPECT_EQ(g.view_scroll_length_short, c.scroll_short) << c.mode;
        EXPECT_EQ(g.view_border_pieces, c.border_pieces) << c.mode;
        // One pair of rows is 48 x 920 = 44160 long, so the first address is 13 x 44160 + 40 =
        // 574120 and each next one lies 44160 further on.
        if (c.mode == 0x101) {
            // Row pairs 13, 14 and 15 of 30 rows: 48 x 920 x k + 40.
            EXPECT_EQ(g.view_bottom_pair_addresses[0], 574120u);
            EXPECT_EQ(g.view_bottom_pair_addresses[1], 618280u);
            EXPECT_EQ(g.view_bottom_pair_addresses[2], 662440u);
        }
    }
}

TEST(BattleSetUp, AScreenWidthOfNoWarMapModeKeepsTheBorderPieces) {
    ViewGeometry g{};
    view_geometry_compute(&g, 800, 600, 1000000);
    // The same struct is used again: 800 set 11 pieces, and 720 matches none of the three widths,
    // so the count of the first call stays.
    view_geometry_compute(&g, 720, 480, 1000000);
    EXPECT_EQ(g.view_border_pieces, 11u);
}

TEST(BattleSetUp, AMissingMapLogsItsTwoLinesAndClosesTheUnitLibrary) {
    REQUIRE_BUNDLED_DATA();
    SetUpWorld w;
    war_map_resolution = 0x101;
    EXPECT_EQ(w.run(), BATTLE_NOT_SET_UP);
    EXPECT_FALSE(archive_unit_library_open());
    const std::string log = w.error_log();
    const size_t first = log.find("\nError reading map file !!!!"),
                 second = log.find("-> Cannot find file with map data.");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    // The first text is 28 characters long with its leading newline. From there on only line ends
    // may come before the second text, which rules out another message between them.
    EXPECT_EQ(log.find_first_not_of("\r\n", first + 28), second) << "the two lines, one after the other";
    EXPECT_TRUE(std::filesystem::is_empty(w.dir.file("SAVE/WORKDIR"))) << "nothing is written";
}

TEST(BattleSetUp, EveryMapLoaderCodeHasItsLine) {
    // Codes 1 to 5 have their own lines. 6 and -7 try both sides of that range, where the general
    // text is given.
    const std::pair<int, const char*> lines[] = {
        {1, "-> Cannot find file with map data.\n"},   {2, "-> Cannot find file with cell graphics.\n"},
        {3, "-> Bad version of map file.\n"},          {4, "-> Cannot find file with animation.\n"},
        {5, "-> Cannot find file with panimation.\n"}, {6, "-> Generating map - unknown error.\n"},
        {-7, "-> Generating map - unknown error.\n"},
    };
    for (auto [code, line] : lines) EXPECT_STREQ(map_load_error_text(code), line) << code;
}

TEST(BattleSetUp, AReEntryTakesTheOptionsModeAndKeepsTheBufferEnd) {
    REQUIRE_BUNDLED_DATA();
    {
        // The inner scope ends the first world before the second is built over the same globals.
        SetUpWorld w;
        war_map_resolution = 0x101;
        // The options' mode is set but nothing is pending, so the set-up has to ignore it.
        resolution_change_mode = 0x105;
        w.run();
        EXPECT_EQ(war_map_resolution, 0x101) << "a first entry keeps the configured mode";
        EXPECT_EQ(view_geometry.view_buffer_end, uint32_t(work_buffer_size));
    }
    SetUpWorld w;
    war_map_resolution = 0x101;
    resolution_change_mode = 0x103;
    resolution_change_pending = 1;
    // A marker that no buffer size would give. It survives only if the re-entry leaves the field
    // alone; a first entry would overwrite it with the work buffer's size.
    view_geometry.view_buffer_end = 12345;
    w.run();
    EXPECT_EQ(war_map_resolution, 0x103);
    EXPECT_EQ(view_geometry.view_pitch, 1080u);
    EXPECT_EQ(view_geometry.view_buffer_end, 12345u) << "set on a first entry only";
}

TEST(BattleSetUp, AModeTheCardRefusesIsTriedOnceAt640x480) {
    REQUIRE_BUNDLED_DATA();
    SetUpWorld w;
    war_map_resolution = 0x107;
    EXPECT_EQ(w.run(), BATTLE_NOT_SET_UP) << "the map is still missing";
    EXPECT_EQ(war_map_resolution, 0x101);
    EXPECT_EQ(screen_width, 640);
    // The refusal is logged, but the error for a failed start of the video is not, because the
    // second try at 0x101 succeeds.
    EXPECT_NE(w.error_log().find("Video mode 0x107 refused"), std::string::npos) << w.error_log();
    EXPECT_EQ(w.error_log().find("Error initializing video mode"), std::string::npos);
}

TEST(BattleSetUp, ANightBattleShowsEveryColourAsTheGreenOfItsBrightestComponent) {
    uint8_t palette[768] = {};
    const uint8_t in[][3] = {{10, 200, 30}, {255, 0, 0}, {0, 0, 7}, {0, 0, 0}};
    const uint8_t want[][3] = {{0, 200, 0}, {0, 255, 0}, {0, 7, 0}, {0, 0, 0}};
    // The colours go to entries 0, 80, 160 and 240, spread over the whole palette; the last one
    // starts at byte 720 of 768. The largest component moves to green and the others become 0, so
    // pure red {255, 0, 0} turns into {0, 255, 0}.
    for (int i = 0; i < 4; ++i) std::memcpy(palette + 3 * (i * 80), in[i], 3);
    battle_palette_to_night(palette);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(palette[3 * (i * 80) + k], want[i][k]) << i << " " << k;
}

// What the tear-down leaves in SAVE\WORKDIR for every result, in and out of a
// tutorial, with and without a follow-up mission on failure.
TEST(BattleTearDown, TheWorkDirectoryIsTidiedByTheResult) {
    struct Case {
        int32_t result;
        bool pending, tutorial, follow_up;
        // In order: ASHFORD.MAP, M02_01.MIS, MISSION.SAV and the four .CNT files. In this table
        // MISSION.SAV is deleted exactly where the map's state is written, so the first and third
        // values are always opposite.
        bool map_state, mission_state, mission_save_kept, pieces_kept;
    };
    // MAP: not 2 or 4, no tutorial. MIS: lost, no tutorial, no follow-up. Pieces: kept
    // for 2 and for 4 with a new resolution pending.
    const Case cases[] = {
        {0, false, false, false, true, true, false, false},
        {0, false, false, true, true, false, false, false},
        {0, false, true, false, false, false, true, false},
        {0, false, true, true, false, false, true, false},
        {1, false, false, false, true, false, false, false},
        {1, false, true, false, false, false, true, false},
        {2, false, false, false, false, false, true, true},
        {2, false, true, false, false, false, true, true},
        {3, false, false, false, true, false, false, false},
        {3, false, true, true, false, false, true, false},
        {4, true, false, false, false, false, true, true},
        {4, true, true, false, false, false, true, true},
        {4, false, false, false, false, false, true, false},
        {4, false, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        tvtest::ScriptWorld w;
        w.start();
        w.map(4, 4);
        // Each file is created first, so that one missing afterwards was deleted and not merely
        // never written.
        for (const char* f : {"MAP.CNT", "BIG_MAP.CNT", "MISSION.CNT", "RET_DATA.CNT", "MISSION.SAV"})
            save_write_file(f, "x", 1);
        MissionRecord m{};
        std::snprintf(m.name, sizeof m.name, "M02_01");
        std::snprintf(m.bad_mission, sizeof m.bad_mission, c.follow_up ? "M02_02B" : "NONE");
        tutorial_mode = c.tutorial;
        resolution_change_pending = c.pending;
        // The second argument names the .MAP file, while the .MIS file takes its name from the
        // mission record.
        battle_tear_down(&m, "ASHFORD", c.result);
        const std::string at = std::to_string(c.result) + (c.pending ? " pending" : "") +
                               (c.tutorial ? " tutorial" : "") + (c.follow_up ? " follow-up" : "");
        EXPECT_EQ(save_file_exists("ASHFORD.MAP"), c.map_state) << at;
        EXPECT_EQ(save_file_exists("M02_01.MIS"), c.mission_state) << at;
        EXPECT_EQ(save_file_exists("MISSION.SAV"), c.mission_save_kept) << at;
        for (const char* f : {"MAP.CNT", "BIG_MAP.CNT", "MISSION.CNT", "RET_DATA.CNT"})
            EXPECT_EQ(save_file_exists(f), c.pieces_kept) << at << " " << f;
    }
    // Both are globals and would carry the last row's values into the tests that follow.
    tutorial_mode = 0;
    resolution_change_pending = 0;
}

} // namespace
