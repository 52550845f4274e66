// The bundled data: the kit's consistency check, and the start-up loading it
// with an empty error log.
#include "gamedata/config.h"
#include "gamedata/flow/flow.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/game_dir.h"
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The kit's check is given the directories of the source tree together with those of the built
// data; the tests below swap one of them for a changed copy or add a damaged one after them.
const std::string CONTENT_COMMON = std::string(TV_SOURCE_DIR) + "/datakit/content/fs/COMMON";
const std::string GEN_COMMON = tvtest::BUNDLED_GEN_COMMON;
const std::string CONTENT_TEXTS = std::string(TV_SOURCE_DIR) + "/datakit/content/fs/TEXTS";
const std::string CONTENT_RESEARCH = std::string(TV_SOURCE_DIR) + "/datakit/content/fs/RESEARCH";
const std::string GEN_RESEARCH = tvtest::BUNDLED_GEN_COMMON + "/../RESEARCH";
const std::string TVKIT = tvtest::TVKIT_BINARY;
const std::string GEN_INFO = tvtest::BUNDLED_GEN_INFO;

// The text is appended straight after the command, so it must begin with a space. The result is
// the raw status of std::system, not an exit code, so callers compare it only with 0. The kit's
// messages are dropped, since most callers expect a refusal.
int run_check(const std::string& dirs) {
    std::string cmd = TVKIT + " data check" + dirs + " 2>/dev/null";
    return std::system(cmd.c_str());
}

const std::string CD_COMMON = tvtest::BUNDLED_CD + "/DATA/COMMON.FS";

// A game directory holding the bundled COMMON archive as the kit built it.
void start_with_bundled_archive(tvtest::TempDir& dir) {
    // The archive has to be in place before the start, and the one an earlier test may have left
    // open in this process is closed first, so that the game reads from this directory.
    std::filesystem::create_directories(dir.file("DATA"));
    std::filesystem::copy_file(CD_COMMON, dir.file("DATA/COMMON.FS"));
    archive_close_current();
    tvtest::start_headless(dir.path());
}

TEST(BundledData, PassesTheConsistencyCheck) {
    // This is also the ground for the damage tests: with the undamaged directories passing, a
    // refusal there comes from the one file added.
    EXPECT_EQ(run_check(" --dir " + CONTENT_COMMON + " --dir " + GEN_COMMON + " --dir " + CONTENT_TEXTS +
                        " --dir " + CONTENT_RESEARCH + " --dir " + GEN_RESEARCH + " --info " + GEN_INFO),
              0);
}

// The unit information screen's INFO entries: each damage alone fails the check.
TEST(BundledData, TheUnitInformationFilesAreChecked) {
    struct Damage {
        const char* file;
        std::string content;
    };
    // Each case replaces one whole file. 437 * 389 bytes, for example, are one row less than a
    // picture of 437 x 390.
    const Damage cases[] = {
        {"IATNK2.LZ", std::string(437 * 389, char(20))}, // a row short
        {"IATNK2.PAL", std::string(3 * 256, char(20))},  // over the screen's own colours
        {"IATNK2.LST", "IATNK2B IATNK2Z\r\n"},           // a word without its picture
        {"IAINF1.ENG", ""},
        {"INFOPAN.LZ", std::string(640 * 479, char(200))},
        {"PALETA.NRM", std::string(767, char(200))},
    };
    for (const Damage& d : cases) {
        // A new directory for each case keeps the damages apart, and it is named last, after the
        // good ones.
        tvtest::TempDir dir;
        dir.write(d.file, d.content);
        EXPECT_NE(run_check(" --dir " + CONTENT_COMMON + " --dir " + GEN_COMMON + " --dir " + CONTENT_TEXTS +
                            " --dir " + CONTENT_RESEARCH + " --dir " + GEN_RESEARCH + " --info " + GEN_INFO +
                            " --info " + dir.path()),
                  0)
            << d.file;
    }
}

