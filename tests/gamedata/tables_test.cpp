/*
 * Checks the readers of the text definition files for research, upgrades, upgrade groups, bonuses,
 * ranks and music. A test writes the blocks as text, packs them into an archive with GameDir, runs
 * the def_load functions and compares the global tables and the error log. Research takes two
 * calls over the same file, first for the items, then for their prerequisites, which go into a
 * table of counted groups. The tables outlive a test, so what an earlier load left in them is part
 * of what the readers are tested against.
 */
#include "gamedata/tables.h"

#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using tvtest::GameDir;
using tvtest::lines;

namespace {

// Items are read in number order from 0 and the first missing number ends the reading, so Item(3)
// is ignored without a message because there is no Item(2).
TEST(Tables, ResearchItemsStopAtTheFirstGap) {
    GameDir g;
    g.common["RESEARCH.DEF"] = lines({
        "Item(0) {",
        "    Name(Field Radios)",
        "    Group(races)",
        "    Flags(Unit Type)",
        "    Time(40)",
        "    Data(7)",
        "    Level(2)",
        "    UpgradePrice(150)",
        "    ORconnections(4, 7)",
        "}",
        "Item(1) {",
        "    Group(Technologies)",
        "    Flags(UnitType)",
        "}",
        "Item(3) {",
        "    Name(Never read)",
        "}",
    });
    g.start();
    def_load_research();
    EXPECT_EQ(research_count, 2);
    const ResearchItem& r = research_items[0];
    EXPECT_STREQ(r.name, "Field Radios");
    EXPECT_EQ(+r.group, 2);
    // "Unit Type" with a blank and "UnitType" without one are two different kinds, 4 and 3.
    EXPECT_EQ(+r.kind, 4);
    EXPECT_EQ(+r.time, 40);
    EXPECT_EQ(+r.data, 7);
    EXPECT_EQ(+r.level, 2);
    EXPECT_EQ(+r.price, 150);
    EXPECT_EQ(+research_items[1].group, 4);
    EXPECT_EQ(+research_items[1].kind, 3);
    // Entry 3 may hold something from an earlier test, so it is only checked not to have this
    // name.
    EXPECT_STRNE(research_items[3].name, "Never read");

    def_load_research_prereqs(research_prereqs);
    // A row starts with its number of groups, then each group has its size and its items: one
    // group, of two items, 4 and 7. An item without prerequisites has 0 in the first word.
    const uint16_t want[] = {1, 2, 4, 7};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(research_prereqs[0][i], want[i]) << i;
    EXPECT_EQ(research_prereqs[1][0], 0);
    EXPECT_EQ(g.error_log(), "");
}

// 199 is the highest number accepted here; 200 and -1 are logged and left out. A group's size
// counts only the items kept, so (3, 200, 5) is stored as 2, 3, 5.
TEST(Tables, PrerequisitesOutsideTheTableAreDropped) {
    GameDir g;
    g.common["RESEARCH.DEF"] =
        lines({"Item(0) {", "ORconnections(3, 200, 5)", "ORconnections(-1)", "ORconnections(199)", "}"});
    g.start();
    def_load_research();
    def_load_research_prereqs(research_prereqs);
    // The first group keeps its two good items; the second is left empty, so it is never met.
    const uint16_t want[] = {3, 2, 3, 5, 0, 1, 199};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(research_prereqs[0][i], want[i]) << i;
    EXPECT_EQ(g.error_log(), lines({"Bad research item 200 in file \"RESEARCH.DEF\" !!!!",
                                    "Bad research item -1 in file \"RESEARCH.DEF\" !!!!"}));
}

// A bare word without brackets is passed over, unlike a line whose items are all refused, which
// still leaves a group of size 0.
TEST(Tables, APrerequisiteLineWithoutArgumentsAddsNoGroup) {
    GameDir g;
    g.common["RESEARCH.DEF"] =
        lines({"Item(0) {", "ORconnections(4, 7)", "ORconnections", "ORconnections(9)", "}"});
    g.start();
    def_load_research();
    def_load_research_prereqs(research_prereqs);
    // Two groups: (4, 7) and (9).
    const uint16_t want[] = {2, 2, 4, 7, 1, 9};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(research_prereqs[0][i], want[i]) << i;
}

// Case doesn't matter, but the whole word must match: "Tech" is not taken for "Technologies". An
// unknown or empty group word gives 1.
TEST(Tables, GroupAndKindWords) {
    const std::pair<const char*, int> groups[] = {{"Races", 2},        {"races", 2}, {"UPGRADES", 3},
                                                  {"Technologies", 4}, {"Tech", 1},  {"", 1}};
    const std::pair<const char*, int> kinds[] = {{"Special", 1},   {"UpgradeItem", 2}, {"UnitType", 3},
                                                 {"Unit Type", 4}, {"NewUnit", 5},     {"waititem", 6}};
    // The item still has the group of the round before, so after "Technologies" the word "Tech"
    // has to bring it from 4 to 1 and not just leave it alone.
    for (const auto& [word, want] : groups) {
        GameDir g;
        g.common["RESEARCH.DEF"] = lines({"Item(0) {", std::string("Group(") + word + ")", "}"});
        g.start();
        def_load_research();
        EXPECT_EQ(+research_items[0].group, want) << word;
    }
    for (const auto& [word, want] : kinds) {
        GameDir g;
        g.common["RESEARCH.DEF"] = lines({"Item(0) {", std::string("Flags(") + word + ")", "}"});
        g.start();
        def_load_research();
        EXPECT_EQ(+research_items[0].kind, want) << word;
    }
}

TEST(Tables, NewGameKeepsNamesGroupsKindsAndTimes) {
    GameDir g;
    g.common["RESEARCH.DEF"] = lines({"Item(0) {", "Name(Smoke Shells)", "Group(Upgrades)", "Flags(Special)",
                                      "Time(12)", "UpgradePrice(40)", "Level(3)", "Data(2)", "}"});
    g.start();
    def_load_research();
    // These four are not set by any line of the file above; they stand for what a game has changed
    // since the load.
    research_items[0].flags = 3;
    research_items[0].kept_progress = 9;
    research_items[0].abandoned_turns = 4;
    research_items[0].reserved_0 = 77;

    // The second file has an Item(0) with no lines in it. A value still there after the next load
    // was therefore kept from the first one, and a 0 was cleared by the reader.
    g.dir.write("DATA/COMMON.FS", tvtest::build_fs({{"RESEARCH.DEF", lines({"Item(0) {", "}"})}}));
    archive_close_current(); // a new game reads the file afresh
    def_load_research();
    const ResearchItem& r = research_items[0];
    EXPECT_STREQ(r.name, "Smoke Shells");
    EXPECT_EQ(+r.group, 3);
    EXPECT_EQ(+r.kind, 1);
    EXPECT_EQ(+r.time, 12);
    EXPECT_EQ(+r.flags, 0);
    EXPECT_EQ(+r.price, 0);
    EXPECT_EQ(+r.level, 0);
    EXPECT_EQ(+r.data, 0);
    EXPECT_EQ(+r.kept_progress, 0);
    EXPECT_EQ(+r.abandoned_turns, 0);
    EXPECT_EQ(+r.reserved_0, 0);
}

// Each file has more than its table can take. The reader must keep what fits, drop the rest and
// name the file in the log.
TEST(Tables, TableLimitsDropTheExtraAndLog) {
    GameDir g;
    // The loops with <= write one block more than the table has entries.
    std::string research, upgrades_text;
    for (int n = 0; n <= RESEARCH_MAX; ++n)
        research += "Item(" + std::to_string(n) + ") {\r\nTime(1)\r\n}\r\n";
    // Six groups of 3 words fill 18 of the 20 words: (5, 6) no longer fits, (5) does.
    std::string prereq = "Item(0) {\r\n";
    for (int i = 0; i < 6; ++i) prereq += "ORconnections(1, 2)\r\n";
    prereq += "ORconnections(5, 6)\r\nORconnections(5)\r\n}\r\n";
    // Item 0 with the prerequisites replaces the plain block: the first closing bracket ends that
    // block, and 3 is the length of the bracket with its CR LF.
    g.common["RESEARCH.DEF"] = prereq + research.substr(research.find("}\r\n") + 3);
    for (int n = 0; n <= UPGRADE_COUNT; ++n) upgrades_text += "Upgrade(" + std::to_string(n) + ") {\r\n}\r\n";
    // Suitable types add up over the lines. 95 and -1 are no unit types and are dropped, which
    // leaves 1, 2 and 3.
    upgrades_text = "Upgrade(0) {\r\nSuitableTypes(1, 2)\r\nSuitableTypes(3, 95, -1)\r\n}\r\n" +
                    upgrades_text.substr(upgrades_text.find("}\r\n") + 3);
    g.common["UPGRADES.DEF"] = upgrades_text;
    std::string groups = "UpgradeGroups {\r\n";
    // Two lines for the same group give it the types 0 to 23. The limit holds for the group as a
    // whole, so it is reached within the second line.
    for (int line = 0; line < 2; ++line) {
        groups += "UnitsToGroup(Tanks";
        for (int i = 0; i < 12; ++i) groups += ", " + std::to_string(line * 12 + i);
        groups += ")\r\n";
    }
    groups += "}\r\n";
    g.common["UPGROUPS.DEF"] = groups;
    std::string music = "MusicFiles {\r\n";
    for (int i = 0; i < 18; ++i) music += "AddMusic(S" + std::to_string(i) + ",1,a.xmi,b.xmi)\r\n";
    g.common["MUSIC.DEF"] = music + "}\r\n";
    g.start();

    def_load_research();
    EXPECT_EQ(research_count, RESEARCH_MAX);
    def_load_research_prereqs(research_prereqs);
    // Word 0 is the number of groups and words 1 to 18 are the six pairs. The group (5) takes
    // words 19 and 20, its size and its item, and makes the count 7; the group that didn't fit is
    // not counted.
    EXPECT_EQ(research_prereqs[0][0], 7);
    EXPECT_EQ(research_prereqs[0][19], 1);
    EXPECT_EQ(research_prereqs[0][20], 5);
    EXPECT_EQ(research_prereqs[1][0], 0);
    def_load_upgrades();
    EXPECT_EQ(upgrade_count, UPGRADE_COUNT);
    EXPECT_EQ(upgrades[0].type_count, 3);
    EXPECT_EQ(upgrades[0].suitable_types[2], 3);
    def_load_upgrade_groups();
    EXPECT_EQ(upgrade_group_counts[1], UPGRADE_GROUP_TYPES);
    EXPECT_EQ(upgrade_group_types[1][19], 19);
    // Loading the groups sets upgrade_count back to 0, so the number of upgrades has to be read
    // before that call.
    EXPECT_EQ(upgrade_count, 0);
    def_load_music();
    EXPECT_EQ(music_count, MUSIC_MAX);

    std::string log = g.error_log();
    // Only the file's name is looked for, so the wording of these messages is left open.
    for (const char* file : {"RESEARCH.DEF", "UPGRADES.DEF", "UPGROUPS.DEF", "MUSIC.DEF"})
        EXPECT_NE(log.find(file), std::string::npos) << file << "\n" << log;
}

TEST(Tables, UpgradesAndGroups) {
    GameDir g;
    g.common["UPGRADES.DEF"] =
        lines({"Upgrade(0) {", "Name(Sloped Plates)", "Flags(Armor)", "Defence(2)", "Move(-1)", "Sight(1)",
               "Range(1)", "Attack(3)", "AttackPT(4)", "UpgradeTime(2)", "UpgradePrice(300)",
               "SuitableTypes(3, 4)", "SuitableTypes(5)", "}"});
    // "tanks" in small letters adds to the group that "Tanks" began, giving 3, 4 and 5. "Radars"
    // has no types after it, which is not an error.
    g.common["UPGROUPS.DEF"] =
        lines({"UpgradeGroups {", "UnitsToGroup(Tanks, 3, 4)", "UnitsToGroup(Aerial, 10)",
               "UnitsToGroup(tanks, 5)", "UnitsToGroup(Boats, 9)", "UnitsToGroup(Radars)", "}"});
    g.start();
    def_load_upgrades();
    const UpgradeRecord& u = upgrades[0];
    EXPECT_STREQ(u.name, "Sloped Plates");
    EXPECT_EQ(u.kind, 3);
    EXPECT_EQ(u.defence, 2);
    EXPECT_EQ(u.move, -1);
    EXPECT_EQ(u.sight, 1);
    EXPECT_EQ(u.range, 1);
    EXPECT_EQ(u.attack, 3);
    EXPECT_EQ(u.attack_pt, 4);
    EXPECT_EQ(u.time, 2);
    EXPECT_EQ(u.price, 300);
    ASSERT_EQ(u.type_count, 3);
    EXPECT_EQ(u.suitable_types[0], 3);
    EXPECT_EQ(u.suitable_types[2], 5);
    EXPECT_EQ(upgrade_count, 1);

    def_load_upgrade_groups();
    ASSERT_EQ(upgrade_group_counts[1], 3);
    EXPECT_EQ(upgrade_group_types[1][0], 3);
    EXPECT_EQ(upgrade_group_types[1][1], 4);
    EXPECT_EQ(upgrade_group_types[1][2], 5);
    EXPECT_EQ(upgrade_group_counts[5], 1);
    EXPECT_EQ(upgrade_group_counts[6], 1);
    EXPECT_EQ(upgrade_group_counts[2], 0);
    EXPECT_EQ(g.error_log(), "");
}

// Levels and formations are numbered from 1 in the files and stored from index 0, while ranks keep
// their number. Levels end at the first gap, so the block for level 4 is not read when there is
// none for level 3.
TEST(Tables, BonusesFormationsRanksMusic) {
    GameDir g;
    g.common["BONUSES.DEF"] = lines({"UnitLevel(1) {", "Attack(1)", "Defence(2)", "AttackPT(3)", "}",
                                     "UnitLevel(2) {", "Move(1)", "}", "UnitLevel(4) {", "Attack(9)", "}"});
    g.common["FORMACIE.DEF"] = lines({"Formation(1) {", "Defence(-1)", "Move(2)", "}"});
    // The arguments are the rank, then units per mission, officer experience, prestige needed and
    // officers allowed. Rank 8 is accepted and rank 9 is logged; Other(1) is ignored without a
    // message.
    g.common["HODNOSTI.DEF"] =
        lines({"CommandersParameters {", "DefineCommander(0, 3, 0, 10, 0)", "DefineCommander(8, 9, 8, 7, 6)",
               "DefineCommander(9, 1, 1, 1, 1)", "Other(1)", "}"});
    g.common["MUSIC.DEF"] =
        lines({"MusicFiles {", "AddMusic(Song, 3, a.xmi,b.xmi)", "AddMusic(March,4,m.xmi,m.mid)", "}"});
    g.start();
    level_bonuses[5].attack = 7;
    def_load_bonuses();
    EXPECT_EQ(level_bonuses[0].attack, 1);
    EXPECT_EQ(level_bonuses[0].defence, 2);
    EXPECT_EQ(level_bonuses[0].attack_pt, 3);
    EXPECT_EQ(level_bonuses[0].move, 0); // no Move line
    EXPECT_EQ(level_bonuses[1].move, 1);
    EXPECT_EQ(level_bonuses[3].attack, 0); // after the gap at 3
    EXPECT_EQ(level_bonuses[5].attack, 0); // cleared first
    def_load_formations();
    EXPECT_EQ(formation_bonuses[0].defence, -1);
    EXPECT_EQ(formation_bonuses[0].move, 2);
    def_load_ranks();
    EXPECT_EQ(rank_records[0].units_per_mission, 3);
    EXPECT_EQ(rank_records[0].prestige_needed, 10);
    EXPECT_EQ(rank_records[8].units_per_mission, 9);
    EXPECT_EQ(rank_records[8].officer_experience, 8);
    EXPECT_EQ(rank_records[8].prestige_needed, 7);
    EXPECT_EQ(rank_records[8].officers_allowed, 6);
    def_load_music();
    ASSERT_EQ(music_count, 2);
    EXPECT_STREQ(music_entries[0].name, "Song");
    EXPECT_EQ(music_entries[0].cd_track, 3);
    // File names are taken as written, with the blank after the comma, while the track number is
    // read correctly past its own blank.
    EXPECT_STREQ(music_entries[0].file_driver_0, " a.xmi");
    EXPECT_STREQ(music_entries[0].file_other, "b.xmi");
    EXPECT_STREQ(music_entries[1].file_driver_0, "m.xmi");
    EXPECT_EQ(g.error_log(), "Bad rank 9 in file \"HODNOSTI.DEF\" !!!!\r\n");

    EXPECT_EQ(def_rank_index("major"), 3);
    EXPECT_EQ(def_rank_index("GeneralMajor"), 6);
    // A name that isn't known gives 0, which is also the index of the first rank record.
    EXPECT_EQ(def_rank_index("Sergeant"), 0);
}

TEST(Tables, MissingFilesLogTheirNames) {
    GameDir g;
    g.start();
    // Values left from before must be gone afterwards, which shows that the tables are cleared
    // even when their file is missing.
    upgrades[0].attack = 5;
    level_bonuses[0].attack = 5;
    def_load_research();
    def_load_upgrades();
    def_load_upgrade_groups();
    def_load_ranks();
    def_load_bonuses();
    def_load_formations();
    def_load_music();
    EXPECT_EQ(upgrades[0].attack, 0);
    EXPECT_EQ(level_bonuses[0].attack, 0);
    EXPECT_EQ(music_count, 0);
    // The messages follow the order of the calls. A missing MUSIC.DEF gives no message and only
    // leaves the count at 0.
    EXPECT_EQ(g.error_log(),
              lines({"Error loading file \"RESEARCH.DEF\" !!!!", "Error loading file \"UPGRADES.DEF\" !!!!",
                     "Error loading file \"UPGROUPS.DEF\" !!!!", "Error loading file \"HODNOSTI.DEF\" !!!!",
                     "Error loading file \"BONUSES.DEF\" !!!!", "Error loading file \"FORMACIE.DEF\" !!!!"}));
}

} // namespace
