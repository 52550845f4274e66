/*
 * Feeds hand-made archives to the loaders of the game's data files and checks what they leave in
 * the global tables and in the error log. A test fills the common map, calls start(), which writes
 * the archive and brings up the host, then runs the loader and reads the tables. Entries have to
 * be in the map before start(), since the archive is built from it there. The tables are shared by
 * the whole process, so several tests put a known value in first and look whether it stays or
 * goes.
 */
#include "gamedata/loaders.h"

#include "campaign/state/records.h"

#include "gamedata/config.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/palette.h"
#include "tests/support/game_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

using tvtest::GameDir;
using tvtest::lines;

namespace {

// Numbers run from 0, so a line's number is also its index in a table filled from the first line:
// "B" with 73 ends at "B72".
std::string numbered_lines(const char* prefix, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::string(prefix) + std::to_string(i) + "\r\n";
    return s;
}

TEST(Loaders, UnitTypesMustHaveTheExactSize) {
    // 18630 bytes are 90 records of 207. One byte less or more is refused, and so is an empty
    // file.
    const std::pair<size_t, bool> sizes[] = {{18630, true}, {18629, false}, {18631, false}, {0, false}};
    for (const auto& [size, ok] : sizes) {
        GameDir g;
        std::string file(size, '\0');
        // The empty file has to skip this: replace on an empty string would insert the word and
        // make the file 5 bytes long.
        if (size >= 207) file.replace(0, 5, "Stale");
        g.common["JEDNOTKY.DEF"] = file;
        g.start();
        // The first round loads "Stale" into the table. Without the clearing, the refused files
        // would seem to have loaded it too.
        std::memset(unit_types, 0, sizeof unit_types);
        EXPECT_EQ(load_unit_types(), ok) << size;
        EXPECT_STREQ(unit_types[0].name, ok ? "Stale" : "") << size;
    }
}

// A file of nothing but 'A' has no zero byte in it, so each string end found below was put there
// by the loader. Record 5 is then given its own values, to see which indexes are kept and which
// are set to 0.
TEST(Loaders, UnitTypeFieldsAreTerminatedAndIndexesChecked) {
    GameDir g;
    std::string file(UNIT_TYPE_FILE_SIZE, 'A');
    UnitType t{};
    std::memcpy(&t, file.data(), sizeof t);
    // 40 is refused as an engine sound and becomes 0, while 27 is still accepted for sound_h. The
    // destruction parameter 90 is one past the last unit type, 89, and becomes 0 as well.
    t.engine_sound = 40;
    t.sound_h = 27;
    t.destruction = 1;
    t.destruction_param = 90;
    // Left alone, these bytes would hold 65, the code of 'A', and be read as indexes.
    std::memset(t.weapon_sounds, 0, 3);
    t.sound_z = t.sound_s = 0;
    t.ability_param_b = 0;
    file.replace(207 * 5, 207, reinterpret_cast<const char*>(&t), 207);
    g.common["JEDNOTKY.DEF"] = file;
    g.start();
    ASSERT_TRUE(load_unit_types());
    EXPECT_EQ(std::strlen(unit_types[0].name), 36u);
    EXPECT_EQ(std::strlen(unit_types[0].graphics), 5u);
    EXPECT_EQ(std::strlen(unit_types[0].weapons[2].impact), 8u);
    EXPECT_EQ(+unit_types[5].engine_sound, 0);
    EXPECT_EQ(+unit_types[5].sound_h, 27);
    EXPECT_EQ(+unit_types[5].destruction_param, 0);
    std::string log = g.error_log();
    // The records around type 5 are still full of 65s and may be logged too, so the log is
    // searched for this line and not compared whole.
    EXPECT_NE(log.find("Bad value in JEDNOTKY.DEF: type 5\r\n"), std::string::npos) << log;
}

TEST(Loaders, AbilityParameterBIsCheckedOnlyWhereItNamesAType) {
    struct Case {
        uint16_t ability;
        uint8_t param_b;
        uint8_t kept;
    };
    // Kind 13: an attack value; kind 1: a sight range; kind 6: a resistance factor;
    // kinds 5 and 17: the summoned or new type.
    const Case cases[] = {{13, 120, 120}, {1, 95, 95}, {6, 200, 200}, {5, 95, 0}, {17, 90, 0}, {17, 89, 89}};
    GameDir g;
    // Records of zeros pass the checks without a message, which lets the log be compared whole at
    // the end.
    std::string file(UNIT_TYPE_FILE_SIZE, '\0');
    for (size_t i = 0; i < std::size(cases); ++i) {
        UnitType t{};
        t.ability = cases[i].ability;
        t.ability_param_b = cases[i].param_b;
        // Case i goes into record i + 1. The two refused cases, 3 and 4, are therefore logged as
        // types 4 and 5.
        file.replace(207 * (i + 1), 207, reinterpret_cast<const char*>(&t), 207);
    }
    g.common["JEDNOTKY.DEF"] = file;
    g.start();
    ASSERT_TRUE(load_unit_types());
    // The unary plus turns the bytes into ints, so that a failure prints numbers and not
    // characters.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(+unit_types[i + 1].ability_param_b, +cases[i].kept) << "kind " << cases[i].ability;
    EXPECT_EQ(g.error_log(),
              lines({"Bad value in JEDNOTKY.DEF: type 4", "Bad value in JEDNOTKY.DEF: type 5"}));
}

TEST(Loaders, UnitNamesFromTheLanguageFile) {
    // One name too few, the exact number and one too many. With 89 names the last type keeps the
    // name it had, with 91 the extra line is ignored, and neither is logged.
    for (int count : {89, 90, 91}) {
        GameDir g;
        // The heading line that starts with a semicolon is not counted as a name: type 0 gets
        // "Type 0", the line after it.
        g.common["UNITS.ENG"] = ";units\r\n" + numbered_lines("Type ", count);
        g.start();
        std::strcpy(unit_types[89].name, "From the table");
        load_unit_type_names();
        EXPECT_STREQ(unit_types[0].name, "Type 0");
        EXPECT_STREQ(unit_types[88].name, "Type 88");
        EXPECT_STREQ(unit_types[89].name, count == 89 ? "From the table" : "Type 89") << count;
        EXPECT_EQ(g.error_log(), "");
    }
    GameDir g;
    // A name of 60 characters is cut to 36, the same length that the unit type file's names are
    // cut to.
    g.common["UNITS.ENG"] = std::string(60, 'N') + "\r\n";
    g.start();
    load_unit_type_names();
    EXPECT_EQ(std::string(unit_types[0].name), std::string(36, 'N'));
}

// Each loader takes the lines that are there, leaves the remaining slots as they were and logs the
// file as short. SELTAB.ENG has all its lines and is not logged; INFOTEXT.ENG is not in the
// archive and gets the message for a file that can't be read.
TEST(Loaders, FixedCountTextsLogShortFiles) {
    GameDir g;
    g.common["DISPLAY.ENG"] = "Windowed mode\r\n";
    g.common["SELTAB.ENG"] = lines({"All", "Tanks", "Guns", "Air", "Infantry and more"});
    g.common["BUTTONS.ENG"] = numbered_lines("B", 73);
    g.common["OTHER.ENG"] = numbered_lines("O", 3);
    g.start();
    std::strcpy(display_texts[1], "unchanged");
    load_display_texts();
    load_selection_labels();
    load_button_texts();
    load_misc_texts();
    load_info_texts();
    EXPECT_STREQ(display_texts[0], "Windowed mode");
    EXPECT_STREQ(display_texts[1], "unchanged");
    EXPECT_STREQ(selection_labels[4], "Infant");
    EXPECT_STREQ(button_texts[72].text, "B72");
    // These texts are stored from slot 1 on, so the file's first line, "O0", is in slot 1.
    EXPECT_STREQ(other_texts[1], "O0");
    EXPECT_STREQ(other_texts[3], "O2");
    EXPECT_EQ(g.error_log(), lines({"Short file DISPLAY.ENG !!!!", "Short file BUTTONS.ENG !!!!",
                                    "Short file OTHER.ENG !!!!", "Error reading file INFOTEXT.ENG !!!!"}));
}

TEST(Loaders, OtherTextsKeepToTheirSlots) {
    GameDir g;
    std::string text;
    for (int i = 1; i <= 65; ++i) text += std::string(60, static_cast<char>('A' + i % 26)) + "\r\n";
    g.common["OTHER.ENG"] = text;
    g.start();
    load_misc_texts();
    // Each slot's size with its terminating zero, line by line of the file.
    const uint8_t sizes[66] = {
        0,  8,  8,  30, 30, 20, 12, 18, 20, 20, 20, // 1-10
        20, 20, 20, 20, 20, 20, 22, 12, 20, 20,     // 11-20
        20, 12, 14, 18, 14, 14, 16, 16, 16, 20,     // 21-30
        20, 30, 30, 40, 28, 50, 34, 34, 20, 12,     // 31-40
        34, 10, 44, 44, 24, 24, 24, 24, 28, 28,     // 41-50
        28, 36, 30, 28, 16, 36, 28, 12, 34, 12,     // 51-60
        24, 24, 20, 20, 20,                         // 61-65
    };
    for (int slot = 1; slot <= 65; ++slot) {
        // Slot 1 has 8 bytes, so 7 letters of its line are left before the zero. A cut made one
        // byte late or early changes this length.
        EXPECT_EQ(std::strlen(other_texts[slot]), sizes[slot] - 1u) << slot;
        EXPECT_EQ(other_texts[slot][0], 'A' + slot % 26) << "slot " << slot << " holds line " << slot;
    }
    EXPECT_EQ(g.error_log(), "");
}

// A kind takes three lines in the .DEF file, the last one a sound for walls, and its name comes
// from the .ENG file. The bridge and special object files both end inside a record, but the two
// loaders treat that differently.
TEST(Loaders, KindFiles) {
    GameDir g;
    g.common["MURY.DEF"] = lines({"10", "200", "1", "12", "250", "1", "14", "300", "2", "20", "400", "25"});
    g.common["MURY.ENG"] = lines({"Fence", "Brick wall", "Stone wall", "Rampart"});
    // The second bridge has no third number. The first one keeps its values, but the reading ends
    // there and the names are not reached.
    g.common["MOSTY.DEF"] = lines({"8", "90", "3", "9", "100"});
    g.common["MOSTY.ENG"] = lines({"Footbridge"});
    // The third object has just one of its numbers, so two whole records count. Unlike the
    // bridges, these still get their names after the short file.
    g.common["SPECOBJ.DEF"] = lines({"5", "40", "0", "6", "50", "1", "7"});
    g.common["SPECOBJ.ENG"] = lines({"Fuel dump"});
    g.start();
    load_wall_kinds();
    load_bridge_kinds();
    load_special_objects();
    EXPECT_EQ(wall_kinds[1].defence, 12);
    EXPECT_EQ(wall_kinds[3].durability, 400);
    EXPECT_EQ(wall_kinds[3].destroy_sound, -1); // 25 is past the sound table
    EXPECT_STREQ(wall_kinds[3].name, "Rampart");
    EXPECT_EQ(bridge_kinds[0].durability, 90);
    EXPECT_STREQ(bridge_kinds[0].name, ""); // names are read only after all kinds
    EXPECT_EQ(special_object_count, 2);
    EXPECT_EQ(special_object_kinds[1].durability, 50);
    EXPECT_STREQ(special_object_kinds[0].name, "Fuel dump");
    EXPECT_EQ(g.error_log(), lines({"Bad sound 25 in file MURY.DEF !!!!", "Short file MOSTY.DEF !!!!",
                                    "Short file SPECOBJ.DEF !!!!"}));
}

// A record of A_SOUNDS.DEF is four names and one of H_SOUNDS.DEF is three. A list may end after a
// whole record, or be empty as S_SOUNDS.DEF is, without a message; only a missing file or a record
// broken off is logged.
TEST(Loaders, SampleLists) {
    GameDir g;
    // A lone "#" stands for no sample and gives an empty name, but with a blank after it the line
    // is taken as a name. Names are cut to 12 characters, and the fifth line opens the second
    // record.
    g.common["A_SOUNDS.DEF"] = lines({"GUN1.RAW", "#", "# ", "VERYLONGSAMPLE.RAW", "NEXT.RAW"});
    g.common["H_SOUNDS.DEF"] = lines({"H1", "H2", "H3"});
    g.common["S_SOUNDS.DEF"] = "";
    g.start();
    load_a_sounds();
    load_h_sounds();
    load_s_sounds();
    EXPECT_STREQ(a_sound_names[0][0], "GUN1.RAW");
    EXPECT_STREQ(a_sound_names[0][1], "");
    EXPECT_STREQ(a_sound_names[0][2], "# ");
    EXPECT_STREQ(a_sound_names[0][3], "VERYLONGSAMP");
    EXPECT_STREQ(a_sound_names[1][0], "NEXT.RAW");
    EXPECT_STREQ(h_sound_names[0][2], "H3");
    EXPECT_EQ(g.error_log(), ""); // H_SOUNDS.DEF ends after a whole record
    load_m_sounds();
    EXPECT_EQ(g.error_log(), "Error reading file M_SOUNDS.DEF !!!!\r\n");

    // A second directory gives a fresh log. H4 starts a record that the file doesn't finish, and
    // this is what makes it short.
    GameDir cut;
    cut.common["H_SOUNDS.DEF"] = lines({"H1", "H2", "H3", "H4"});
    cut.start();
    load_h_sounds();
    EXPECT_EQ(cut.error_log(), "Short file H_SOUNDS.DEF\r\n");
}

// The .ENG file gives a full and a short name in turn, cut to 23 and 9 characters here.
// load_rank_names then reads the values from HODNOSTI.DEF itself, with no second call.
TEST(Loaders, RankNamesThenRankValues) {
    GameDir g;
    g.common["HODNOSTI.ENG"] =
        lines({"Lieutenant", "Lt.", "Captain of the Northern Marches", "Captain-General"});
    g.common["HODNOSTI.DEF"] = lines({"CommandersParameters {", "DefineCommander(1, 4, 5, 6, 7)", "}"});
    g.start();
    load_rank_names();
    EXPECT_STREQ(rank_records[0].name, "Lieutenant");
    EXPECT_STREQ(rank_records[0].short_name, "Lt.");
    EXPECT_STREQ(rank_records[1].name, "Captain of the Northern");
    EXPECT_STREQ(rank_records[1].short_name, "Captain-G");
    EXPECT_EQ(rank_records[1].officers_allowed, 7);
    EXPECT_EQ(g.error_log(), "");

    // With the names file missing the values are not read either: rank 2 would get 7 officers from
    // the .DEF file but stays at 0.
    GameDir none;
    none.common["HODNOSTI.DEF"] = lines({"CommandersParameters {", "DefineCommander(2, 4, 5, 6, 7)", "}"});
    none.start();
    load_rank_names();
    EXPECT_EQ(rank_records[2].officers_allowed, 0);
    EXPECT_EQ(none.error_log(), "Error reading file HODNOSTI.ENG !!!!\r\n");
}

TEST(Loaders, SelectPicturesMissingOneLeavesItsSlotEmpty) {
    GameDir g;
    for (char c = 'A'; c <= 'M'; ++c)
        if (c != 'C') g.common[std::string("SELECT_") + c + ".LZ0"] = std::string(3, c);
    g.start();
    load_select_pictures();
    EXPECT_EQ(shape_highlights[2], nullptr);
    ASSERT_NE(shape_highlights[3], nullptr);
    EXPECT_EQ(shape_highlights[3][0], 'D');
    // The pictures lie one after another in a single buffer and a missing one takes no room, so D
    // begins 3 bytes after B.
    EXPECT_EQ(shape_highlights[3], shape_highlights[1] + 3);
    EXPECT_EQ(shape_highlights[12][0], 'M');
    EXPECT_EQ(g.error_log(), "Error loading file: SELECT_C.LZ0\r\n");
}

TEST(Loaders, AGammaTableThatIsMissingEmptyOrShortIsLoggedAndLeavesTheIdentity) {
    struct Case {
        bool present;
        size_t size;
        const char* log; // empty: the file's rows are taken
    };
    const Case cases[] = {
        {false, 0, "GAMMA.TBL missing or short (0 bytes): no gamma correction\r\n"},
        {true, 0, "GAMMA.TBL missing or short (0 bytes): no gamma correction\r\n"},
        {true, 703, "GAMMA.TBL missing or short (703 bytes): no gamma correction\r\n"},
        {true, 704, ""},
    };
    for (const Case& c : cases) {
        GameDir g;
        if (c.present) g.common["GAMMA.TBL"] = std::string(c.size, '\7');
        g.start();
        std::memset(gamma_tables, 50, sizeof gamma_tables); // what an earlier table left
        load_gamma_table();
        EXPECT_EQ(g.error_log(), c.log) << c.present << " " << c.size;
        // An empty expected log marks the case whose table is accepted, with 7 in each entry.
        // Otherwise entry i must be i, whatever size the file had.
        bool taken = *c.log == 0;
        for (int r = 0; r < GAMMA_ROWS; ++r)
            for (int i = 0; i < GAMMA_ROW_SIZE; ++i)
                ASSERT_EQ(gamma_tables[r][i], taken ? 7 : i) << c.size << " row " << r << " entry " << i;
    }
}

// Icons are packed into shared buffers, with an offset for each. A missing icon has a null pointer
// and the same offset as the next one, so the sizes 4, none, 2 and 1 give the offsets 0, 4, 4 and
// 6.
TEST(Loaders, PanelIconsAndOversizedPictures) {
    GameDir g;
    g.common["UF_ATACK.ICO"] = "aaaa";
    g.common["UF_RECRU.ICO"] = "rr";
    g.common["UF_BUY.ICO"] = "b";
    for (int i = 0; i < 10; ++i)
        if (i != 4) g.common["VM_" + std::to_string(i) + ".ICO"] = std::string(2, static_cast<char>('0' + i));
    g.common["LASTTERT.ICO"] = std::string(100000, 'L'); // past its buffer
    g.start();
    load_panel_icons();
    EXPECT_EQ(panel_icon_offsets[0], 0u);
    EXPECT_EQ(panel_icon_offsets[1], 4u);
    EXPECT_EQ(panel_icon_offsets[2], 4u);
    EXPECT_EQ(panel_icon_offsets[3], 6u);
    EXPECT_EQ(panel_icons[1], nullptr);
    EXPECT_EQ(panel_icons[3][0], 'b');
    EXPECT_EQ(digit_icons[4], nullptr);
    // Four digits of 2 bytes come before this one, and the missing 4 adds nothing.
    EXPECT_EQ(digit_icon_offsets[5], 8u);
    EXPECT_EQ(last_territory_icon, nullptr);
    EXPECT_EQ(g.error_log(), lines({"Error reading file: UF_UPGRD.ICO", "Error reading file: VM_4.ICO !!!!",
                                    "Error reading file: LASTTERT.ICO"}));
}

TEST(Loaders, ButtonIcons) {
    GameDir g;
    std::string buttons;
    buttons += std::string("End turn") + std::string(21, ' ') + "\r\n";       // 29 characters: no icon
    buttons += std::string("Attack") + std::string(23, ' ') + "ATTACK\r\n";   // icon from the 30th
    buttons += std::string("Broken") + std::string(23, ' ') + "NOFILE  \r\n"; // missing icon
    buttons += std::string("Blank") + std::string(30, ' ') + "\r\n";          // only blanks after 29
    // The numbering goes on after the four lines above, so the file has its full count of lines.
    for (int i = 4; i < BUTTON_TEXT_COUNT; ++i) buttons += "Plain " + std::to_string(i) + "\r\n";
    g.common["BUTTONS.ENG"] = buttons;
    g.common["ATTACK.ICO"] = "icon";
    for (int i = 0; i < INTERFACE_PICTURE_COUNT; ++i)
        if (i != PIC_MRAZIK) g.common[interface_pictures[i].file] = "p";
    g.start();
    // The icon names are part of the button lines, so the texts are loaded before the pictures.
    load_button_texts();
    load_interface_pictures();
    EXPECT_EQ(button_icons[0], nullptr);
    ASSERT_NE(button_icons[1], nullptr);
    // The icon is raw bytes with no terminating zero, so exactly its 4 bytes are compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(button_icons[1]), 4), "icon");
    EXPECT_EQ(button_icons[2], nullptr);
    EXPECT_EQ(button_icons[3], nullptr);
    EXPECT_EQ(std::strlen(button_texts[1].text), 35u); // the whole line is kept
    EXPECT_EQ(interface_pictures[PIC_MRAZIK].data, nullptr);
    EXPECT_NE(interface_pictures[PIC_PARALIZ].data, nullptr);
    EXPECT_EQ(interface_pictures[PIC_PARALIZ].size, 1);
    std::string log = g.error_log();
    EXPECT_NE(log.find("Error loading file \"MRAZIK.ICO\" !!!!\r\n"), std::string::npos) << log;
    // The two blanks after NOFILE are dropped before .ICO is added. A button line without an icon
    // name, such as the first or the fourth, asks for no file.
    EXPECT_NE(log.find("Error opening file: NOFILE.ICO !\r\n\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ATTACK"), std::string::npos) << log;
}

TEST(Loaders, SaveDirectories) {
    GameDir g;
    g.start();
    save_create_directories();
    EXPECT_TRUE(g.dir.exists("SAVE/SAVE0000"));
    EXPECT_TRUE(g.dir.exists("SAVE/SAVE0008"));
    EXPECT_TRUE(g.dir.exists("SAVE/WORKDIR"));
    // The directories are there by now, and finding them is no error.
    save_create_directories();
    EXPECT_EQ(g.error_log(), "");

    GameDir ro;
    // This slot exists before SAVE is made read-only, so it is the one that needs no creating and
    // gives no message. The mode bits don't hold back root, so this half needs an ordinary user.
    ro.dir.write("SAVE/SAVE0003/keep", "");
    ro.start();
    ::chmod(ro.dir.file("SAVE").c_str(), 0555);
    save_create_directories();
    ::chmod(ro.dir.file("SAVE").c_str(), 0755);
    std::string log = ro.error_log();
    // 41 is the length of the first message with its CR LF. The log starts with slot 0, so SAVE
    // itself, which exists, gave no message.
    EXPECT_EQ(log.substr(0, 41), "Error creating directory: SAVE\\SAVE0000\r\n");
    EXPECT_EQ(log.find("SAVE0003"), std::string::npos);
    EXPECT_NE(log.find("Error creating directory: SAVE\\WORKDIR\r\n"), std::string::npos);
}

TEST(Loaders, ArmyUnitTypesAreMarked) {
    std::memset(army_units, 0, sizeof army_units);
    std::memset(unit_type_availability, 0, sizeof unit_type_availability);
    army_units[0] = ArmyUnit{};
    army_units[0].type = 4;
    army_units[0].flags = ARMY_ACTIVE;
    army_units[1].type = 7;
    army_units[1].flags = ARMY_EVENT_GRANTED;
    army_units[2].type = 9;
    army_units[2].flags = ARMY_IN_REPAIR; // neither bit 0 nor bit 1
    army_units[3].type = 500;             // outside the table
    army_units[3].flags = ARMY_ACTIVE;
    unit_type_availability[7] = 4;
    // A unit with either of the two flags adds 3 to what its type already has: type 4 goes from 0
    // to 3, type 7 from 4 to 7. Type 500 has to be skipped, as there is no entry for it.
    mark_army_unit_types();
    EXPECT_EQ(unit_type_availability[4], 3);
    EXPECT_EQ(unit_type_availability[7], 7);
    EXPECT_EQ(unit_type_availability[9], 0);
}

} // namespace