// A click map of the level pictures' size, every row [200 of a][179 of b].
std::string two_territory_click_map(int a, int b) {
    // The map is made of 16-bit words, low byte first: the height, the width, one offset for each
    // row, then the rows' runs. A run holds its length in the low byte and its territory in the
    // high byte. A length cannot pass 255, so a row of 379 needs two runs, 200 + 179.
    const int w = 379, h = 259;
    std::string m;
    auto put16 = [&](int v) {
        m += char(v & 0xFF);
        m += char((v >> 8) & 0xFF);
    };
    put16(h);
    put16(w);
    // Offsets count from the start of the data: the rows begin after 4 + 2 * 259 = 522 bytes, and
    // each takes 4, so row 1 is at 526 and the last, row 258, at 1554.
    for (int r = 0; r < h; ++r) put16(4 + 2 * h + 4 * r);
    for (int r = 0; r < h; ++r) {
        // With a = 1 the word is 200 + 256 = 456, stored as the bytes C8 01.
        put16(200 | (a << 8));
        put16(179 | (b << 8));
    }
    return m;
}

// The bundled SAMPLES.DEF with sample n (counted from 0 after its comment line) as "#".
std::string battle_samples_without(int n) {
    std::ifstream in(CONTENT_COMMON + "/SAMPLES.DEF", std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), {}), out, line;
    std::istringstream lines(s);
    // Counting starts at -1, so the comment line can never be n and the line after it is sample 0.
    // getline takes off the line feed but leaves the carriage return, which is why the replacement
    // brings its own.
    for (int i = -1; std::getline(lines, line); ++i) out += (i == n ? std::string("#\r") : line) + "\n";
    return out;
}

TEST(BundledData, TheCheckFindsFaults) {
    struct Damage {
        const char* file;
        std::string content;
    };
    std::string units;
    // 89 lines name the types 0 to 88, while the table goes on to type 89, which the start-up test
    // below reads.
    for (int i = 0; i < 89; ++i) units += "Type\r\n";
    std::string samples; // record 37, the menu's lit-item sound, says "no sound"
    for (int i = 0; i < 37; ++i) samples += "8CLICK\r\n";
    samples += "#\r\n8CLICK\r\n";
    // A file name may come several times, since each entry is a run of its own with one fault.
    // MSG0023 is tried without its %d and with a %s too many. The name of 30 characters is refused
    // for its length, and ALDA VENN because it repeats Alda Venn in other letters' case. In the
    // click maps the first pair has a territory 32 and the second two territories that exist but
    // do not touch. Keep the rest of an entry valid when changing it, or it may be refused for
    // another reason than the one it is there for.
    const Damage cases[] = {
        {"UNITS.ENG", units},
        {"MAINM_3.LZ", std::string(255 * 61, '\1')}, // a lit item one row short of 255 x 62
        {"MAINMENU.LZ", std::string(640 * 480 + 1, '\1')},
        {"CURSOR.PAL", std::string(7 * 3, '\0')}, // 7 colours from entry 250
        {"MAINMENU.PAL", std::string(767, '\0')}, // not whole colours
        {"SAMPLES.DEF", samples},
        {"OTHER.ENG", std::string(60, 'x') + "\r\n"},
        {"RESEARCH.DEF", "Item(0) {\r\nFlags(UnitType)\r\nData(33)\r\nORconnections(5)\r\n}\r\n"},
        {"UPGROUPS.DEF", "UpgradeGroups {\r\nUnitsToGroup(Boats, 0)\r\n}\r\n"},
        {"A_SOUNDS.DEF", "ONE\r\nTWO\r\n"},
        {"JEDNOTKY.DEF", std::string(207, '\0')},
        {"C_NAMES.DEF", "Alda Venn\r\nA name of thirty characters xx\r\n"},
        {"C_NAMES.DEF", "Alda Venn\r\nBram Holt\r\nALDA VENN\r\n"},
        {"C_NAMES.DEF", "\r\n"},
        {"MSG0023", "The spare points bring gold."},
        {"MSG0013", "Research %d is complete:\r\n"},
        {"MSG0023", "Spare points bring %d gold, %s."},
        {"LEVEL_02.DEF", "LevelInit {\r\nAttackUnits(15)\r\nAttackFlags(5,3,0,3,1,0)\r\n}\r\n"},
        {"LEVEL_02.DEF", "LevelInit {\r\nAttackUnits(15)\r\nAttackFlags(2,51,0,3,1,0)\r\n}\r\n"},
        {"LEVEL_02.DEF", "LevelInit {\r\nAttackFlags(2,4,0,3,1,0)\r\n}\r\n"},
        // Reinforcements: only a flyer and a summoner to send; ranks 3 to 1.
        {"LEVEL_02.DEF", "LevelInit {\r\nAttackUnits(24,13)\r\nAttackFlags(2,4,0,3,1,0)\r\n}\r\n"},
        {"LEVEL_02.DEF", "LevelInit {\r\nAttackUnits(15)\r\nAttackFlags(2,4,3,1,1,0)\r\n}\r\n"},
        {"STRBAR.QH", "600 400 41 80\r\nOff the screen\r\n"},
        {"BM_LSTA.LZ", std::string(65 * 88, '\1')},
        {"BML_ON.LZ0", std::string(37 * 24, '\1')},
        {"BIG_MAP.PAL", std::string(3 * 65, '\1')},
        {"_RSEARCH.PAL", std::string(3 * 65, '\1')}, // one colour into the frame column's
        {"RSRCH_BG.LZ", std::string(406 * 463, '\1')},
        {"UNT_ACT.LZ0", std::string(150 * 22, '\1')},                 // not packed
        {"PRP_ACT.LZ0", tvtest::packed(std::string(142 * 88, '\1'))}, // a row short
        {"MZ_INF.PNM", std::string("\x02\x00\x00\x00\x00", 5)},
        {"PR4SHELL", std::string(440, '\x09')},
        {"LEVEL_02.CLK", std::string("\x02\x00\x04\x00\x08\x00\x0C\x00\x02\x01\x02\x81\x04\x00", 14)},
        {"LEVEL_02.CLK", two_territory_click_map(1, 32)},
        {"LEVEL_02.CLK", two_territory_click_map(1, 9)}, // 1 and 9 do not border
        {"LEVEL_02.DEF", "LevelInit {\r\nTerritory(0,R0201,ASHFORD,Campaign)\r\nAttackUnits(15)\r\n"
                         "AttackFlags(2,4,0,3,1,0)\r\n}\r\n"},
        {"LEVEL_02.DEF", "LevelInit {\r\nEnd(9)\r\nSetSpecialTerritory(9)\r\nAttackUnits(15)\r\n"
                         "AttackFlags(2,4,0,3,1,0)\r\n}\r\n"},
        {"LISTA_0.LZ", std::string(640 * 99, char(180))}, // a bar one row short
        {"RAD13.LZ", std::string(78 * 76, char(180))},    // after RAD12, which is missing
        {"P_AINF1.LZ", std::string(60 * 49, char(180)) + std::string(60, char(20))}, // a map colour
        {"I_TAB", std::string(10, char(180))},
        {"M_ACCOMP.LZ", std::string(340 * 79, char(180))}, // a row short of 340 x 80
        {"RAM2VERT.DTA", std::string(10 * 68, char(20))},
        {"SAMPLES.DEF", battle_samples_without(24)}, // the player's reaction fire without a sound
    };
    for (const Damage& d : cases) {
        tvtest::TempDir dir;
        dir.write(d.file, d.content);
        // No --info directory is given here; the R005.BRF case of the next test shows that the
        // check can pass without one. The message prints the content too, because the file name
        // alone does not tell the cases apart.
        EXPECT_NE(run_check(" --dir " + CONTENT_COMMON + " --dir " + GEN_COMMON + " --dir " + CONTENT_TEXTS +
                            " --dir " + CONTENT_RESEARCH + " --dir " + GEN_RESEARCH + " --dir " + dir.path()),
                  0)
            << d.file << ": " << d.content;
    }
}

// Every research item needs its description; a race may do with the races' one.
TEST(BundledData, EveryResearchItemHasItsDescription) {
    struct Case {
        const char* left_out;
        bool passes;
    };
    // The unit types' price items (Races, never offered) share RACES.BRF.
    const Case cases[] = {{"R005.BRF", true}, {"R014.BRF", false}, {"RACES.BRF", false}};
    for (const Case& k : cases) {
        tvtest::TempDir dir;
        // A file can be left out only by copying all the others: the copy stands in for
        // CONTENT_RESEARCH, which is therefore not named in the check. Adding a directory, as the
        // damage tests do, could not take a file away.
        for (const auto& e : std::filesystem::directory_iterator(CONTENT_RESEARCH))
            if (e.path().filename() != k.left_out)
                std::filesystem::copy_file(e.path(), dir.file(e.path().filename()));
        // Both outcomes are wanted here, so the status is turned into passed or not and compared
        // with the case.
        EXPECT_EQ(run_check(" --dir " + CONTENT_COMMON + " --dir " + GEN_COMMON + " --dir " + CONTENT_TEXTS +
                            " --dir " + GEN_RESEARCH + " --dir " + dir.path()) == 0,
                  k.passes)
            << k.left_out;
    }
}

// The info screen shows an item's own text or, without one, TECH.INF: an item may go
// without its own only while TECH.INF is there.
TEST(BundledData, EveryItemHasItsInfoTextOrTheGeneralOne) {
    struct Case {
        std::vector<std::string> left_out;
        bool passes;
    };
    const Case cases[] = {{{"R003.INF"}, true}, {{"TECH.INF"}, false}};
    for (const Case& k : cases) {
        tvtest::TempDir dir;
        // Here the built research directory is the one replaced by a copy, and the source one is
        // named as usual.
        for (const auto& e : std::filesystem::directory_iterator(GEN_RESEARCH)) {
            std::string name = e.path().filename().string();
            if (std::find(k.left_out.begin(), k.left_out.end(), name) == k.left_out.end())
                std::filesystem::copy_file(e.path(), dir.file(name));
        }
        EXPECT_EQ(run_check(" --dir " + CONTENT_COMMON + " --dir " + GEN_COMMON + " --dir " + CONTENT_TEXTS +
                            " --dir " + CONTENT_RESEARCH + " --dir " + dir.path()) == 0,
                  k.passes)
            << k.left_out.back();
    }
}

// A used type whose defence is 0, or whose ability costs nothing, is refused: the enemy
// AI divides by the one and would use the other for ever; so is one that changes into
// a type past the table.
TEST(BundledData, TheCheckRefusesUnitsTheAiCannotWeigh) {
    std::ifstream in(GEN_COMMON + "/JEDNOTKY.DEF", std::ios::binary);
    std::string table((std::istreambuf_iterator<char>(in)), {});
    // The size is checked before the bytes are copied over the array; the copy relies on UnitType
    // having exactly the layout of a record in the file.
    ASSERT_EQ(table.size(), static_cast<size_t>(UNIT_TYPE_FILE_SIZE));
    UnitType types[UNIT_TYPE_COUNT];
    std::memcpy(types, table.data(), UNIT_TYPE_FILE_SIZE);
    // The first type with a picture name is the one to damage, since an empty name marks an unused
    // row. The assertion after the loop keeps the index inside the table.
    int used = 0;
    while (used < UNIT_TYPE_COUNT && types[used].graphics[0] == 0) used++;
    ASSERT_LT(used, UNIT_TYPE_COUNT);
    for (int damage = 0; damage < 3; damage++) {
        UnitType changed[UNIT_TYPE_COUNT];
        // Each damage starts from the untouched table, so the faults do not add up.
        std::memcpy(changed, types, sizeof changed);
        if (damage == 0) changed[used].defence = 0;
        if (damage == 1) {
            changed[used].ability = 12;
            changed[used].ability_ap = 0;
        }
        if (damage == 2) { // a take-off into a type past the table
            changed[used].ability = 7;
            changed[used].ability_ap = 4;
            // The table's indices end at UNIT_TYPE_COUNT - 1, so this is the first one past it.
            // The cost of 4 set above keeps the fault of a free ability out of this case.
            changed[used].ability_param_b = UNIT_TYPE_COUNT;
        }
        tvtest::TempDir dir;
        dir.write("JEDNOTKY.DEF", std::string(reinterpret_cast<const char*>(changed), UNIT_TYPE_FILE_SIZE));
        EXPECT_NE(run_check(" --dir " + CONTENT_COMMON + " --dir " + GEN_COMMON + " --dir " + dir.path()), 0)
            << damage;
    }
}

TEST(BundledData, StartUpLoadsWithAnEmptyErrorLog) {
    tvtest::GameDir g;
    // The tables are shared by the tests of this process; emptied first, they can only hold what
    // this start-up loads.
    tvtest::GameDir::clear_tables();
    start_with_bundled_archive(g.dir);
    // The unit types come first, and the rest makes no sense without them, so a failure here stops
    // the test.
    ASSERT_TRUE(load_unit_types());
    save_create_directories();
    load_select_pictures();
    config_init();
    startup_run_loaders();
    def_load_research();
    def_load_research_prereqs(research_prereqs);
    def_load_upgrades();
    def_load_upgrade_groups();
    EXPECT_EQ(g.error_log(), "");
    EXPECT_FALSE(g.dir.exists("TARNVALE.ERR"));

    // Samples from each table, some of them far down it: a line lost or added on the way would
    // shift the names at 83 and 89.
    EXPECT_STREQ(unit_types[83].name, "Marshal's Staff Car");
    EXPECT_STREQ(unit_types[89].name, "Unused");
    EXPECT_GT(unit_types[0].ap_step, 0);
    EXPECT_STREQ(other_texts[1], "Yes");
    EXPECT_STREQ(rank_records[8].short_name, "Marshal");
    EXPECT_EQ(rank_records[8].units_per_mission, 12);
    EXPECT_GT(research_count, 10);
    EXPECT_GT(upgrades[0].type_count, 0);
    EXPECT_GT(upgrade_group_counts[1], 0);
    EXPECT_GT(music_count, 0);
    for (int n = 0; n < SHAPE_HIGHLIGHT_COUNT; ++n) EXPECT_NE(shape_highlights[n], nullptr) << n;
    EXPECT_NE(button_icons[56], nullptr);
    for (const InterfacePicture& p : interface_pictures) EXPECT_NE(p.data, nullptr) << p.file;
    // The full bar is 640 x 100, 64000 bytes; the version with 99 rows is among the faults refused
    // above.
    EXPECT_EQ(interface_pictures[PIC_LISTA_0].size, 640 * 100);
}

// The whole program is run instead of its loaders one by one. It has to end by itself with 0,
// having made the work directory and written the settings file.
TEST(BundledData, TheGameStartsAndEndsWithAnEmptyErrorLog) {
    tvtest::TempDir dir;
    start_with_bundled_archive(dir);
    EXPECT_EQ(game_main({}), 0);
    EXPECT_FALSE(dir.exists("TARNVALE.ERR")) << dir.read("TARNVALE.ERR");
    EXPECT_TRUE(dir.exists("SAVE/WORKDIR"));
    EXPECT_NE(dir.read("TARNVALE.CFG").find("    QuickHelp(On)\r\n"), std::string::npos);
}

TEST(BundledData, WithoutUnitTypesTheGameEndsAtOnce) {
    tvtest::TempDir dir;
    // This directory gets no archive. One still open from an earlier test could supply the unit
    // types and hide the error, so it is closed.
    archive_close_current();
    tvtest::start_headless(dir.path());
    EXPECT_EQ(game_main({}), 1);
    EXPECT_EQ(dir.read("TARNVALE.ERR"),
              "\r\n\r\nError opening unit definition file DATA\\JEDNOTKY.DEF\r\n\r\n");
    // The program must give up before it creates the save directories.
    EXPECT_FALSE(dir.exists("SAVE"));
}

TEST(BundledData, UnitTableBuilderRefusesBadRows) {
    const std::string csv = std::string(TV_SOURCE_DIR) + "/datakit/content-src/unit_types.csv";
    std::ifstream in(csv);
    std::string good((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        const char* what;
        std::string from, to;
    };
    // Each text is swapped at its first place in the good table: 40 letters for a name of 16, 300
    // where a byte ends at 255, and type 1's row numbered 0, which is already taken.
    const Case cases[] = {
        {"a name longer than its field", "Marcher Riflemen", std::string(40, 'N')},
        {"a value past its byte", ",Marcher Riflemen,AINF1,,P_AINF1,82,12,",
         ",Marcher Riflemen,AINF1,,P_AINF1,82,300,"},
        {"a type given twice", "\n1,1,Marcher Grenadiers", "\n0,1,Marcher Grenadiers"},
    };
    for (const Case& c : cases) {
        tvtest::TempDir dir;
        std::string bad = good;
        size_t at = bad.find(c.from);
        // If the table's wording changes and the text is no longer found, the test stops here;
        // otherwise it would go on with an undamaged table.
        ASSERT_NE(at, std::string::npos) << c.what;
        bad.replace(at, c.from.size(), c.to);
        dir.write("units.csv", bad);
        std::string cmd = TVKIT + " units build --csv " + dir.file("units.csv") + " --out " +
                          dir.file("J.DEF") + " 2>/dev/null";
        EXPECT_NE(std::system(cmd.c_str()), 0) << c.what;
        // A refused table must not leave an output file behind that a later step could take for a
        // good one.
        EXPECT_FALSE(dir.exists("J.DEF")) << c.what;
    }
}

// The unit picture library of the CD against the unit table, and the check's
// refusals: the table's types damaged one at a time, and a library record too big.
const std::string CD_UNITS = tvtest::BUNDLED_CD + "/DATA/UNITS.FSU";
const std::string GEN_UNIT_TABLE = GEN_COMMON + "/JEDNOTKY.DEF";

// The error output is joined to the normal one, so that the tests can search the result for the
// fault's wording.
tvtest::CommandResult units_check(const std::string& table, const std::string& library) {
    return tvtest::run_command(TVKIT + " units check --table " + table + " --library " + library + " 2>&1");
}

TEST(BundledData, TheUnitLibraryHoldsEveryPictureTheTypesLoad) {
    tvtest::CommandResult r = units_check(GEN_UNIT_TABLE, CD_UNITS);
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST(BundledData, TheUnitCheckFindsFaults) {
    std::ifstream in(GEN_UNIT_TABLE, std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(good.size(), size_t(UNIT_TYPE_FILE_SIZE));
    struct Case {
        const char* what;
        int type;
        void (*damage)(UnitType& t);
        const char* finds;
    };
    // The picture names are copied with 6 bytes, five characters and the closing zero; "ACAR\0"
    // has that length too, so no fifth letter of the old name remains. Five frames for type 0 ask
    // for the frames 0 to 4, and the library has no AINF104.
    const Case cases[] = {
        {"a picture kind that loads nothing", 2, [](UnitType& t) { t.class_bits = 0x23; }, "picture kind 3"},
        {"a four-letter base", 2, [](UnitType& t) { std::memcpy(t.graphics, "ACAR\0", 6); },
         "five characters"},
        {"a squad's base used by a plain unit", 2, [](UnitType& t) { std::memcpy(t.graphics, "AINF1", 6); },
         "more than one key scheme"},
        {"a frame the library lacks", 0, [](UnitType& t) { t.anim_frames = 5; }, "AINF104"},
        {"more frames than a digit names", 10, [](UnitType& t) { t.anim_frames = 17; }, "one key digit"},
    };
    for (const Case& c : cases) {
        tvtest::TempDir dir;
        std::string bad = good;
        UnitType t;
        // The record is copied out, changed and copied back, because the table is only a string of
        // bytes. Type 2, for example, starts at 2 * UNIT_TYPE_RECORD_SIZE.
        std::memcpy(&t, bad.data() + size_t(c.type) * UNIT_TYPE_RECORD_SIZE, sizeof t);
        c.damage(t);
        std::memcpy(bad.data() + size_t(c.type) * UNIT_TYPE_RECORD_SIZE, &t, sizeof t);
        dir.write("J.DEF", bad);
        tvtest::CommandResult r = units_check(dir.file("J.DEF"), CD_UNITS);
        EXPECT_EQ(r.code, 1) << c.what;
        // The exit code alone would accept any fault; the wording shows that the intended one was
        // found.
        EXPECT_NE(r.out.find(c.finds), std::string::npos) << c.what << ": " << r.out;
    }
    // A library whose only record unpacks past a unit's buffer.
    tvtest::TempDir dir;
    // The directory and file name together make the record's key, BIGGS000. Its 7300 bytes are 100
    // more than the 7200 allowed.
    dir.write("fsu/BIGGS/000", std::string(7300, '\x01'));
    ASSERT_EQ(std::system((TVKIT + " fsu build " + dir.file("U.FSU") + " " + dir.file("fsu")).c_str()), 0);
    // All rows are zero, and so unused, except type 0, which gets the oversized picture's name.
    std::string one(UNIT_TYPE_FILE_SIZE, '\0');
    UnitType t{};
    std::memcpy(t.graphics, "BIGGS", 6);
    std::memcpy(one.data(), &t, sizeof t);
    dir.write("J.DEF", one);
    tvtest::CommandResult r = units_check(dir.file("J.DEF"), dir.file("U.FSU"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("record BIGGS000: unpacks to 7300 bytes, over 7200"), std::string::npos) << r.out;
    // The missing record is expected in the same output, so the check has to go on after its first
    // fault.
    EXPECT_NE(r.out.find("record BIGGS100 is missing"), std::string::npos) << r.out;
}

TEST(BundledData, EachUnitPaletteHoldsOnlyItsOwnColours) {
    tvtest::TempDir dir;
    start_with_bundled_archive(dir);
    static uint8_t buffer[1024];
    // The loader's result is compared as a length in bytes, 96 * 3 = 288 and then 16 * 3 = 48. The
    // buffer is larger than both, so a palette with extra colours shows up as a greater length.
    EXPECT_EQ(archive_load_common("UNITS.PAL", buffer, sizeof buffer), 96 * 3);
    EXPECT_EQ(archive_load_common("SYSTEM.PAL", buffer, sizeof buffer), 16 * 3);
}

} // namespace
